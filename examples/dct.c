/* JPEG-style 8x8 DCT: the forward two-dimensional DCT-II of one block of an image, quantisation
   with the standard luminance table, and the way back (dequantisation, inverse DCT, rounding and
   clamping to pixels), as an image codec does for every block. Prints the quantised coefficients,
   the reconstructed block and the reconstruction error. */
#include <math.h>
#include <stdio.h>

#define PI 3.14159265358979323846

static const int quantiser[8][8] = {
    {16, 11, 10, 16, 24, 40, 51, 61},     {12, 12, 14, 19, 26, 58, 60, 55},
    {14, 13, 16, 24, 40, 57, 69, 56},     {14, 17, 22, 29, 51, 87, 80, 62},
    {18, 22, 37, 56, 68, 109, 103, 77},   {24, 35, 55, 64, 81, 104, 113, 92},
    {49, 64, 78, 87, 103, 121, 120, 101}, {72, 92, 95, 98, 112, 100, 103, 99},
};

static double basis[8][8]; /* basis[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16) */
static int pixels[8][8];
static int quantised[8][8];
static int restored[8][8];

static void make_basis(void) {
    for (int u = 0; u < 8; u++) {
        double scale = u == 0 ? sqrt(0.125) : 0.5;
        for (int x = 0; x < 8; x++)
            basis[u][x] = scale * cos((2 * x + 1) * u * PI / 16.0);
    }
}

/* A block with a diagonal gradient, an edge and some texture, like a patch of a photograph. */
static void make_block(void) {
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int value = 90 + 9 * x + 5 * y;
            if (x + 2 * y > 9) value += 40;
            value += ((x * 7 + y * 13) % 5) * 3;
            pixels[y][x] = value > 255 ? 255 : value;
        }
}

static int round_to_int(double v) {
    return (int)floor(v + 0.5);
}

/* The separable transform: rows, then columns. inverse selects the transposed basis. */
static void transform(double block[8][8], int inverse) {
    double temp[8][8];
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++) {
            double sum = 0.0;
            for (int x = 0; x < 8; x++)
                sum += block[y][x] * (inverse ? basis[x][u] : basis[u][x]);
            temp[y][u] = sum;
        }
    for (int u = 0; u < 8; u++)
        for (int v = 0; v < 8; v++) {
            double sum = 0.0;
            for (int y = 0; y < 8; y++)
                sum += temp[y][u] * (inverse ? basis[y][v] : basis[v][y]);
            block[v][u] = sum;
        }
}

int main(void) {
    double block[8][8];
    make_basis();
    make_block();
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            block[y][x] = pixels[y][x] - 128.0;
    transform(block, 0);
    int nonzero = 0;
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) {
            quantised[v][u] = round_to_int(block[v][u] / quantiser[v][u]);
            nonzero += quantised[v][u] != 0;
        }
    printf("dct: 8x8 block, DC %.4f, %d of 64 coefficients kept\n", block[0][0], nonzero);
    for (int v = 0; v < 8; v++) {
        for (int u = 0; u < 8; u++)
            printf("%4d", quantised[v][u]);
        printf("\n");
    }

    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++)
            block[v][u] = (double)quantised[v][u] * quantiser[v][u];
    transform(block, 1);
    double squared_error = 0.0;
    int worst = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int p = round_to_int(block[y][x] + 128.0);
            restored[y][x] = p < 0 ? 0 : p > 255 ? 255 : p;
            int difference = restored[y][x] - pixels[y][x];
            squared_error += difference * difference;
            if (difference < 0) difference = -difference;
            if (difference > worst) worst = difference;
        }
    printf("restored:\n");
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            printf("%4d", restored[y][x]);
        printf("\n");
    }
    double mse = squared_error / 64.0;
    printf("mse %.4f, psnr %.2f dB, largest error %d\n", mse, 10.0 * log10(255.0 * 255.0 / mse),
           worst);
    return 0;
}

/* FFT: a 64-point radix-2 decimation-in-time fast Fourier transform in double precision, the core
   of a spectrum analyser or an OFDM modem. The input is two tones (bins 5 and 12) with a little
   noise; the twiddle factors come from sin and cos. Prints the strongest bins with their
   magnitudes, checks Parseval's theorem and transforms back to the input. */
#include <math.h>
#include <stdio.h>

#define N 64
#define LOG2_N 6
#define PI 3.14159265358979323846

struct complex {
    double re, im;
};

static struct complex twiddle[N / 2]; /* e^(-2 pi i k / N) */
static struct complex signal[N];
static struct complex spectrum[N];
static double original[N];

static unsigned int seed = 99;
static double noise(void) {
    seed = seed * 1103515245u + 12345u;
    return ((int)((seed >> 16) & 0xFFF) - 2048) / 40960.0;
}

static unsigned reverse_bits(unsigned v, int bits) {
    unsigned r = 0;
    for (int b = 0; b < bits; b++) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

/* In place on data[]; inverse uses the conjugate twiddles (the caller scales by 1/N). */
static void fft(struct complex* data, int inverse) {
    for (unsigned i = 0; i < N; i++) {
        unsigned j = reverse_bits(i, LOG2_N);
        if (j > i) {
            struct complex t = data[i];
            data[i] = data[j];
            data[j] = t;
        }
    }
    for (int size = 2; size <= N; size *= 2) {
        int half = size / 2, stride = N / size;
        for (int start = 0; start < N; start += size) {
            for (int k = 0; k < half; k++) {
                struct complex w = twiddle[k * stride];
                if (inverse) w.im = -w.im;
                struct complex* a = &data[start + k];
                struct complex* b = &data[start + k + half];
                double tr = w.re * b->re - w.im * b->im;
                double ti = w.re * b->im + w.im * b->re;
                b->re = a->re - tr;
                b->im = a->im - ti;
                a->re += tr;
                a->im += ti;
            }
        }
    }
}

static double magnitude(struct complex c) {
    return sqrt(c.re * c.re + c.im * c.im);
}

int main(void) {
    for (int k = 0; k < N / 2; k++) {
        twiddle[k].re = cos(2.0 * PI * k / N);
        twiddle[k].im = -sin(2.0 * PI * k / N);
    }
    for (int n = 0; n < N; n++) {
        /* Tones on exact bins, taken from the twiddle table: cos(2 pi 5 n / N) and
           0.5 sin(2 pi 12 n / N). */
        int p5 = (5 * n) % N, p12 = (12 * n) % N;
        double tone5 = p5 < N / 2 ? twiddle[p5].re : -twiddle[p5 - N / 2].re;
        double tone12 = p12 < N / 2 ? -twiddle[p12].im : twiddle[p12 - N / 2].im;
        original[n] = tone5 + 0.5 * tone12 + noise();
        spectrum[n].re = original[n];
        spectrum[n].im = 0.0;
    }
    fft(spectrum, 0);

    /* The three strongest bins of the first half (the input is real, so the rest mirrors it). */
    double magnitudes[N / 2 + 1];
    for (int k = 0; k <= N / 2; k++)
        magnitudes[k] = magnitude(spectrum[k]);
    int best[3] = {-1, -1, -1};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k <= N / 2; k++) {
            if (k == best[0] || k == best[1]) continue;
            if (best[r] < 0 || magnitudes[k] > magnitudes[best[r]]) best[r] = k;
        }
    printf("fft: %d points\n", N);
    for (int r = 0; r < 3; r++)
        printf("bin %2d: magnitude %8.4f\n", best[r], magnitudes[best[r]]);

    double time_energy = 0.0, frequency_energy = 0.0;
    for (int n = 0; n < N; n++) {
        time_energy += original[n] * original[n];
        frequency_energy += spectrum[n].re * spectrum[n].re + spectrum[n].im * spectrum[n].im;
    }
    printf("energy: time %.4f frequency/N %.4f\n", time_energy, frequency_energy / N);

    for (int n = 0; n < N; n++)
        signal[n] = spectrum[n];
    fft(signal, 1);
    double worst = 0.0;
    for (int n = 0; n < N; n++) {
        double error = fabs(signal[n].re / N - original[n]) + fabs(signal[n].im / N);
        if (error > worst) worst = error;
    }
    printf("inverse: largest error %s 1e-12\n", worst < 1e-12 ? "below" : "above");
    return 0;
}

/* IIR filter: a fourth-order low-pass, two biquad sections in single precision, as an audio or
   sensor front end runs it. The coefficients come from the bilinear transform of a Butterworth
   prototype (1 kHz cut-off at a 16 kHz sample rate); the input is a 250 Hz square wave with noise.
   Prints the coefficients, a few filtered samples, the signal's RMS before and after, and a
   checksum of the output. */
#include <math.h>
#include <stdio.h>

#define SAMPLES 400
#define SECTIONS 2
#define SAMPLE_RATE 16000.0
#define CUTOFF 1000.0
#define PI 3.14159265358979323846

struct biquad {
    float b0, b1, b2, a1, a2; /* a0 is normalised to 1 */
    float z1, z2;             /* the transposed direct form II state */
};

static struct biquad sections[SECTIONS];
static float input[SAMPLES];
static float output[SAMPLES];

/* A small linear congruential generator, so the input is the same on every platform. */
static unsigned int seed = 7;
static float noise(void) {
    seed = seed * 1103515245u + 12345u;
    return (float)((int)((seed >> 16) & 0x3FF) - 512) / 4096.0f;
}

/* The two quality factors of a fourth-order Butterworth response, one per section. */
static void design(void) {
    double w0 = 2.0 * PI * CUTOFF / SAMPLE_RATE;
    double cw = cos(w0), sw = sin(w0);
    for (int s = 0; s < SECTIONS; s++) {
        double q = 1.0 / (2.0 * cos(PI * (2 * s + 1) / 8.0));
        double alpha = sw / (2.0 * q);
        double a0 = 1.0 + alpha;
        sections[s].b0 = (float)((1.0 - cw) / 2.0 / a0);
        sections[s].b1 = (float)((1.0 - cw) / a0);
        sections[s].b2 = sections[s].b0;
        sections[s].a1 = (float)(-2.0 * cw / a0);
        sections[s].a2 = (float)((1.0 - alpha) / a0);
        sections[s].z1 = sections[s].z2 = 0.0f;
    }
}

static float step(struct biquad* f, float x) {
    float y = f->b0 * x + f->z1;
    f->z1 = f->b1 * x - f->a1 * y + f->z2;
    f->z2 = f->b2 * x - f->a2 * y;
    return y;
}

static float rms(const float* signal, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += (double)signal[i] * signal[i];
    return (float)sqrt(sum / n);
}

int main(void) {
    design();
    for (int i = 0; i < SAMPLES; i++)
        input[i] = ((i / 32) % 2 ? -1.0f : 1.0f) + noise();
    for (int i = 0; i < SAMPLES; i++) {
        float x = input[i];
        for (int s = 0; s < SECTIONS; s++)
            x = step(&sections[s], x);
        output[i] = x;
    }
    unsigned int checksum = 0;
    for (int i = 0; i < SAMPLES; i++)
        checksum = checksum * 31u + (unsigned int)(int)(output[i] * 100000.0f);
    printf("iir: %d biquad sections, %d samples\n", SECTIONS, SAMPLES);
    for (int s = 0; s < SECTIONS; s++)
        printf("section %d: b %.6f %.6f %.6f a %.6f %.6f\n", s, sections[s].b0, sections[s].b1,
               sections[s].b2, sections[s].a1, sections[s].a2);
    printf("samples 60..63: %.4f %.4f %.4f %.4f\n", output[60], output[61], output[62], output[63]);
    printf("rms in %.4f out %.4f\n", rms(input, SAMPLES), rms(output, SAMPLES));
    printf("checksum %08x\n", checksum);
    return 0;
}

/* FIR filter: a 32-tap low-pass filter in Q15 fixed point over 512 samples of a noisy signal.
   Prints a checksum of the filtered signal and a few of its samples. */
#include <stdio.h>

#define TAPS 32
#define SAMPLES 512

static short coefficients[TAPS];
static short input[SAMPLES];
static short output[SAMPLES];

/* A small linear congruential generator, so the input is the same on every platform. */
static unsigned int seed = 2024;
static int noise(void) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 16) & 0x7FF) - 1024;
}

static void make_coefficients(void) {
    /* A triangular window: rises to the middle tap and falls again, summing to about 1.0. */
    int sum = 0;
    for (int i = 0; i < TAPS; i++) {
        int rise = i < TAPS / 2 ? i + 1 : TAPS - i;
        coefficients[i] = (short)(rise * 120);
        sum += coefficients[i];
    }
    coefficients[TAPS / 2] += (short)(32767 - sum);
}

static void make_input(void) {
    /* A square wave of period 64 with noise on top. */
    for (int i = 0; i < SAMPLES; i++) {
        int square = (i & 32) ? 8000 : -8000;
        input[i] = (short)(square + noise());
    }
}

static void filter(void) {
    for (int n = 0; n < SAMPLES; n++) {
        int acc = 0;
        int taps = n + 1 < TAPS ? n + 1 : TAPS;
        for (int k = 0; k < taps; k++)
            acc += coefficients[k] * input[n - k];
        output[n] = (short)(acc >> 15);
    }
}

int main(void) {
    make_coefficients();
    make_input();
    filter();
    unsigned int checksum = 0;
    for (int i = 0; i < SAMPLES; i++)
        checksum = checksum * 31u + (unsigned short)output[i];
    printf("fir: %d taps, %d samples\n", TAPS, SAMPLES);
    printf("samples 100..103: %d %d %d %d\n", output[100], output[101], output[102], output[103]);
    printf("checksum %08x\n", checksum);
    return 0;
}

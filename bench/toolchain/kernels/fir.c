/* FIR kernel: 32 taps in Q15 over 512 samples; one call is 512 * 32 multiply-accumulates. */
#include <stdio.h>

#ifndef REPS
#define REPS 1
#endif
#define TAPS 32
#define SAMPLES 512

static short coefficients[TAPS];
/* The extra TAPS samples keep input[n + k] in bounds: the highest index read is 511 + 31 = 542, of
   544. */
static short input[SAMPLES + TAPS];
static short output[SAMPLES];

__attribute__((noipa)) static void kernel(void) {
    for (int n = 0; n < SAMPLES; n++) {
        /* An int is wide enough: the coefficients sum to 32640 and no sample exceeds 9024 in size,
           so acc stays within 294543360, and the shifted value within 8988 fits a short. */
        int acc = 0;
        for (int k = 0; k < TAPS; k++)
            acc += coefficients[k] * input[n + k];
        output[n] = (short)(acc >> 15);
    }
}

int main(void) {
    unsigned int seed = 2024;
    for (int i = 0; i < TAPS; i++)
        coefficients[i] = (short)((i < TAPS / 2 ? i + 1 : TAPS - i) * 120);
    for (int i = 0; i < SAMPLES + TAPS; i++) {
        seed = seed * 1103515245u + 12345u;
        /* A square wave that flips every 32 samples, plus noise from -1024 to 1023. */
        input[i] = (short)(((i & 32) ? 8000 : -8000) + (int)((seed >> 16) & 0x7FF) - 1024);
    }
    for (int r = 0; r < REPS; r++)
        kernel();
    unsigned int checksum = 0;
    for (int i = 0; i < SAMPLES; i++)
        checksum = checksum * 31u + (unsigned short)output[i];
    printf("fir %08x\n", checksum);
    return 0;
}

/* Floating filter kernel: two single-precision biquad sections (transposed direct form II) over
   400 samples; state restarts on every call. */
#include <stdio.h>

#ifndef REPS
#define REPS 1
#endif
#define SAMPLES 400
#define SECTIONS 2

struct biquad {
    float b0, b1, b2, a1, a2;
    float z1, z2;
};

static struct biquad sections[SECTIONS] = {
    {0.0305f, 0.0610f, 0.0305f, -1.6202f, 0.7423f, 0, 0},
    {0.0344f, 0.0688f, 0.0344f, -1.8260f, 0.9636f, 0, 0},
};
static float input[SAMPLES];
static float output[SAMPLES];

__attribute__((noipa)) static void kernel(void) {
    /* Clearing the delays lets each call filter the same signal from rest, so the output and its
       checksum do not depend on REPS. */
    for (int s = 0; s < SECTIONS; s++)
        sections[s].z1 = sections[s].z2 = 0.0f;
    for (int i = 0; i < SAMPLES; i++) {
        float x = input[i];
        for (int s = 0; s < SECTIONS; s++) {
            struct biquad* f = &sections[s];
            float y = f->b0 * x + f->z1;
            /* This line needs z2 as the previous sample left it, so z2 may only be updated
               afterwards. */
            f->z1 = f->b1 * x - f->a1 * y + f->z2;
            f->z2 = f->b2 * x - f->a2 * y;
            /* The sections form a cascade: the output of one is the input of the next. */
            x = y;
        }
        output[i] = x;
    }
}

int main(void) {
    unsigned int seed = 7;
    for (int i = 0; i < SAMPLES; i++) {
        seed = seed * 1103515245u + 12345u;
        /* A square wave of plus or minus 1 with noise from -0.125 to just under 0.125. */
        input[i] = ((i / 32) % 2 ? -1.0f : 1.0f) +
                   (float)((int)((seed >> 16) & 0x3FF) - 512) / 4096.0f;
    }
    for (int r = 0; r < REPS; r++)
        kernel();
    unsigned int checksum = 0;
    /* The conversion goes through int because a negative float has no defined conversion to
       unsigned. */
    for (int i = 0; i < SAMPLES; i++)
        checksum = checksum * 31u + (unsigned int)(int)(output[i] * 100000.0f);
    printf("float_filter %08x\n", checksum);
    return 0;
}

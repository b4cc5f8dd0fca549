/* Sort kernel: insertion sort of 256 pseudo-random integers; each call sorts a fresh copy. */
#include <stdio.h>

#ifndef REPS
#define REPS 1
#endif
#define COUNT 256

static int source[COUNT];
static int values[COUNT];

__attribute__((noipa)) static void kernel(int* v, int n) {
    /* Without the fresh copy, a second call would find sorted data and skip nearly all the
       shifting. */
    for (int i = 0; i < n; i++)
        v[i] = source[i];
    for (int i = 1; i < n; i++) {
        int key = v[i];
        int j = i - 1;
        /* Testing j first keeps v[-1] from being read; the strict comparison leaves equal values
           in their order. */
        while (j >= 0 && v[j] > key) {
            v[j + 1] = v[j];
            j--;
        }
        v[j + 1] = key;
    }
}

int main(void) {
    unsigned int seed = 7;
    for (int i = 0; i < COUNT; i++) {
        seed = seed * 1664525u + 1013904223u;
        /* The shift leaves 24 bits, so the int is not negative and the result lies between -50000
           and 49999. */
        source[i] = (int)(seed >> 8) % 100000 - 50000;
    }
    for (int r = 0; r < REPS; r++)
        kernel(values, COUNT);
    unsigned int checksum = 0;
    for (int i = 0; i < COUNT; i++)
        checksum = checksum * 33u ^ (unsigned int)values[i];
    printf("sort %08x\n", checksum);
    return 0;
}

/* Insertion sort of 300 pseudo-random integers; checks the order and prints a checksum. */
#include <stdio.h>

#define COUNT 300

static int values[COUNT];

static void insertion_sort(int* v, int n) {
    /* Before each pass v[0..i-1] is sorted; larger values move up one place and key drops into the
       gap. */
    for (int i = 1; i < n; i++) {
        int key = v[i];
        int j = i - 1;
        /* Testing j first keeps v[-1] from being read when key is the smallest so far. */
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
        /* The shift leaves 24 bits, so the cast is never negative and values fall in
           -50000..49999. */
        values[i] = (int)(seed >> 8) % 100000 - 50000;
    }
    insertion_sort(values, COUNT);
    int sorted = 1;
    unsigned int checksum = 0;
    for (int i = 0; i < COUNT; i++) {
        if (i > 0 && values[i - 1] > values[i]) sorted = 0;
        checksum = checksum * 33u ^ (unsigned int)values[i];
    }
    printf("isort: %d values, %s, min %d, max %d\n", COUNT, sorted ? "sorted" : "NOT SORTED",
           values[0], values[COUNT - 1]);
    printf("checksum %08x\n", checksum);
    return 0;
}

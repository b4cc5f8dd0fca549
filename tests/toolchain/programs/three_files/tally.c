/* The third file of three_files: again the same static names, and a switch of its own. */
#include "three_files.h"

static int count = 1000;
static const char* label = "tally";
static int table[4] = {100, 200, 300, 400};
static int* step_at = &table[3];

static int step(int v) {
    count -= *step_at / 4;
    return v - count + (int)label[0];
}

int tally_step(int i) {
    switch (i) {
    case 0: shared_total += 1; break;
    case 1: shared_total += 2; break;
    case 2: shared_total += 3; break;
    case 3: shared_total += 4; break;
    }
    return step(i);
}

int tally_count(void) {
    return count;
}

double tally_scale(double x) {
    return x * 2.75 + 0.125;
}

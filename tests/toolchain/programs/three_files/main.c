/* A program of three files (main.c, shapes.c, tally.c). Each file has statics with the same
   names (count, label, step, a table and a pointer into it), string and floating constants and a
   switch, so that anything one file keeps to itself but the link step mixed up would show in
   the output. Globals and functions are shared across the files. */
#include <stdio.h>

#include "three_files.h"

static int count = 1;
static const char* label = "main";
static int table[4] = {1, 2, 3, 4};
static int* step_at = &table[2];

static int step(int v) {
    count += *step_at;
    return v * 3 + count;
}

int shared_total = 100;

int main(void) {
    int i;
    for (i = 0; i < 3; i++) {
        printf("%s step %d -> %d\n", label, i, step(i));
        printf("%s\n", shapes_step(i));
        printf("tally %d\n", tally_step(i));
    }
    printf("%s count %d, %s count %d, tally count %d\n", label, count, shapes_label(),
           shapes_count(), tally_count());
    printf("area %.3f, scaled %.2f\n", shapes_area(2.5), tally_scale(1.25));
    printf("shared total %d\n", shared_total);
    return 0;
}

/* The second file of three_files: the same static names as main.c, other values. */
#include <stdio.h>

#include "three_files.h"

/* Keeps a private running count that shapes_step raises through step, while also adding 10 to the
   shared_total defined in main.c. */
static int count = 10;
static const char* label = "shapes";
static int table[4] = {10, 20, 30, 40};
static int* step_at = &table[1];
static char text[64];

static int step(int v) {
    count += *step_at;
    return v + count;
}

const char* shapes_step(int i) {
    const char* kind;
    switch (i) {
    case 0: kind = "circle"; break;
    case 1: kind = "square"; break;
    case 2: kind = "triangle"; break;
    default: kind = "none"; break;
    }
    shared_total += 10;
    /* text is overwritten by the next call, so callers must use the returned string first. For i =
       0, count becomes 10 + 20 and the text is "shapes circle 30". */
    snprintf(text, sizeof text, "%s %s %d", label, kind, step(i));
    return text;
}

const char* shapes_label(void) {
    return label;
}

int shapes_count(void) {
    return count;
}

double shapes_area(double r) {
    return 3.14159 * r * r;
}

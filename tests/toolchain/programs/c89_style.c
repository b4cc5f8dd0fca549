/* C as it was written before prototypes: implicit int, K&R definitions, functions called before
   any declaration, and a main that ends without a return. */
#include <stdio.h>

static counter = 3;
const scale = 10;

/* A K&R definition: the parameters' types follow the list; b is an int by default. */
long weighted(a, b, text, ratio)
char *text;
double ratio;
short a;
{
    return a * 100 + b + text[0] + (long)(ratio * 4);
}

twice(x) { return 2 * x; }

sum_of(values, n) int *values; unsigned n;
{
    register i, total = 0;
    for (i = 0; i < n; i++)
        total += values[i];
    return total;
}

static void show(void) {
    int v[4] = {4, 8, 15, 16};
    printf("%ld %d %d\n", weighted(3, 5, "A", 2.75), twice(21), sum_of(v, 4));
    /* declared by their first call */
    printf("%d ", later(7));
    printf("%d\n", counter * scale);
    printf("%ld\n", weighted(1, 2, "a", 0.5f));
}

int later(int x) {
    return x * x + counter++;
}

int main(void) {
    show();
    show();
}

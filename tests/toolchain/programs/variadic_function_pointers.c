/* Variadic functions, tables of function pointers, arguments past the argument registers,
   printf field widths. */
#include <stdio.h>
#include <stdarg.h>
int sum(int n, ...) {
    va_list ap; va_start(ap, n);
    int s = 0;
    for (int i = 0; i < n; i++) s += va_arg(ap, int);
    va_end(ap);
    return s;
}
static int twice(int x) { return 2 * x; }
static int square(int x) { return x * x; }
int (*ops[])(int) = { twice, square };
int apply(int (*f)(int), int v) { return f(v); }
int many(int a, int b, int c, int d, int e, int f) { return a - b + c - d + e - f * 2; }
int main(void) {
    printf("%d %d %d %d|", sum(3, 1, 2, 3), sum(6, 1, 2, 3, 4, 5, 6), ops[0](5), apply(ops[1], 7));
    printf("%d %s %5s|%-4d|%04x", many(1, 2, 3, 4, 5, 6), "str", "ab", 3, 255);
    return 0;
}

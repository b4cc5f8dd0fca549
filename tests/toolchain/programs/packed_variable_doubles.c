/* A variable double that starts in $7 and ends on the stack, float promoted to double. */
#include <stdio.h>
#include <stdarg.h>
static double f(int a, int b, int c, ...) {
    va_list ap; va_start(ap, c);
    double d = va_arg(ap, double);
    int e = va_arg(ap, int);
    double g = va_arg(ap, double);
    float h = (float)va_arg(ap, double);
    va_end(ap);
    return a + b + c + d * 10 + e * 100 + g * 1000 + h * 10000;
}
static double g2(int a, ...) { va_list ap; va_start(ap, a); double x = va_arg(ap, double); va_end(ap); return x; }
int main(void) {
    float h = 0.5f;
    printf("%d %d\n", (int)f(1, 2, 3, 4.5, 5, 6.25, h), (int)(g2(1, 2.75) * 100));
    return 0;
}

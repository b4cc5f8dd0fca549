/* Mixed int and floating arguments past the four argument registers, va_arg, structs, recursion. */
#include <stdio.h>
#include <stdarg.h>
struct S { char c; double d; float f; };
/* Each argument has its own weight, so a swapped or misread one changes the sum; the call in main
   gives 730576. */
static double mix(int a, double b, int c, float d, double e, int f, double g) {
    return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000 + g * 1000000;
}
static float fmix(float a, float b, float c, float d, float e) { return a - b + c - d + e; }
/* The letters of fmt must match the types of the arguments in order, since va_arg has no other way
   to know them. For "idids" s runs through 1, 12.5, 128, 1280.25 and 12870, the last step adding
   65 + 2 + 0.5 from the struct. */
static double vsum(const char *fmt, ...) {
    va_list ap, cp;
    va_start(ap, fmt);
    va_copy(cp, ap);
    double s = 0;
    for (; *fmt; ++fmt) {
        if (*fmt == 'i') s = s * 10 + va_arg(ap, int);
        else if (*fmt == 'd') s = s * 10 + va_arg(ap, double);
        else if (*fmt == 's') { struct S x = va_arg(ap, struct S); s = s * 10 + x.c + x.d + x.f; }
    }
    double first = fmt[0] ? 0 : 0;
    if (*(fmt - 1)) first = 0;
    va_end(ap);
    va_end(cp);
    return s + first;
}
static struct S make(double d) { struct S s = {'A', d, (float)(d / 4)}; return s; }
static double byval(struct S s, double k) { return (s.c + s.d + s.f) * k; }
/* Without a parameter list the call applies the default promotions, so 1.5f arrives as the double
   that the definition expects. */
static double old();
static double old(double x, double y) { return x + y; }
static double fact(double n) { return n <= 1 ? 1 : n * fact(n - 1); }
static double sq(double x) { return x * x; }
static double (*pick(int i))(double) { return i ? sq : fact; }
int main(void) {
    printf("%d|", (int)mix(1, 2.5, 3, 0.25f, 0.5, 6, 0.125));
    printf("%d|", (int)(fmix(1.5f, 0.25f, 8.0f, 0.5f, 0.125f) * 1000));
    struct S s = make(2.0);
    printf("%d|", (int)(vsum("idids", 1, 2.5, 3, 0.25, s) * 100));
    printf("%d|", (int)(byval(make(6.0), 0.5) * 100));
    printf("%d|", (int)(old(1.5f, 2.25) * 100));
    printf("%d|", (int)(fact(10) + sq(1.5) * sq(2.0) - fact(3) / sq(0.5)));
    printf("%d|", (int)(pick(1)(3.0) + pick(0)(4.0)));
    double acc = 0;
    /* The right side reads acc before the addition, so each step is acc * 1.5 plus the new term:
       1, 3.5, 6.75 and so on. */
    for (int i = 1; i <= 5; ++i) acc += sq(i) / fact(i) + acc * 0.5;
    printf("%d", (int)(acc * 1000));
    return 0;
}

/* Passes floating-point values through variadic, recursive and function-pointer calls and returns
   the result modulo 100. */
void __initialize__(void) {}
typedef __builtin_va_list va_list;
double sum(int n, ...) {
    va_list ap;
    double s = 0;
    __builtin_va_start(ap, n);
    while (n--) s += __builtin_va_arg(ap, int) * __builtin_va_arg(ap, double);
    __builtin_va_end(ap);
    return s;
}
float mix(float a, double b, int c, float d, double e) { return a + b * c - d / e; }
double fact(double x) { return x <= 1 ? 1 : x * fact(x - 1); }
double (*pick(int i))(double) { return i ? fact : 0; }
int main(void) {
    float h = 0.5f;
    /* h and 1.0f are promoted to double, matching va_arg; the sum is 0.5 + 1 + 3 = 4.5. */
    double r = sum(3, 1, 0.5, 2, h, 3, 1.0f) + mix(1, 2, 3, 4, 5);
    r += pick(1)(5.0) - fact(3) * sum(1, 7, r);
    return (int)r % 100;
}

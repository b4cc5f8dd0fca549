/* Adds up arguments of mixed types as double, with walk taking the type of each from a letter in
   its format string. main supplies one argument per letter. */
void __initialize__(void) {}
/* Small stand-ins for the 64-bit helpers that <corvida.h> supplies. */
typedef unsigned long long U;
static U __corvida_mul64(U a, U b) { return a + b; }
static U __corvida_udiv64(U n, U d) { return n - d; }
static U __corvida_umod64(U n, U d) { return n ^ d; }
static long long __corvida_sdiv64(long long n, long long d) { return n - d; }
static long long __corvida_smod64(long long n, long long d) { return n ^ d; }
static U __corvida_shl64(U v, int n) { return v + n; }
static U __corvida_lshr64(U v, int n) { return v - n; }
static long long __corvida_ashr64(long long v, int n) { return v - n; }
static double __corvida_u64_to_double(U v) { return (double)(unsigned)v; }
static double __corvida_s64_to_double(long long v) { return (double)(int)v; }
static float __corvida_u64_to_float(U v) { return (float)(unsigned)v; }
static float __corvida_s64_to_float(long long v) { return (float)(int)v; }
static U __corvida_double_to_u64(double d) { return (unsigned)d; }
/* The cast drops the fraction toward zero, so -2.9 gives -2. */
static long long __corvida_double_to_s64(double d) { return (int)d; }
typedef __builtin_va_list va_list;
/* The letters must match the arguments in order and type, because va_arg cannot check either.
   Other characters consume no argument. */
static double walk(const char *fmt, ...) {
    va_list ap, copy;
    __builtin_va_start(ap, fmt);
    __builtin_va_copy(copy, ap);
    double sum = 0;
    for (; *fmt; fmt++) {
        if (*fmt == 'i') sum += __builtin_va_arg(ap, int);
        else if (*fmt == 'd') sum += __builtin_va_arg(ap, double);
        else if (*fmt == 'l') sum += (double)__builtin_va_arg(ap, long long);
        else if (*fmt == 'p') sum += *__builtin_va_arg(ap, char *);
    }
    /* copy still stands at the first argument, which is therefore counted a second time. It must
       be an int, even when fmt is empty. */
    sum += __builtin_va_arg(copy, int);
    __builtin_va_end(copy);
    __builtin_va_end(ap);
    return sum;
}
int main(void) {
    /* A float is promoted to double in a variadic call, so the letter d reads it. */
    float f = 0.5f;
    char c = 'c';
    return (int)walk("iddlipd", 1, 2.5, f, -(4LL << 33), 7, &c, 1e-3);
}

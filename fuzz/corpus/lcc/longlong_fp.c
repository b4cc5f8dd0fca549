/* Pushes 64-bit integers through shifts, division, remainder, narrowing casts and conversions to
   and from double, then folds the results into the exit status. main starts from the static values
   m and t and passes t[3] to f with the other operands. */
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
/* The cast through unsigned keeps only the low 32 bits, so 1ULL << 32 gives 0.0. */
static double __corvida_u64_to_double(U v) { return (double)(unsigned)v; }
static double __corvida_s64_to_double(long long v) { return (double)(int)v; }
static float __corvida_u64_to_float(U v) { return (float)(unsigned)v; }
static float __corvida_s64_to_float(long long v) { return (float)(int)v; }
static U __corvida_double_to_u64(double d) { return (unsigned)d; }
static long long __corvida_double_to_s64(double d) { return (int)d; }
static long long t[] = { 1LL << 40, -1, 0x7FFFFFFFFFFFFFFF, 4294967296 };
static unsigned long long m = 0xFFFFFFFFFFFFFFFFULL / 3;
static long long f(int a, long long b, char c, unsigned long long d) { return a * b - c + (long long)(d >> 33); }
int main(void) {
    long long x = -3000000000LL, q = 0;
    unsigned long long u = m;
    /* s runs 0, 7, ..., 63, which keeps both s and 63 - s inside the valid shift range of 0 to 63.
       The first round xors u with itself, so u is 0 from then on. */
    for (int s = 0; s < 64; s += 7) { u ^= u << s; q += x >> s; q -= (long long)(u >> (63 - s)); }
    /* The remainder takes the sign of x: -3000000000 / 7 is -428571428, and x % -7 is -4. */
    long long d = x / 7 + x % -7 + (long long)(u / 1000000007u) + (long long)(u % 10);
    int narrow = (int)q + (short)d;
    double v = (double)x + (double)u;
    long long back = (long long)(v / 3.0);
    /* 1.5e19 is above the signed 64-bit maximum but fits the unsigned type. */
    unsigned long long ub = (unsigned long long)1.5e19;
    return narrow + (d < q) + (u > 0x8000000000000000ULL) + (int)f(2, t[3], 'a', ub) + (back != 0) + !x;
}

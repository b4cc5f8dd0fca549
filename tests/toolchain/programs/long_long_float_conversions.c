/* Long long to and from double and float (correctly rounded, also past 2^53), constants,
   compound assignment and va_arg of both in one call. */
#include <stdio.h>
#include <stdarg.h>
/* Prints the exact bit patterns of converted values, so a rounding error in the last place shows;
   w[1] is taken as the high word, as on a little-endian target. main converts integers to floating
   point, goes back again, then covers compound assignment, static initialisers and a variadic
   call. The source tables are volatile, so their elements are read at run time. */
static void bits(double d) { union { double d; unsigned w[2]; } u; u.d = d; printf("%x:%x ", u.w[1], u.w[0]); }
static void w64(unsigned long long v) { printf("%x:%x ", (unsigned)(v >> 32), (unsigned)v); }
static void fbits(float f) { union { float f; unsigned w; } u; u.f = f; printf("%x ", u.w); }
/* 2^53 + 1 lies halfway between two doubles and rounds to the even 2^53. 0x20000020000001 must go
   straight to float: rounding to double first would drop the final 1 and turn it into a tie. */
volatile long long sv[] = {0, 1, -1, 9007199254740993LL, -9007199254740993LL, 0x7fffffffffffffffLL, (-0x7fffffffffffffffLL - 1), 123456789012345LL, 0x20000020000001LL};
volatile unsigned long long uv[] = {0, 1, 0xffffffffffffffffULL, 0x8000000000000001ULL, 9007199254740993ULL, 0x20000020000001ULL, 0x8000008000000001ULL};
volatile double dv[] = {0.0, 1.5, -1.5, 4294967296.5, -4294967297.9, 9.2e18, -9.2e18, 123456789012345.6};
volatile double udv[] = {0.0, 1.5, 4294967296.5, 1.8e19, 9.3e18};
static double va(int n, ...) { va_list ap; va_start(ap, n); double s = 0; for (int i = 0; i < n; ++i) { long long a = va_arg(ap, long long); double b = va_arg(ap, double); s += a * b; } va_end(ap); return s; }
int main(void) {
    for (int i = 0; i < 9; ++i) { bits((double)sv[i]); fbits((float)sv[i]); }
    printf("|");
    for (int i = 0; i < 7; ++i) { bits((double)uv[i]); fbits((float)uv[i]); }
    printf("|");
    for (int i = 0; i < 8; ++i) w64((long long)dv[i]);
    printf("|");
    for (int i = 0; i < 5; ++i) w64((unsigned long long)udv[i]);
    printf("|");
    float f = 3.75f; long long x = f; unsigned long long y = 1e10f;
    w64(x); w64(y);
    /* Each step computes in double and truncates on storing: 12.5 becomes 12, then 12 * 1.5 gives
       18. */
    long long acc = 10; acc += 2.5; acc *= 1.5;
    w64(acc);
    double d = 1.0; d += acc; d *= 1LL << 40;
    bits(d);
    static double st[] = {(double)(1LL << 62), (float)0x20000020000001LL, (double)-3LL};
    static long long sl[] = {(long long)-1e18, (long long)2.9};
    bits(st[0]); bits(st[1]); bits(st[2]); w64(sl[0]); w64(sl[1]);
    /* 0.5 - 0.5 + 6 = 6. */
    printf("%d", (int)va(3, 1LL, 0.5, -2LL, 0.25, 3LL, 2.0));
    return 0;
}

/* Builds 64-bit multiplication, division and shifts largely from 32-bit halves, and exercises long
   long operators in main. Modulo and the signed forms all go through the unsigned division, which
   leaves its remainder in a shared variable that the next division overwrites. */
void __initialize__(void) {}
typedef unsigned long long __corvida_u64;
static __corvida_u64 __corvida_mul64(__corvida_u64 a, __corvida_u64 b) {
    unsigned int al = (unsigned int)a, bl = (unsigned int)b;
    unsigned int a0 = al & 0xffff, a1 = al >> 16, b0 = bl & 0xffff, b1 = bl >> 16;
    unsigned int p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    /* Three values below 2^16 cannot overflow 32 bits; what exceeds 16 bits is carried into hi. */
    unsigned int mid = (p00 >> 16) + (p01 & 0xffff) + (p10 & 0xffff);
    unsigned int lo = (mid << 16) | (p00 & 0xffff);
    unsigned int hi = p11 + (p01 >> 16) + (p10 >> 16) + (mid >> 16);
    /* The cross products touch only the high word, and high times high lies wholly beyond 64 bits. */
    hi += al * (unsigned int)(b >> 32) + (unsigned int)(a >> 32) * bl;
    return ((__corvida_u64)hi << 32) | lo;
}
static __corvida_u64 __corvida_rem64;
static __corvida_u64 __corvida_udiv64(__corvida_u64 n, __corvida_u64 d) {
    __corvida_u64 q = 0, r = 0;
    int i;
    /* One native division serves when both values fit in 32 bits. A zero divisor goes to the loop
       instead, which ends with all quotient bits set and n as the remainder. */
    if ((unsigned int)(n >> 32) == 0 && (unsigned int)(d >> 32) == 0 && (unsigned int)d != 0) {
        __corvida_rem64 = (unsigned int)n % (unsigned int)d;
        return (unsigned int)n / (unsigned int)d;
    }
    for (i = 0; i < 64; ++i) {
        /* A bit shifted out of r means the true value exceeds d; the wrapped subtraction still
           gives the right remainder. */
        unsigned int carry = (unsigned int)(r >> 63);
        r = (r << 1) | (n >> 63);
        n <<= 1;
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
    __corvida_rem64 = r;
    return q;
}
static __corvida_u64 __corvida_umod64(__corvida_u64 n, __corvida_u64 d) {
    __corvida_udiv64(n, d);
    return __corvida_rem64;
}
static long long __corvida_sdiv64(long long n, long long d) {
    /* Negating as unsigned is defined even for the most negative value. */
    __corvida_u64 q = __corvida_udiv64(n < 0 ? -(__corvida_u64)n : (__corvida_u64)n,
                                       d < 0 ? -(__corvida_u64)d : (__corvida_u64)d);
    /* Rounds toward zero: -7 / 2 divides 7 by 2 and negates 3. */
    return (n < 0) != (d < 0) ? -(long long)q : (long long)q;
}
static long long __corvida_smod64(long long n, long long d) {
    __corvida_udiv64(n < 0 ? -(__corvida_u64)n : (__corvida_u64)n,
                     d < 0 ? -(__corvida_u64)d : (__corvida_u64)d);
    /* The remainder takes the dividend's sign, so -7 % 2 gives -1. */
    return n < 0 ? -(long long)__corvida_rem64 : (long long)__corvida_rem64;
}
static __corvida_u64 __corvida_shl64(__corvida_u64 v, int n) {
    unsigned int lo = (unsigned int)v, hi = (unsigned int)(v >> 32);
    n &= 63;
    /* Shifting a 32-bit half by 32 or more is undefined, so large counts move across halves: 40
       puts lo << 8 in hi. A count of 0 skips both branches, as 32 - n would be 32. */
    if (n >= 32) {
        hi = lo << (n - 32);
        lo = 0;
    } else if (n) {
        /* hi needs the bits of lo before lo is shifted. */
        hi = (hi << n) | (lo >> (32 - n));
        lo <<= n;
    }
    return ((__corvida_u64)hi << 32) | lo;
}
static __corvida_u64 __corvida_lshr64(__corvida_u64 v, int n) {
    unsigned int lo = (unsigned int)v, hi = (unsigned int)(v >> 32);
    n &= 63;
    if (n >= 32) {
        lo = hi >> (n - 32);
        hi = 0;
    } else if (n) {
        lo = (lo >> n) | (hi << (32 - n));
        hi >>= n;
    }
    return ((__corvida_u64)hi << 32) | lo;
}
static long long __corvida_ashr64(long long v, int n) {
    unsigned int lo = (unsigned int)v;
    int hi = (int)(v >> 32);
    n &= 63;
    if (n >= 32) {
        lo = (unsigned int)(hi >> (n - 32));
        /* Leaves copies of the sign bit, after lo has taken its bits from hi. */
        hi >>= 31;
    } else if (n) {
        lo = (lo >> n) | ((unsigned int)hi << (32 - n));
        hi >>= n;
    }
    return (long long)(((__corvida_u64)(unsigned int)hi << 32) | lo);
}
long long g[4] = {1LL << 40, -1, 0x7fffffff * 2LL, -5};
unsigned long long ug = 0xfedcba9876543210ULL;
struct P { char c; long long v; };
static long long f(int a, long long b, int c) { return a * b - c; }
int main(void) {
    long long s = 0; unsigned long long u = ug; int i;
    struct P p = {1, -7};
    for (i = 0; i < 4; i++) {
        s += g[i] * (i + 1) / 3 % 1000000007LL;
        u = (u >> i) ^ (u << 33) ^ (unsigned long long)s;
        if (s < g[i] || u >= (unsigned long long)g[i]) s -= f(i, s, 3) >> (i & 63);
    }
    p.v += s; p.v <<= 2; --p.v;
    return (int)(s ^ (long long)(u >> 32) ^ p.v) + (s != 0) + !u;
}

/* The long long operations that compiled code does not do inline: the compiler calls these for
   multiplication, division, remainder and shifts by a variable count of 64-bit values. They use
   only what the compiler does inline (32-bit arithmetic, 64-bit addition, subtraction,
   comparison and shifts by constants), so none of them calls another one recursively.

   The simulated multiply leaves HI at 0, so the 32 x 32 -> 64 bit product of the low words is
   built from 16-bit partial products. Division by a divisor below 2^16 takes three 32-bit
   divisions; other divisors shift and subtract one bit at a time. A division by zero ends (with
   an unspecified result) like any other. */
#ifndef __CORVIDA_INT64_H
#define __CORVIDA_INT64_H

#ifndef __CORVIDA_HOST__

typedef unsigned long long __corvida_u64;

static __corvida_u64 __corvida_mul64(__corvida_u64 a, __corvida_u64 b) {
    unsigned int al = (unsigned int)a, bl = (unsigned int)b;
    unsigned int a0 = al & 0xffff, a1 = al >> 16, b0 = bl & 0xffff, b1 = bl >> 16;
    unsigned int p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    unsigned int mid = (p00 >> 16) + (p01 & 0xffff) + (p10 & 0xffff);
    unsigned int lo = (mid << 16) | (p00 & 0xffff);
    unsigned int hi = p11 + (p01 >> 16) + (p10 >> 16) + (mid >> 16);
    /* the cross products only reach the high word, so their low 32 bits are enough */
    hi += al * (unsigned int)(b >> 32) + (unsigned int)(a >> 32) * bl;
    return ((__corvida_u64)hi << 32) | lo;
}

/* The remainder of the last division, for the remainder functions. */
static __corvida_u64 __corvida_rem64;

static __corvida_u64 __corvida_udiv64(__corvida_u64 n, __corvida_u64 d) {
    __corvida_u64 q = 0, r = 0;
    int i;
    unsigned int dl = (unsigned int)d, nh = (unsigned int)(n >> 32), nl = (unsigned int)n;
    if ((unsigned int)(d >> 32) == 0 && dl != 0 && nh == 0) {
        __corvida_rem64 = nl % dl;
        return nl / dl;
    }
    if ((unsigned int)(d >> 32) == 0 && dl != 0 && dl < 0x10000) {
        /* a divisor below 2^16 (a decimal digit, say): long division by 16-bit digits, each
           step's dividend fits 32 bits because the running remainder is below the divisor */
        unsigned int qh = nh / dl, rem = nh % dl, t, q1, q0;
        t = (rem << 16) | (nl >> 16);
        q1 = t / dl;
        rem = t % dl;
        t = (rem << 16) | (nl & 0xffff);
        q0 = t / dl;
        __corvida_rem64 = t % dl;
        return ((__corvida_u64)qh << 32) | (q1 << 16) | q0;
    }
    /* leading zero bytes of the dividend leave the remainder and the quotient at 0 */
    for (i = 64; i > 0 && (unsigned int)(n >> 56) == 0; i -= 8)
        n <<= 8;
    for (; i > 0; --i) {
        /* r stays below d; a set top bit before the shift means r is already above d */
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

/* Signed division truncates towards zero; the remainder takes the dividend's sign. */
static long long __corvida_sdiv64(long long n, long long d) {
    __corvida_u64 q = __corvida_udiv64(n < 0 ? -(__corvida_u64)n : (__corvida_u64)n,
                                       d < 0 ? -(__corvida_u64)d : (__corvida_u64)d);
    return (n < 0) != (d < 0) ? -(long long)q : (long long)q;
}

static long long __corvida_smod64(long long n, long long d) {
    __corvida_udiv64(n < 0 ? -(__corvida_u64)n : (__corvida_u64)n,
                     d < 0 ? -(__corvida_u64)d : (__corvida_u64)d);
    return n < 0 ? -(long long)__corvida_rem64 : (long long)__corvida_rem64;
}

/* Shifts by a count in 0..63 (the hardware takes 32-bit counts modulo 32). */
static __corvida_u64 __corvida_shl64(__corvida_u64 v, int n) {
    unsigned int lo = (unsigned int)v, hi = (unsigned int)(v >> 32);
    n &= 63;
    if (n >= 32) {
        hi = lo << (n - 32);
        lo = 0;
    } else if (n) {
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
        hi >>= 31;
    } else if (n) {
        lo = (lo >> n) | ((unsigned int)hi << (32 - n));
        hi >>= n;
    }
    return (long long)(((__corvida_u64)(unsigned int)hi << 32) | lo);
}

/* Conversions between long long and the floating types. The high word times 2^32 and the low
   word are both exact doubles, so their sum is rounded once: the result is correctly rounded. */
static double __corvida_u64_to_double(__corvida_u64 v) {
    return (double)(unsigned int)(v >> 32) * 4294967296.0 + (double)(unsigned int)v;
}

static double __corvida_s64_to_double(long long v) {
    return (double)(int)(v >> 32) * 4294967296.0 + (double)(unsigned int)v;
}

/* Through double, but the bits a double cannot hold are folded into one sticky bit first (far
   below float's rounding position), so that rounding twice gives the float nearest to v. */
static float __corvida_u64_to_float(__corvida_u64 v) {
    if (v >> 53) v = (v & ~(__corvida_u64)0xFFF) | ((v & 0xFFF) ? 0x800 : 0);
    return (float)__corvida_u64_to_double(v);
}

static float __corvida_s64_to_float(long long v) {
    float f = __corvida_u64_to_float(v < 0 ? -(__corvida_u64)v : (__corvida_u64)v);
    return v < 0 ? -f : f;
}

/* Truncation towards zero of d in [0, 2^64): d / 2^32 is exact, and d minus the high part is d's
   exact remainder below 2^32. */
static __corvida_u64 __corvida_double_to_u64(double d) {
    unsigned int hi = (unsigned int)(d / 4294967296.0);
    return ((__corvida_u64)hi << 32) | (unsigned int)(d - (double)hi * 4294967296.0);
}

static long long __corvida_double_to_s64(double d) {
    return d < 0 ? -(long long)__corvida_double_to_u64(-d) : (long long)__corvida_double_to_u64(d);
}

#endif
#endif

/* The bits of a double as two 32-bit words, for the library's exact conversions. Doubles are
   stored low-order word first on the platform (and on the little-endian hosts the library is
   checked on). */
#ifndef __CORVIDA_DOUBLE_BITS_H
#define __CORVIDA_DOUBLE_BITS_H
#include <corvida.h>

typedef union {
    double value;
    unsigned int word[2]; /* [0] low-order word, [1] sign, exponent and the mantissa's top */
} __corvida_double_bits;

#define __CORVIDA_EXPONENT_MASK 0x7ff00000U
#define __CORVIDA_HIGH_MANTISSA 0x000fffffU
#define __CORVIDA_SIGN_BIT 0x80000000U

static unsigned int __corvida_high_word(double x) {
    __corvida_double_bits b;
    b.value = x;
    return b.word[1];
}

static unsigned int __corvida_low_word(double x) {
    __corvida_double_bits b;
    b.value = x;
    return b.word[0];
}

static double __corvida_from_words(unsigned int high, unsigned int low) {
    __corvida_double_bits b;
    b.word[0] = low;
    b.word[1] = high;
    return b.value;
}

/* 2^n as a double for -1022 <= n <= 1023. */
static double __corvida_power_of_two(int n) {
    return __corvida_from_words((unsigned int)(n + 1023) << 20, 0);
}

/* Splits a finite nonzero x into f * 2^e with 1 <= |f| < 2; returns f and sets *e. */
static double __corvida_split_exponent(double x, int* e) {
    unsigned int high = __corvida_high_word(x);
    int shift = 0;
    if ((high & __CORVIDA_EXPONENT_MASK) == 0) {
        /* Subnormal: bring it into the normal range first (exact). */
        x *= __corvida_power_of_two(54);
        high = __corvida_high_word(x);
        shift = 54;
    }
    *e = (int)((high & __CORVIDA_EXPONENT_MASK) >> 20) - 1023 - shift;
    return __corvida_from_words((high & ~__CORVIDA_EXPONENT_MASK) | (1023U << 20),
                                __corvida_low_word(x));
}

/* x * 2^n, rounded once like a multiplication: exact in the normal range, rounded into the
   subnormals, infinite beyond the largest double. */
static double __corvida_scale(double x, int n) {
    int e;
    double f;
    unsigned int high;
    if (x == 0.0 || x - x != 0.0 || n == 0) return x; /* zero, infinity or NaN */
    f = __corvida_split_exponent(x, &e);
    e += n;
    if (e > 1023) return x * __corvida_power_of_two(1023) * __corvida_power_of_two(1023);
    if (e < -1080) return x * 0.0;
    if (e < -1022) return f * __corvida_power_of_two(-1022) * __corvida_power_of_two(e + 1022);
    high = __corvida_high_word(f);
    return __corvida_from_words((high & ~__CORVIDA_EXPONENT_MASK) |
                                    ((unsigned int)(e + 1023) << 20),
                                __corvida_low_word(f));
}

#endif

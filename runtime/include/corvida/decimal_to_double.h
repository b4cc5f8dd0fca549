/* Decimal digits to the nearest double (ties to even), for strtod. Short inputs take one exact
   floating-point operation; the others start from an approximation and correct it by comparing
   the decimal value exactly, in big integers, with the midpoints between neighbouring doubles.
   Big numbers are 16-bit limbs in 32-bit words, so every product fits in 32 bits. */
#ifndef __CORVIDA_DECIMAL_TO_DOUBLE_H
#define __CORVIDA_DECIMAL_TO_DOUBLE_H
#include <corvida/double_bits.h>

/* Enough significant digits to decide every rounding: a midpoint between two doubles has at
   most 768 of them; one more digit stands for any nonzero digits cut off. */
#define __CORVIDA_PARSE_DIGITS 780
#define __CORVIDA_BIG_LIMBS 360

typedef struct {
    unsigned int limb[__CORVIDA_BIG_LIMBS]; /* least significant first */
    int length;
} __corvida_big;

/* a = a * factor + add, for factor and add below 2^16. */
static void __corvida_big_mul_add(__corvida_big* a, unsigned int factor, unsigned int add) {
    unsigned int carry = add;
    for (int i = 0; i < a->length; i++) {
        unsigned int t = a->limb[i] * factor + carry;
        a->limb[i] = t & 0xffff;
        carry = t >> 16;
    }
    if (carry && a->length < __CORVIDA_BIG_LIMBS) a->limb[a->length++] = carry;
}

static void __corvida_big_mul_pow5(__corvida_big* a, int k) {
    for (; k >= 6; k -= 6)
        __corvida_big_mul_add(a, 15625, 0);
    if (k > 0)
        __corvida_big_mul_add(a, k == 1 ? 5 : k == 2 ? 25 : k == 3 ? 125 : k == 4 ? 625 : 3125, 0);
}

static void __corvida_big_shift_left(__corvida_big* a, int bits) {
    int limbs = bits / 16;
    int rest = bits % 16;
    int i;
    if (a->length == 0) return;
    if (a->length + limbs + 1 > __CORVIDA_BIG_LIMBS) limbs = __CORVIDA_BIG_LIMBS - a->length - 1;
    a->limb[a->length + limbs] = 0;
    for (i = a->length - 1; i >= 0; i--) {
        unsigned int v = a->limb[i] << rest;
        a->limb[i + limbs + 1] |= v >> 16;
        a->limb[i + limbs] = v & 0xffff;
    }
    for (i = 0; i < limbs; i++)
        a->limb[i] = 0;
    a->length += limbs + 1;
    while (a->length > 0 && a->limb[a->length - 1] == 0)
        a->length--;
}

static int __corvida_big_compare(const __corvida_big* a, const __corvida_big* b) {
    int i;
    if (a->length != b->length) return a->length < b->length ? -1 : 1;
    for (i = a->length - 1; i >= 0; i--)
        if (a->limb[i] != b->limb[i]) return a->limb[i] < b->limb[i] ? -1 : 1;
    return 0;
}

/* The big number of the decimal digits (characters '0'..'9'). */
static void __corvida_big_from_digits(__corvida_big* a, const char* digits, int count) {
    int i = 0;
    a->length = 0;
    for (; i + 4 <= count; i += 4)
        __corvida_big_mul_add(a, 10000,
                              (unsigned int)((digits[i] - '0') * 1000 +
                                             (digits[i + 1] - '0') * 100 +
                                             (digits[i + 2] - '0') * 10 + (digits[i + 3] - '0')));
    for (; i < count; i++)
        __corvida_big_mul_add(a, 10, (unsigned int)(digits[i] - '0'));
}

/* A 55-bit integer high:low as a big number. */
static void __corvida_big_from_words(__corvida_big* a, unsigned int high, unsigned int low) {
    a->limb[0] = low & 0xffff;
    a->limb[1] = low >> 16;
    a->limb[2] = high & 0xffff;
    a->limb[3] = high >> 16;
    a->length = 4;
    while (a->length > 0 && a->limb[a->length - 1] == 0)
        a->length--;
}

/* a = p * (high:low), for p below 2^(16 * (__CORVIDA_BIG_LIMBS - 5)). */
static void __corvida_big_mul_words(__corvida_big* a, const __corvida_big* p, unsigned int high,
                                    unsigned int low) {
    unsigned int n[4];
    int i, j;
    n[0] = low & 0xffff;
    n[1] = low >> 16;
    n[2] = high & 0xffff;
    n[3] = high >> 16;
    a->length = p->length + 4;
    for (i = 0; i < a->length; i++)
        a->limb[i] = 0;
    for (j = 0; j < 4; j++) {
        unsigned int carry = 0;
        if (n[j] == 0) continue;
        for (i = 0; i < p->length; i++) {
            unsigned int t = p->limb[i] * n[j] + a->limb[i + j] + carry;
            a->limb[i + j] = t & 0xffff;
            carry = t >> 16;
        }
        for (i += j; carry; i++) {
            unsigned int t = a->limb[i] + carry;
            a->limb[i] = t & 0xffff;
            carry = t >> 16;
        }
    }
    while (a->length > 0 && a->limb[a->length - 1] == 0)
        a->length--;
}

/* The decimal value digits * 10^q prepared for repeated comparisons: digits * 5^q when q >= 0,
   else the digits and 5^-q apart (which then multiplies the other side). */
typedef struct {
    __corvida_big value;
    __corvida_big five_power;
    int q;
} __corvida_scaled_decimal;

static void __corvida_scale_decimal(__corvida_scaled_decimal* d, const char* digits, int count,
                                    int q) {
    d->q = q;
    __corvida_big_from_digits(&d->value, digits, count);
    if (q >= 0) {
        __corvida_big_mul_pow5(&d->value, q);
    } else {
        d->five_power.limb[0] = 1;
        d->five_power.length = 1;
        __corvida_big_mul_pow5(&d->five_power, -q);
    }
}

/* Compares the decimal value with (high:low) * 2^f. */
static int __corvida_compare_decimal(const __corvida_scaled_decimal* d, unsigned int high,
                                     unsigned int low, int f) {
    __corvida_big a, b;
    int i;
    a.length = d->value.length;
    for (i = 0; i < a.length; i++)
        a.limb[i] = d->value.limb[i];
    if (d->q >= 0)
        __corvida_big_from_words(&b, high, low);
    else
        __corvida_big_mul_words(&b, &d->five_power, high, low);
    if (d->q > f)
        __corvida_big_shift_left(&a, d->q - f);
    else
        __corvida_big_shift_left(&b, f - d->q);
    return __corvida_big_compare(&a, &b);
}

/* A double as mantissa * 2^exponent with the mantissa as two words (high below 2^21). */
typedef struct {
    unsigned int high, low;
    int exponent;
} __corvida_binary;

static int __corvida_is_power_of_two_mantissa(const __corvida_binary* b) {
    return b->high == 0x100000 && b->low == 0;
}

/* Compares the decimal value with the point halfway between b and the next double up (up = 1)
   or down (up = 0). */
static int __corvida_compare_midpoint(const __corvida_scaled_decimal* d, const __corvida_binary* b,
                                      int up) {
    unsigned int high = (b->high << 1) | (b->low >> 31);
    unsigned int low = b->low << 1;
    int f = b->exponent - 1;
    if (up) {
        low += 1; /* 2m + 1, never carries: low is even */
    } else if (__corvida_is_power_of_two_mantissa(b) && b->exponent > -1074) {
        /* The gap below a power of two is half as wide: 4m - 1. */
        high = (high << 1) | (low >> 31);
        low <<= 1;
        if (low == 0) high--;
        low--;
        f--;
    } else {
        if (low == 0) high--;
        low--;
    }
    return __corvida_compare_decimal(d, high, low, f);
}

/* The nearest double to digits * 10^q, correcting the approximation `guess` (finite, >= 0). */
static double __corvida_correct_rounding(const char* digits, int count, int q, double guess) {
    __corvida_scaled_decimal d;
    __corvida_binary b;
    unsigned int high = __corvida_high_word(guess);
    int biased = (int)(high >> 20);
    b.low = __corvida_low_word(guess);
    b.high = (high & __CORVIDA_HIGH_MANTISSA) | (biased ? 0x100000 : 0);
    b.exponent = biased ? biased - 1075 : -1074;
    __corvida_scale_decimal(&d, digits, count, q);
    for (;;) {
        int c = __corvida_compare_midpoint(&d, &b, 1);
        if (c > 0 || (c == 0 && (b.low & 1))) {
            /* One step up. */
            if (++b.low == 0) b.high++;
            if (b.high == 0x200000) {
                b.high = 0x100000;
                b.exponent++;
                if (b.exponent > 971) return __corvida_power_of_two(1023) * 2.0;
            }
            continue;
        }
        if (b.high == 0 && b.low == 0) break;
        c = __corvida_compare_midpoint(&d, &b, 0);
        if (c < 0 || (c == 0 && (b.low & 1))) {
            /* One step down. */
            if (b.low-- == 0) b.high--;
            if (b.high < 0x100000 && b.exponent > -1074) {
                b.high = 0x1fffff;
                b.exponent--;
            }
            continue;
        }
        break;
    }
    if (b.high < 0x100000) return __corvida_from_words(b.high, b.low); /* subnormal */
    return __corvida_from_words(
        (b.high & __CORVIDA_HIGH_MANTISSA) | ((unsigned int)(b.exponent + 1075) << 20), b.low);
}

/* 10^n for 0 <= n, exact up to 10^22, rounded a few times beyond. */
static double __corvida_power_of_ten(int n) {
    double result = 1.0;
    double square = 10.0;
    for (; n; n >>= 1) {
        if (n & 1) result *= square;
        square *= square;
    }
    return result;
}

/* The nearest double to 0.d1 d2 ... d(count) * 10^point, for count >= 1 significant digits
   (the first nonzero). */
static double __corvida_decimal_to_double(const char* digits, int count, int point) {
    int q = point - count; /* value = digits as an integer * 10^q */
    double head = 0.0;
    int head_count = count < 17 ? count : 17;
    int head_q = point - head_count;
    double guess;
    int i;
    if (point > 310) return __corvida_power_of_two(1023) * 2.0;
    if (point < -330) return 0.0;
    for (i = 0; i < head_count; i++)
        head = head * 10.0 + (double)(digits[i] - '0');
    /* Exact operands and one rounding: the correctly rounded result at once. */
    if (count <= 15 && q >= 0 && q <= 22) return head * __corvida_power_of_ten(q);
    if (count <= 15 && q < 0 && q >= -22) return head / __corvida_power_of_ten(-q);
    /* Within a few units in the last place; the exact comparison finishes the job. */
    if (head_q >= 0) {
        guess = head * __corvida_power_of_ten(head_q > 308 ? 308 : head_q);
        if (head_q > 308) guess *= __corvida_power_of_ten(head_q - 308);
    } else if (head_q >= -300) {
        guess = head / __corvida_power_of_ten(-head_q);
    } else {
        guess = head / __corvida_power_of_ten(-head_q - 300) / __corvida_power_of_ten(300);
    }
    if (guess - guess != 0.0) guess = __corvida_from_words(0x7fefffff, 0xffffffff);
    return __corvida_correct_rounding(digits, count, q, guess);
}

#endif

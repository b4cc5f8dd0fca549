/* The exact decimal expansion of a double, digit by digit from the most significant, so that
   printf can round it correctly (half to even on the exact binary value, as the host C library
   does).

   A finite double is m * 2^e with an integer m < 2^53. Its integer part is turned into decimal
   digits at once; its fraction n / 2^K is multiplied by 10^4 to produce four digits at a time.
   Both are big numbers of 16-bit limbs held in 32-bit words, so every product fits in 32 bits
   (the platform's multiply yields only the low word). Fractions that end early cost little: the
   limbs outside [low, high) are known to be zero and are never touched. */
#ifndef __CORVIDA_DECIMAL_DIGITS_H
#define __CORVIDA_DECIMAL_DIGITS_H
#include <corvida/double_bits.h>

/* 1074 fraction bits rounded up to whole limbs, plus the limbs of a 53-bit mantissa. */
#define __CORVIDA_LIMBS 74
/* A double's integer part has at most 309 digits. */
#define __CORVIDA_INTEGER_DIGITS 312

typedef struct {
    unsigned int limb[__CORVIDA_LIMBS]; /* fraction limbs [0, fraction_limbs), least first */
    int fraction_limbs;
    int low, high;                          /* fraction limbs outside [low, high) are zero */
    char integer[__CORVIDA_INTEGER_DIGITS]; /* the integer part, most significant digit first */
    int integer_digits;                     /* 0 when the integer part is zero */
    int next_integer;                       /* integer digits already handed out */
    int integer_end;                        /* one past the last nonzero integer digit */
    unsigned int group;                     /* fraction digits not yet handed out, as a number */
    int group_digits;                       /* how many digits `group` still holds */
} __corvida_digit_source;

/* Writes the decimal digits of the integer in limbs [from, to) into src->integer. The limbs are
   used up. */
static void __corvida_integer_digits(__corvida_digit_source* src, int from, int to) {
    char reversed[__CORVIDA_INTEGER_DIGITS];
    int n = 0;
    while (to > from && src->limb[to - 1] == 0)
        to--;
    if (to - from <= 2) {
        unsigned int v = to > from ? src->limb[from] : 0;
        if (to - from == 2) v |= src->limb[from + 1] << 16;
        while (v) {
            reversed[n++] = (char)('0' + v % 10);
            v /= 10;
        }
    } else {
        /* Divide by 10^4 from the top down; each remainder is the next four digits. */
        while (to > from) {
            unsigned int rest = 0;
            int i;
            for (i = to - 1; i >= from; i--) {
                unsigned int current = (rest << 16) | src->limb[i];
                unsigned int quotient = current / 10000;
                src->limb[i] = quotient;
                rest = current - quotient * 10000;
            }
            while (to > from && src->limb[to - 1] == 0)
                to--;
            for (i = 0; i < 4 && (to > from || rest); i++) {
                reversed[n++] = (char)('0' + rest % 10);
                rest /= 10;
            }
        }
    }
    src->integer_digits = n;
    src->next_integer = 0;
    src->integer_end = 0;
    for (int i = 0; i < n; i++) {
        src->integer[i] = reversed[n - 1 - i];
        if (src->integer[i] != '0') src->integer_end = i + 1;
    }
}

/* Prepares the digits of |x| for a finite x. */
static void __corvida_digits_start(__corvida_digit_source* src, double x) {
    unsigned int high = __corvida_high_word(x);
    unsigned int low = __corvida_low_word(x);
    int biased = (int)((high & __CORVIDA_EXPONENT_MASK) >> 20);
    int e = biased ? biased - 1075 : -1074;
    unsigned int m[4];
    int shift, total, i;

    m[0] = low & 0xffff;
    m[1] = low >> 16;
    m[2] = high & 0xffff;
    m[3] = ((high >> 16) & 0xf) | (biased ? 0x10 : 0);

    /* Place m so that the binary point falls on a limb boundary: the fraction fills whole limbs
       below it, the integer part the limbs above. */
    if (e >= 0) {
        shift = e;
        src->fraction_limbs = 0;
    } else {
        shift = (16 - (-e) % 16) % 16;
        src->fraction_limbs = (-e + shift) / 16;
    }
    total = (53 + shift) / 16 + 2;
    if (total < src->fraction_limbs) total = src->fraction_limbs;
    for (i = 0; i < total; i++)
        src->limb[i] = 0;
    for (i = 0; i < 4; i++) {
        int bit = 16 * i + shift;
        unsigned int v = m[i] << (bit % 16);
        src->limb[bit / 16] |= v & 0xffff;
        src->limb[bit / 16 + 1] |= v >> 16;
    }

    src->low = 0;
    src->high = src->fraction_limbs;
    while (src->high > 0 && src->limb[src->high - 1] == 0)
        src->high--;
    while (src->low < src->high && src->limb[src->low] == 0)
        src->low++;
    src->group = 0;
    src->group_digits = 0;
    __corvida_integer_digits(src, src->fraction_limbs, total);
}

/* Multiplies the fraction by 10^4; the four digits that move above the point become the group. */
static void __corvida_next_group(__corvida_digit_source* src) {
    unsigned int carry = 0;
    int i;
    for (i = src->low; i < src->high; i++) {
        unsigned int t = src->limb[i] * 10000 + carry;
        src->limb[i] = t & 0xffff;
        carry = t >> 16;
    }
    if (src->high < src->fraction_limbs) {
        if (carry) src->limb[src->high++] = carry;
        carry = 0;
    }
    while (src->low < src->high && src->limb[src->low] == 0)
        src->low++;
    src->group = carry;
    src->group_digits = 4;
}

static const unsigned int __corvida_digit_scale[4] = {1, 10, 100, 1000};

/* The next digit of the expansion without taking it; zero once the expansion has ended. */
static int __corvida_peek_digit(__corvida_digit_source* src) {
    if (src->next_integer < src->integer_digits) return src->integer[src->next_integer] - '0';
    if (src->group_digits == 0) {
        if (src->low >= src->high) return 0;
        __corvida_next_group(src);
    }
    return (int)(src->group / __corvida_digit_scale[src->group_digits - 1]);
}

/* Takes the next digit of the expansion. */
static int __corvida_next_digit(__corvida_digit_source* src) {
    int d = __corvida_peek_digit(src);
    if (src->next_integer < src->integer_digits) {
        src->next_integer++;
    } else if (src->group_digits > 0) {
        src->group_digits--;
        src->group -= (unsigned int)d * __corvida_digit_scale[src->group_digits];
    }
    return d;
}

/* Whether digits not yet handed out are all zero. */
static int __corvida_digits_ended(const __corvida_digit_source* src) {
    return src->next_integer >= src->integer_end && src->group == 0 && src->low >= src->high;
}

/* The digits printf shows: value = 0.d1 d2 ... d(count) * 10^point, rounded half to even at the
   last digit kept. Digits beyond `count` are zeros. */
#define __CORVIDA_MAX_DIGITS 800

typedef struct {
    char digit[__CORVIDA_MAX_DIGITS + 2];
    int count;
    int point;
} __corvida_decimal;

/* Rounds up the kept digits by one unit in the last place; all nines become 1 followed by
   zeros and the point moves. `grow` keeps the extra digit (fixed notation) instead of dropping
   the last one (scientific notation, a fixed count of digits). */
static void __corvida_round_up(__corvida_decimal* out, int grow) {
    int i = out->count - 1;
    while (i >= 0 && out->digit[i] == '9')
        out->digit[i--] = '0';
    if (i >= 0) {
        out->digit[i]++;
        return;
    }
    for (i = out->count; i > 0; i--)
        out->digit[i] = out->digit[i - 1];
    out->digit[0] = '1';
    out->point++;
    if (grow || out->count == 0) out->count++;
}

/* Takes `wanted` more digits into out, then rounds on the rest of the expansion. */
static void __corvida_take_and_round(__corvida_digit_source* src, __corvida_decimal* out,
                                     int wanted, int grow) {
    int next;
    while (wanted > 0 && out->count < __CORVIDA_MAX_DIGITS && !__corvida_digits_ended(src)) {
        out->digit[out->count++] = (char)('0' + __corvida_next_digit(src));
        wanted--;
    }
    if (__corvida_digits_ended(src)) return; /* exact: the rest is zeros */
    next = __corvida_next_digit(src);
    if (next > 5 || (next == 5 && (!__corvida_digits_ended(src) ||
                                   (out->count > 0 && (out->digit[out->count - 1] & 1)))))
        __corvida_round_up(out, grow);
}

/* |x| for fixed notation with `precision` digits after the point. */
static void __corvida_fixed_digits(double x, int precision, __corvida_decimal* out) {
    __corvida_digit_source src;
    int wanted;
    __corvida_digits_start(&src, x);
    out->count = 0;
    out->point = src.integer_digits;
    wanted = out->point + precision;
    if (src.integer_digits == 0) {
        /* Leading zeros after the point are not kept, down to the rounding position. */
        while (wanted > 0 && !__corvida_digits_ended(&src) && __corvida_peek_digit(&src) == 0) {
            __corvida_next_digit(&src);
            out->point--;
            wanted--;
        }
    }
    __corvida_take_and_round(&src, out, wanted, 1);
}

/* |x| for scientific notation with `significant` digits (at least 1). Zero has point 1. */
static void __corvida_scientific_digits(double x, int significant, __corvida_decimal* out) {
    __corvida_digit_source src;
    __corvida_digits_start(&src, x);
    out->count = 0;
    out->point = src.integer_digits;
    if (x == 0.0) {
        out->point = 1;
        return;
    }
    while (__corvida_peek_digit(&src) == 0) {
        __corvida_next_digit(&src);
        out->point--;
    }
    __corvida_take_and_round(&src, out, significant, 0);
}

#endif

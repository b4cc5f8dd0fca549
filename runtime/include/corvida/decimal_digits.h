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
    unsigned int* limb = src->limb;
    char* digit = src->integer;
    int n = 0;
    while (to > from && limb[to - 1] == 0)
        to--;
    if (to - from <= 2) {
        /* Below 2^32: plain division by ten. */
        unsigned int v = to > from ? limb[from] : 0;
        if (to - from == 2) v |= limb[from + 1] << 16;
        while (v) {
            unsigned int q = v / 10;
            reversed[n++] = (char)('0' + (v - q * 10));
            v = q;
        }
    } else {
        /* Divide by 10^4 from the top down; each remainder is the next four digits. */
        while (to > from) {
            unsigned int rest = 0;
            unsigned int* p = limb + to;
            int i;
            while (p > limb + from) {
                unsigned int current = (rest << 16) | *--p;
                unsigned int quotient = current / 10000;
                *p = quotient;
                rest = current - quotient * 10000;
            }
            while (to > from && limb[to - 1] == 0)
                to--;
            for (i = 0; i < 4 && (to > from || rest); i++) {
                unsigned int q = rest / 10;
                reversed[n++] = (char)('0' + (rest - q * 10));
                rest = q;
            }
        }
    }
    src->integer_digits = n;
    src->next_integer = 0;
    src->integer_end = 0;
    while (n > 0) {
        char c = reversed[--n];
        *digit++ = c;
        if (c != '0') src->integer_end = (int)(digit - src->integer);
    }
}

/* Prepares the digits of |x| for a finite x. */
static void __corvida_digits_start(__corvida_digit_source* src, double x) {
    unsigned int high = __corvida_high_word(x);
    unsigned int low = __corvida_low_word(x);
    unsigned int biased = (high >> 20) & 0x7ff;
    unsigned int* limb = src->limb;
    unsigned int* p;
    unsigned int v, carry, bit;
    int e, shift, fraction_limbs, total, top, bottom;

    src->group = 0;
    src->group_digits = 0;
    if (biased == 0 && (high & __CORVIDA_HIGH_MANTISSA) == 0 && low == 0) {
        /* Zero: no digits at all. */
        src->fraction_limbs = src->low = src->high = 0;
        src->integer_digits = src->next_integer = src->integer_end = 0;
        return;
    }
    e = biased ? (int)biased - 1075 : -1074;

    /* Place the mantissa m so that the binary point falls on a limb boundary: the fraction
       fills whole limbs below it, the integer part the limbs above. */
    if (e >= 0) {
        shift = e;
        fraction_limbs = 0;
    } else {
        shift = (-e) & 15 ? 16 - ((-e) & 15) : 0;
        fraction_limbs = (-e + shift) >> 4;
    }
    total = (shift >> 4) + 6;
    if (total < fraction_limbs) total = fraction_limbs;
    for (p = limb + total; p > limb;)
        *--p = 0;
    p = limb + (shift >> 4);
    bit = (unsigned int)shift & 15;
    v = (low & 0xffff) << bit;
    p[0] = v & 0xffff;
    carry = v >> 16;
    v = ((low >> 16) << bit) + carry;
    p[1] = v & 0xffff;
    carry = v >> 16;
    v = ((high & 0xffff) << bit) + carry;
    p[2] = v & 0xffff;
    carry = v >> 16;
    v = ((((high >> 16) & 0xf) | (biased ? 0x10 : 0)) << bit) + carry;
    p[3] = v & 0xffff;
    p[4] = v >> 16;

    top = fraction_limbs;
    while (top > 0 && limb[top - 1] == 0)
        top--;
    bottom = 0;
    while (bottom < top && limb[bottom] == 0)
        bottom++;
    src->fraction_limbs = fraction_limbs;
    src->low = bottom;
    src->high = top;
    __corvida_integer_digits(src, fraction_limbs, total);
}

/* Multiplies the fraction by 10^4; the four digits that move above the point become the group. */
static void __corvida_next_group(__corvida_digit_source* src) {
    unsigned int* limb = src->limb;
    unsigned int* p = limb + src->low;
    unsigned int* end = limb + src->high;
    unsigned int carry = 0;
    for (; p < end; p++) {
        unsigned int t = *p * 10000 + carry;
        *p = t & 0xffff;
        carry = t >> 16;
    }
    if (src->high < src->fraction_limbs) {
        if (carry) limb[src->high++] = carry;
        carry = 0;
    }
    p = limb + src->low;
    end = limb + src->high;
    while (p < end && *p == 0)
        p++;
    src->low = (int)(p - limb);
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
    /* The digits are copied in one loop without calls: this is where printf spends its time.
       Zeros after the end of the expansion may be stored; they change nothing. */
    char* digit = out->digit + out->count;
    int next;
    if (wanted > __CORVIDA_MAX_DIGITS - out->count) wanted = __CORVIDA_MAX_DIGITS - out->count;
    while (wanted > 0 && src->next_integer < src->integer_digits) {
        *digit++ = src->integer[src->next_integer++];
        wanted--;
    }
    while (wanted > 0) {
        unsigned int group;
        if (src->group_digits == 0) {
            if (src->low >= src->high) break;
            __corvida_next_group(src);
        }
        group = src->group;
        if (src->group_digits == 4 && wanted >= 4) {
            unsigned int high = group / 100, low = group - high * 100;
            unsigned int d0 = high / 10, d2 = low / 10;
            digit[0] = (char)('0' + d0);
            digit[1] = (char)('0' + (high - d0 * 10));
            digit[2] = (char)('0' + d2);
            digit[3] = (char)('0' + (low - d2 * 10));
            digit += 4;
            wanted -= 4;
            src->group = 0;
            src->group_digits = 0;
        } else {
            unsigned int scale = __corvida_digit_scale[--src->group_digits];
            unsigned int d = group / scale;
            *digit++ = (char)('0' + d);
            src->group = group - d * scale;
            wanted--;
        }
    }
    out->count = (int)(digit - out->digit);
    if (__corvida_digits_ended(src)) return; /* exact: the rest is zeros */
    next = __corvida_next_digit(src);
    if (next > 5 || (next == 5 && (!__corvida_digits_ended(src) ||
                                   (out->count > 0 && (out->digit[out->count - 1] & 1)))))
        __corvida_round_up(out, grow);
}

/* Skips up to `limit` zeros at the start of the fraction (the integer part being zero) and
   says how many; a group of four zeros goes at once. */
static int __corvida_skip_zeros(__corvida_digit_source* src, int limit) {
    int skipped = 0;
    while (skipped < limit) {
        if (src->group_digits == 0) {
            if (src->low >= src->high) break;
            __corvida_next_group(src);
        }
        if (src->group == 0 && src->group_digits <= limit - skipped) {
            skipped += src->group_digits;
            src->group_digits = 0;
            continue;
        }
        if (src->group >= __corvida_digit_scale[src->group_digits - 1]) break;
        src->group_digits--;
        skipped++;
    }
    return skipped;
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
        int skipped = __corvida_skip_zeros(&src, wanted > 0 ? wanted : 0);
        out->point -= skipped;
        wanted -= skipped;
    }
    __corvida_take_and_round(&src, out, wanted, 1);
}

/* |x| for scientific notation with `significant` digits (at least 1). Zero has point 1. */
static void __corvida_scientific_digits(double x, int significant, __corvida_decimal* out) {
    __corvida_digit_source src;
    out->count = 0;
    if (x == 0.0) {
        out->point = 1;
        return;
    }
    __corvida_digits_start(&src, x);
    out->point = src.integer_digits;
    if (src.integer_digits == 0) out->point -= __corvida_skip_zeros(&src, 1 << 30);
    __corvida_take_and_round(&src, out, significant, 0);
}

#endif

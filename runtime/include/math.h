#ifndef __CORVIDA_MATH_H
#define __CORVIDA_MATH_H
#include <corvida.h>
#include <corvida/double_bits.h>
#include <corvida/double_double.h>

/* Infinity by overflow, which every compiler folds the same way. NaN must be a constant
   expression too: 0/0 gives the host's default NaN, which has the sign bit set on the x86 hosts
   the compiler and the simulator run on, so its negation is the positive quiet NaN that C
   libraries print as "nan" (the host build uses the host compiler's own constant). */
#define HUGE_VAL (1e300 * 1e300)
#define HUGE_VALF ((float)HUGE_VAL)
#define INFINITY ((float)HUGE_VAL)
#ifdef __CORVIDA_HOST__
#define NAN (__builtin_nanf(""))
#else
#define NAN (-(0.0f / 0.0f))
#endif

#define M_E 2.7182818284590452354
#define M_LOG2E 1.4426950408889634074
#define M_LOG10E 0.43429448190325182765
#define M_LN2 0.69314718055994530942
#define M_LN10 2.30258509299404568402
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_PI_4 0.78539816339744830962
#define M_1_PI 0.31830988618379067154
#define M_2_PI 0.63661977236758134308
#define M_SQRT2 1.41421356237309504880
#define M_SQRT1_2 0.70710678118654752440

#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4

/* For float and double arguments alike (a float widens to a double exactly). */
#define isnan(x) ((x) != (x))
#define isinf(x) (__corvida_classify((double)(x)) == FP_INFINITE)
#define isfinite(x) (__corvida_classify((double)(x)) >= FP_ZERO)
#define isnormal(x) (__corvida_classify((double)(x)) == FP_NORMAL)
#define fpclassify(x) __corvida_classify((double)(x))
#define signbit(x) ((int)(__corvida_high_word((double)(x)) >> 31))

static int __corvida_classify(double x) {
    unsigned int high = __corvida_high_word(x);
    unsigned int exponent = high & __CORVIDA_EXPONENT_MASK;
    int mantissa = (high & __CORVIDA_HIGH_MANTISSA) || __corvida_low_word(x);
    if (exponent == __CORVIDA_EXPONENT_MASK) return mantissa ? FP_NAN : FP_INFINITE;
    if (exponent == 0) return mantissa ? FP_SUBNORMAL : FP_ZERO;
    return FP_NORMAL;
}

static double fabs(double x) {
    return __corvida_from_words(__corvida_high_word(x) & ~__CORVIDA_SIGN_BIT,
                                __corvida_low_word(x));
}

static double copysign(double x, double y) {
    return __corvida_from_words((__corvida_high_word(x) & ~__CORVIDA_SIGN_BIT) |
                                    (__corvida_high_word(y) & __CORVIDA_SIGN_BIT),
                                __corvida_low_word(x));
}

/* x without its fraction, by clearing the fraction's bits (keeps the sign of zero). */
static double trunc(double x) {
    unsigned int high = __corvida_high_word(x);
    unsigned int low = __corvida_low_word(x);
    int exponent = (int)((high & __CORVIDA_EXPONENT_MASK) >> 20) - 1023;
    if (exponent >= 52) return x; /* an integer already, infinity or NaN */
    if (exponent < 0) return __corvida_from_words(high & __CORVIDA_SIGN_BIT, 0);
    if (exponent >= 20) {
        low &= ~(0xffffffffU >> (exponent - 20));
    } else {
        high &= ~(__CORVIDA_HIGH_MANTISSA >> exponent);
        low = 0;
    }
    return __corvida_from_words(high, low);
}

static double floor(double x) {
    double t = trunc(x);
    return t > x ? t - 1.0 : t;
}

static double ceil(double x) {
    double t = trunc(x);
    return t < x ? t + 1.0 : t;
}

/* Halfway cases away from zero. */
static double round(double x) {
    double t = trunc(x);
    double rest = x - t; /* exact */
    if (rest >= 0.5) return t + 1.0;
    if (rest <= -0.5) return t - 1.0;
    return t;
}

static double ldexp(double x, int n) {
    return __corvida_scale(x, n);
}

static double frexp(double x, int* e) {
    double f;
    if (x == 0.0 || x - x != 0.0) {
        *e = 0;
        return x;
    }
    f = __corvida_split_exponent(x, e);
    (*e)++;
    return f * 0.5;
}

static double modf(double x, double* whole) {
    *whole = trunc(x);
    if (x - x != 0.0 && x == x) return copysign(0.0, x); /* infinity */
    return copysign(x - *whole, x);
}

/* The exact remainder x - n * y with n = trunc(x / y): the multiple of |y| just below the
   remainder, scaled to its exponent, is subtracted (exactly, as they are within a factor of
   two) until the remainder is smaller than |y|. */
static double fmod(double x, double y) {
    double r, ay;
    int ey;
    if (y == 0.0 || x - x != 0.0 || y != y) return (x * y) / (x * y);
    if (y - y != 0.0) return x; /* infinite y */
    ay = fabs(y);
    r = fabs(x);
    if (r < ay) return x;
    __corvida_split_exponent(ay, &ey);
    while (r >= ay) {
        int er;
        double t;
        __corvida_split_exponent(r, &er);
        t = __corvida_scale(ay, er - ey);
        if (t > r) t *= 0.5;
        r -= t;
    }
    return copysign(r, x);
}

/* Correctly rounded: Newton's iteration gets within an ulp u of sqrt(f), f in [1, 4); then y
   is checked against the midpoints y +- u/2 exactly. f - y (y +- u) is a multiple of u^2, so
   f > (y + u/2)^2 exactly when f - y (y + u) > 0, and f < (y - u/2)^2 exactly when
   f - y (y - u) <= 0; Dekker's product gives y (y +- u) as P + E, and f - P is exact because
   P is within a factor of two of f. */
static double sqrt(double x) {
    const double u = 2.220446049250313e-16; /* 2^-52 */
    double f, y, up, down;
    __corvida_dd p;
    int e, i;
    if (x == 0.0 || x != x || x - x != 0.0) return x < 0.0 ? (x - x) / (x - x) : x;
    if (x < 0.0) return (x - x) / (x - x);
    f = __corvida_split_exponent(x, &e);
    if (e & 1) {
        f *= 2.0;
        e--;
    }
    y = 0.59 + 0.42 * f;
    for (i = 0; i < 5; i++)
        y = 0.5 * (y + f / y);
    for (i = 0; i < 3; i++) {
        up = y + u;
        p = __corvida_two_product(y, up);
        if (f - p.hi > p.lo && up < 2.0) {
            y = up;
            continue;
        }
        down = y - u;
        p = __corvida_two_product(y, down);
        if (f - p.hi <= p.lo && down >= 1.0) {
            y = down;
            continue;
        }
        break;
    }
    return __corvida_scale(y, e / 2);
}

/* ln 2 split so that k * LN2_HI is exact for |k| < 2^11. */
#define __CORVIDA_LN2_HI 0.6931471805598903
#define __CORVIDA_LN2_LO 5.497923018708371e-14
#define __CORVIDA_INV_LN2 1.4426950408889634

/* e^r for |r| <= ln2 / 2 (and a little beyond), by its Taylor series. */
static double __corvida_exp_reduced(double r) {
    double p = 1.6059043836821613e-10; /* 1/13! */
    p = 2.08767569878681e-09 + r * p;
    p = 2.505210838544172e-08 + r * p;
    p = 2.755731922398589e-07 + r * p;
    p = 2.7557319223985893e-06 + r * p;
    p = 2.48015873015873e-05 + r * p;
    p = 0.0001984126984126984 + r * p;
    p = 0.001388888888888889 + r * p;
    p = 0.008333333333333333 + r * p;
    p = 0.041666666666666664 + r * p;
    p = 0.16666666666666666 + r * p;
    p = 0.5 + r * p;
    p = 1.0 + r * p;
    return 1.0 + r * p;
}

/* e^(hi + lo) for a small correction lo: hi = k ln2 + r, e^r * 2^k. */
static double __corvida_exp_split(double hi, double lo) {
    int k;
    double r;
    if (hi != hi) return hi;
    if (hi > 709.8) return HUGE_VAL;
    if (hi < -745.2) return 0.0;
    k = (int)(hi * __CORVIDA_INV_LN2 + (hi < 0.0 ? -0.5 : 0.5));
    r = (hi - k * __CORVIDA_LN2_HI) + (lo - k * __CORVIDA_LN2_LO);
    return __corvida_scale(__corvida_exp_reduced(r), k);
}

static double exp(double x) {
    return __corvida_exp_split(x, 0.0);
}

/* x = f * 2^k with f in [sqrt(1/2), sqrt(2)); returns t = f - 1 (exact) and sets *k. */
static double __corvida_log_reduce(double x, int* k) {
    double f = __corvida_split_exponent(x, k);
    if (f > 1.4142135623730951) {
        f *= 0.5;
        (*k)++;
    }
    return f - 1.0;
}

/* log(1 + t) = 2 atanh(s) = 2s + s R(s^2) with s = t / (2 + t), R(z) = 2z/3 + 2z^2/5 + ...
   The series after its first term, (R(z) - 2z/3) / z^2; |s| < 0.172, so eleven terms suffice. */
static double __corvida_log_series(double z) {
    double r = 0.08;
    r = 0.08695652173913043 + z * r;
    r = 0.09523809523809523 + z * r;
    r = 0.10526315789473684 + z * r;
    r = 0.11764705882352941 + z * r;
    r = 0.13333333333333333 + z * r;
    r = 0.15384615384615385 + z * r;
    r = 0.18181818181818182 + z * r;
    r = 0.2222222222222222 + z * r;
    r = 0.2857142857142857 + z * r;
    return 0.4 + z * r;
}

/* R(s^2). */
static double __corvida_log_tail(double s) {
    double z = s * s;
    return z * (0.6666666666666666 + z * __corvida_log_series(z));
}

static double log(double x) {
    int k;
    double t, s, half_square, tail;
    if (x != x || x == HUGE_VAL) return x;
    if (x == 0.0) return -HUGE_VAL;
    if (x < 0.0) return (x - x) / (x - x);
    t = __corvida_log_reduce(x, &k);
    s = t / (2.0 + t);
    half_square = 0.5 * t * t;
    tail = __corvida_log_tail(s);
    /* log(1 + t) = t - (t^2/2 - s (t^2/2 + R)), the large term exact. */
    return k * __CORVIDA_LN2_HI -
           ((half_square - (s * (half_square + tail) + k * __CORVIDA_LN2_LO)) - t);
}

static double log10(double x) {
    int k;
    double t, s, half_square, tail, log_f;
    if (x != x || x == HUGE_VAL) return x;
    if (x == 0.0) return -HUGE_VAL;
    if (x < 0.0) return (x - x) / (x - x);
    t = __corvida_log_reduce(x, &k);
    s = t / (2.0 + t);
    half_square = 0.5 * t * t;
    tail = __corvida_log_tail(s);
    log_f = t - (half_square - s * (half_square + tail));
    /* k log10(2) split so that its large part is exact. */
    return k * 0.30102999566395283 + (k * 2.8363394551044964e-14 + log_f * 0.4342944819032518);
}

/* log(x) for a finite x > 0 as hi + lo, about 2^-66 relative: pow multiplies it by up to 700
   without losing the last bits. 2s and the series' first term 2s^3/3 are carried in
   double-double; the rest is small enough for plain doubles. */
static __corvida_dd __corvida_log_dd(double x) {
    int k;
    double t = __corvida_log_reduce(x, &k);
    double u = 2.0 + t;
    double u_lo = t - (u - 2.0);
    double s = t / u;
    __corvida_dd p = __corvida_two_product(s, u);
    double s_lo = (((t - p.hi) - p.lo) - s * u_lo) / u;
    __corvida_dd square = __corvida_two_product(s, s);
    __corvida_dd cube = __corvida_two_product(square.hi, s);
    __corvida_dd first, log_f, r;
    double rest = s * square.hi * square.hi * __corvida_log_series(square.hi);
    cube.lo += square.lo * s;
    first = __corvida_two_product(cube.hi, 0.6666666666666666);
    first.lo += cube.lo * 0.6666666666666666 + cube.hi * 3.700743415417188e-17;
    log_f = __corvida_fast_two_sum(2.0 * s, first.hi);
    /* The first term's change with s_lo, 2 s^2 s_lo, still counts here. */
    log_f.lo += first.lo + 2.0 * s_lo * (1.0 + square.hi) + rest;
    if (k == 0) return __corvida_fast_two_sum(log_f.hi, log_f.lo);
    r = __corvida_fast_two_sum(k * __CORVIDA_LN2_HI, log_f.hi);
    r.lo += log_f.lo + k * __CORVIDA_LN2_LO;
    return __corvida_fast_two_sum(r.hi, r.lo);
}

/* x^n for a finite x > 0 and an integer n, |n| < 2^31, by squaring in double-double on the
   mantissa (kept in [1, 2) so nothing overflows) with the exponent counted apart. */
static double __corvida_pow_integer(double x, long n_signed) {
    unsigned long n = n_signed < 0 ? 0UL - (unsigned long)n_signed : (unsigned long)n_signed;
    int e, scale = 0, base_scale, shift;
    __corvida_dd base, result;
    base.hi = __corvida_split_exponent(x, &base_scale);
    base.lo = 0.0;
    result.hi = 1.0;
    result.lo = 0.0;
    for (; n; n >>= 1) {
        if (n & 1) {
            result = __corvida_dd_mul(result, base);
            scale += base_scale;
            result.hi = __corvida_split_exponent(result.hi, &shift);
            result.lo = __corvida_scale(result.lo, -shift);
            scale += shift;
        }
        if (n > 1) {
            base = __corvida_dd_mul(base, base);
            base_scale *= 2;
            base.hi = __corvida_split_exponent(base.hi, &shift);
            base.lo = __corvida_scale(base.lo, -shift);
            base_scale += shift;
            if (base_scale > 4000 || base_scale < -4000) break; /* the result is out of range */
        }
    }
    if (n > 1)
        return n_signed < 0 ? (base_scale > 0 ? 0.0 : HUGE_VAL) : (base_scale > 0 ? HUGE_VAL : 0.0);
    if (n_signed < 0) {
        /* 1 / (hi + lo) with one correction step. */
        double q = 1.0 / result.hi;
        __corvida_dd p = __corvida_two_product(q, result.hi);
        double q_lo = (((1.0 - p.hi) - p.lo) - q * result.lo) / result.hi;
        e = -scale;
        if (e > 2100) return HUGE_VAL;
        if (e < -2100) return 0.0;
        return __corvida_scale(q + q_lo, e);
    }
    e = scale;
    if (e > 2100) return HUGE_VAL;
    if (e < -2100) return 0.0;
    return __corvida_scale(result.hi + result.lo, e);
}

/* 0 for a non-integer, 1 for an odd integer, 2 for an even one. */
static int __corvida_integer_kind(double y) {
    if (trunc(y) != y) return 0;
    if (fabs(y) >= 9007199254740992.0) return 2;
    return trunc(y * 0.5) != y * 0.5 ? 1 : 2;
}

static double pow(double x, double y) {
    int kind;
    double ax;
    __corvida_dd l, z;
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    kind = __corvida_integer_kind(y);
    ax = fabs(x);
    if (y - y != 0.0) { /* y infinite */
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0.0) ? HUGE_VAL : 0.0;
    }
    if (x == 0.0 || ax - ax != 0.0) { /* zero or infinite x: only the sign needs care */
        double magnitude = (x == 0.0) == (y < 0.0) ? HUGE_VAL : 0.0;
        return kind == 1 && signbit(x) ? -magnitude : magnitude;
    }
    if (x < 0.0 && kind == 0) return (x - x) / (x - x);
    /* One correctly rounded operation for the commonest exponents. */
    if (y == 2.0) return x * x;
    if (y == 1.0) return x;
    if (y == -1.0) return 1.0 / x;
    if (kind && fabs(y) < 2147483648.0) {
        double r = __corvida_pow_integer(ax, (long)y);
        return x < 0.0 && kind == 1 ? -r : r;
    }
    /* e^(y log|x|) with the product carried to about 2^-65. */
    l = __corvida_log_dd(ax);
    z = __corvida_two_product(y, l.hi);
    z.lo += y * l.lo;
    z = __corvida_fast_two_sum(z.hi, z.lo);
    ax = __corvida_exp_split(z.hi, z.lo);
    return x < 0.0 && kind == 1 ? -ax : ax;
}

/* pi/2 in three parts whose products with k < 2^20 are exact. */
#define __CORVIDA_PIO2_1 1.5707963267341256
#define __CORVIDA_PIO2_2 6.077100506303966e-11
#define __CORVIDA_PIO2_3 2.0222662487959506e-21

/* x = k pi/2 + r with |r| <= pi/4 (about); returns r and the quadrant k mod 4. */
static double __corvida_reduce_pio2(double x, int* quadrant) {
    double k = trunc(x * 0.6366197723675814 + (x < 0.0 ? -0.5 : 0.5));
    *quadrant = (int)(k - 4.0 * trunc(k * 0.25)) & 3;
    if (k == 0.0) return x;
    return ((x - k * __CORVIDA_PIO2_1) - k * __CORVIDA_PIO2_2) - k * __CORVIDA_PIO2_3;
}

/* sin and cos for |r| <= pi/4 by their Taylor series. */
static double __corvida_sin_reduced(double r) {
    double z = r * r;
    if (r == 0.0) return r;           /* keeps the sign of zero */
    double p = -8.22063524662433e-18; /* -1/19! */
    p = 2.8114572543455206e-15 + z * p;
    p = -7.647163731819816e-13 + z * p;
    p = 1.6059043836821613e-10 + z * p;
    p = -2.505210838544172e-08 + z * p;
    p = 2.7557319223985893e-06 + z * p;
    p = -0.0001984126984126984 + z * p;
    p = 0.008333333333333333 + z * p;
    p = -0.16666666666666666 + z * p;
    return r + r * z * p;
}

static double __corvida_cos_reduced(double r) {
    double z = r * r;
    double p = 4.110317623312165e-19; /* 1/20! */
    p = -1.5619206968586225e-16 + z * p;
    p = 4.779477332387385e-14 + z * p;
    p = -1.1470745597729725e-11 + z * p;
    p = 2.08767569878681e-09 + z * p;
    p = -2.755731922398589e-07 + z * p;
    p = 2.48015873015873e-05 + z * p;
    p = -0.001388888888888889 + z * p;
    p = 0.041666666666666664 + z * p;
    return 1.0 - (0.5 * z - z * z * p);
}

static double sin(double x) {
    int quadrant;
    double r;
    if (x - x != 0.0) return (x - x) / (x - x);
    r = __corvida_reduce_pio2(x, &quadrant);
    switch (quadrant) {
    case 0: return __corvida_sin_reduced(r);
    case 1: return __corvida_cos_reduced(r);
    case 2: return -__corvida_sin_reduced(r);
    default: return -__corvida_cos_reduced(r);
    }
}

static double cos(double x) {
    int quadrant;
    double r;
    if (x - x != 0.0) return (x - x) / (x - x);
    r = __corvida_reduce_pio2(x, &quadrant);
    switch (quadrant) {
    case 0: return __corvida_cos_reduced(r);
    case 1: return -__corvida_sin_reduced(r);
    case 2: return -__corvida_cos_reduced(r);
    default: return __corvida_sin_reduced(r);
    }
}

static double tan(double x) {
    int quadrant;
    double r;
    if (x - x != 0.0) return (x - x) / (x - x);
    r = __corvida_reduce_pio2(x, &quadrant);
    if (quadrant & 1) return -__corvida_cos_reduced(r) / __corvida_sin_reduced(r);
    return __corvida_sin_reduced(r) / __corvida_cos_reduced(r);
}

/* atan(t) - t for |t| <= 7/16, by its series (24 terms reach 2^-60 there). */
static double __corvida_atan_tail(double t) {
    /* (-1)^k / (2k + 1) for k = 1 .. 24 */
    static const double coefficient[24] = {-0.3333333333333333,   0.2,
                                           -0.14285714285714285,  0.1111111111111111,
                                           -0.09090909090909091,  0.07692307692307693,
                                           -0.06666666666666667,  0.058823529411764705,
                                           -0.05263157894736842,  0.047619047619047616,
                                           -0.043478260869565216, 0.04,
                                           -0.037037037037037035, 0.034482758620689655,
                                           -0.03225806451612903,  0.030303030303030304,
                                           -0.02857142857142857,  0.02702702702702703,
                                           -0.02564102564102564,  0.024390243902439025,
                                           -0.023255813953488372, 0.022222222222222223,
                                           -0.02127659574468085,  0.02040816326530612};
    double z = t * t;
    double p = 0.0;
    int k;
    for (k = 23; k >= 0; k--)
        p = coefficient[k] + z * p;
    return t * z * p;
}

static double atan(double x) {
    static const double hi[4] = {0.4636476090008061, 0.7853981633974483, 0.982793723247329,
                                 1.5707963267948966};
    static const double lo[4] = {2.2698777452961687e-17, 3.061616997868383e-17,
                                 1.3903311031230998e-17, 6.123233995736766e-17};
    double a = fabs(x), t, r;
    int id;
    if (x != x) return x;
    if (a >= 7.4e19) return x > 0.0 ? hi[3] + lo[3] : -hi[3] - lo[3];
    if (a < 0.4375) return x == 0.0 ? x : x + __corvida_atan_tail(x);
    /* atan(a) = atan(c) + atan(t) with t = (a - c) / (1 + a c). */
    if (a < 0.6875) {
        id = 0;
        t = (2.0 * a - 1.0) / (2.0 + a);
    } else if (a < 1.1875) {
        id = 1;
        t = (a - 1.0) / (a + 1.0);
    } else if (a < 2.4375) {
        id = 2;
        t = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        t = -1.0 / a;
    }
    r = hi[id] - ((-__corvida_atan_tail(t) - lo[id]) - t);
    return x < 0.0 ? -r : r;
}

static double atan2(double y, double x) {
    double pi = 3.141592653589793, pi_lo = 1.2246467991473532e-16, z;
    int ey, ex;
    if (x != x || y != y) return x + y;
    if (x == 1.0) return atan(y);
    if (y == 0.0) return signbit(x) ? copysign(pi, y) : y;
    if (x == 0.0) return copysign(pi / 2, y);
    if (x - x != 0.0) {
        if (y - y != 0.0) return copysign(x > 0.0 ? pi / 4 : 3 * pi / 4, y);
        return x > 0.0 ? copysign(0.0, y) : copysign(pi, y);
    }
    if (y - y != 0.0) return copysign(pi / 2, y);
    __corvida_split_exponent(y, &ey);
    __corvida_split_exponent(x, &ex);
    if (ey - ex > 60)
        z = pi / 2 + 0.5 * pi_lo;
    else if (x < 0.0 && ey - ex < -60)
        z = 0.0;
    else
        z = atan(fabs(y / x));
    if (x > 0.0) return copysign(z, y);
    return copysign(pi - (z - pi_lo), y);
}

/* asin and acos through atan2: 1 - x^2 formed as (1 - x)(1 + x) keeps its precision near 1. */
static double asin(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return (x - x) / (x - x);
    return atan2(x, sqrt((1.0 - x) * (1.0 + x)));
}

static double acos(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return (x - x) / (x - x);
    return atan2(sqrt((1.0 - x) * (1.0 + x)), x);
}

/* sqrt(x^2 + y^2) without overflow or underflow in the squares. */
static double hypot(double x, double y) {
    double a = fabs(x), b = fabs(y), t;
    int e;
    if (a - a != 0.0 || b - b != 0.0) return a == HUGE_VAL || b == HUGE_VAL ? HUGE_VAL : a + b;
    if (a < b) {
        t = a;
        a = b;
        b = t;
    }
    if (a == 0.0) return 0.0;
    __corvida_split_exponent(a, &e);
    a = __corvida_scale(a, -e);
    b = __corvida_scale(b, -e);
    return __corvida_scale(sqrt(a * a + b * b), e);
}

/* sinh(x) for |x| < 0.5 by its series, free of the cancellation in (e^x - e^-x) / 2. */
static double __corvida_sinh_series(double x) {
    double z = x * x;
    double p = 2.8114572543455206e-15; /* 1/17! */
    p = 7.647163731819816e-13 + z * p;
    p = 1.6059043836821613e-10 + z * p;
    p = 2.505210838544172e-08 + z * p;
    p = 2.7557319223985893e-06 + z * p;
    p = 0.0001984126984126984 + z * p;
    p = 0.008333333333333333 + z * p;
    p = 0.16666666666666666 + z * p;
    return x + x * z * p;
}

static double sinh(double x) {
    double a = fabs(x), e;
    if (x != x) return x;
    if (a < 0.5) return __corvida_sinh_series(x);
    if (a > 709.0) {
        /* e^a / 2 without overflowing early. */
        e = exp(0.5 * a);
        e = 0.5 * e * e;
    } else {
        e = exp(a);
        e = 0.5 * (e - 1.0 / e);
    }
    return x < 0.0 ? -e : e;
}

static double cosh(double x) {
    double a = fabs(x), e;
    if (x != x) return x;
    if (a > 709.0) {
        e = exp(0.5 * a);
        return 0.5 * e * e;
    }
    e = exp(a);
    return 0.5 * (e + 1.0 / e);
}

static double tanh(double x) {
    double a = fabs(x), r;
    if (x != x) return x;
    if (a < 0.5) {
        double s = __corvida_sinh_series(x);
        return s / sqrt(1.0 + s * s);
    }
    if (a > 22.0) return x < 0.0 ? -1.0 : 1.0;
    r = 1.0 - 2.0 / (exp(2.0 * a) + 1.0);
    return x < 0.0 ? -r : r;
}

static float sinhf(float x) {
    return (float)sinh(x);
}
static float coshf(float x) {
    return (float)cosh(x);
}
static float tanhf(float x) {
    return (float)tanh(x);
}

/* The float versions compute in double and round once at the end. */
static float fabsf(float x) {
    return (float)fabs(x);
}
static float floorf(float x) {
    return (float)floor(x);
}
static float ceilf(float x) {
    return (float)ceil(x);
}
static float truncf(float x) {
    return (float)trunc(x);
}
static float roundf(float x) {
    return (float)round(x);
}
static float fmodf(float x, float y) {
    return (float)fmod(x, y);
}
static float sqrtf(float x) {
    return (float)sqrt(x);
}
static float sinf(float x) {
    return (float)sin(x);
}
static float cosf(float x) {
    return (float)cos(x);
}
static float tanf(float x) {
    return (float)tan(x);
}
static float atanf(float x) {
    return (float)atan(x);
}
static float atan2f(float y, float x) {
    return (float)atan2(y, x);
}
static float asinf(float x) {
    return (float)asin(x);
}
static float acosf(float x) {
    return (float)acos(x);
}
static float expf(float x) {
    return (float)exp(x);
}
static float logf(float x) {
    return (float)log(x);
}
static float log10f(float x) {
    return (float)log10(x);
}
static float powf(float x, float y) {
    return (float)pow(x, y);
}

#endif

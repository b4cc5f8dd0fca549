/* printf's floating-point conversions: %f %F %e %E %g %G with flags, width and precision, from
   the exact decimal expansion of the double, so the digits match the host C library's. */
#ifndef __CORVIDA_FORMAT_FLOAT_H
#define __CORVIDA_FORMAT_FLOAT_H
#include <corvida/decimal_digits.h>
#include <corvida/sink.h>

/* Digit i of d, zeros outside the digits kept. */
#define __corvida_digit_at(d, i) ((i) >= 0 && (i) < (d)->count ? (d)->digit[i] : '0')

/* Pads to the width around a body of `length` characters that starts with `sign` (0 for none).
   Called once before the body (before = 1) and once after it. */
static void __corvida_float_padding(__corvida_sink* out, int before, int sign, int flags, int pad,
                                    int zero_allowed) {
    if (before) {
        if (!(flags & __CORVIDA_LEFT) && !(zero_allowed && (flags & __CORVIDA_ZERO)))
            __corvida_emit_repeat(out, ' ', pad);
        if (sign) __corvida_emit(out, sign);
        if (!(flags & __CORVIDA_LEFT) && zero_allowed && (flags & __CORVIDA_ZERO))
            __corvida_emit_repeat(out, '0', pad);
    } else if (flags & __CORVIDA_LEFT) {
        __corvida_emit_repeat(out, ' ', pad);
    }
}

static void __corvida_emit_float(__corvida_sink* out, double x, int conv, int flags, int width,
                                 int precision) {
    __corvida_decimal d;
    unsigned int high = __corvida_high_word(x);
    int upper = conv == 'F' || conv == 'E' || conv == 'G';
    int style = conv | 32; /* 'f' or 'e' once %g has chosen */
    int alt = flags & __CORVIDA_ALT;
    int sign = 0;
    int fraction_digits, exponent = 0, length, pad, i;

    if (high & __CORVIDA_SIGN_BIT)
        sign = '-';
    else if (flags & __CORVIDA_PLUS)
        sign = '+';
    else if (flags & __CORVIDA_SPACE)
        sign = ' ';

    if ((high & __CORVIDA_EXPONENT_MASK) == __CORVIDA_EXPONENT_MASK) {
        int nan = (high & __CORVIDA_HIGH_MANTISSA) || __corvida_low_word(x);
        const char* text = nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        pad = width - 3 - (sign != 0);
        __corvida_float_padding(out, 1, sign, flags, pad, 0);
        for (i = 0; i < 3; i++)
            __corvida_emit(out, text[i]);
        __corvida_float_padding(out, 0, sign, flags, pad, 0);
        return;
    }

    if (precision < 0) precision = 6;
    if (style == 'f') {
        __corvida_fixed_digits(x, precision, &d);
        fraction_digits = precision;
    } else if (style == 'e') {
        __corvida_scientific_digits(x, precision + 1, &d);
        fraction_digits = precision;
        exponent = d.point - 1;
    } else {
        /* %g: scientific when the exponent is below -4 or not below the precision. */
        int significant = precision ? precision : 1;
        __corvida_scientific_digits(x, significant, &d);
        exponent = d.point - 1;
        if (exponent < significant && exponent >= -4) {
            style = 'f';
            fraction_digits = significant - 1 - exponent;
        } else {
            style = 'e';
            fraction_digits = significant - 1;
        }
        if (!alt) {
            int first = style == 'f' ? d.point : 1; /* index of the first fraction digit */
            while (fraction_digits > 0 &&
                   __corvida_digit_at(&d, first + fraction_digits - 1) == '0')
                fraction_digits--;
        }
    }

    length = (sign != 0) + (fraction_digits > 0 || alt) + fraction_digits;
    if (style == 'f') {
        length += d.point > 0 ? d.point : 1;
    } else {
        int magnitude = exponent < 0 ? -exponent : exponent;
        length += 1 + 2 + (magnitude >= 100 ? 3 : 2);
    }
    pad = width - length;
    __corvida_float_padding(out, 1, sign, flags, pad, 1);
    if (style == 'f') {
        if (d.point <= 0) __corvida_emit(out, '0');
        for (i = 0; i < d.point; i++)
            __corvida_emit(out, __corvida_digit_at(&d, i));
        if (fraction_digits > 0 || alt) __corvida_emit(out, '.');
        for (i = 0; i < fraction_digits; i++)
            __corvida_emit(out, __corvida_digit_at(&d, d.point + i));
    } else {
        int magnitude = exponent < 0 ? -exponent : exponent;
        __corvida_emit(out, __corvida_digit_at(&d, 0));
        if (fraction_digits > 0 || alt) __corvida_emit(out, '.');
        for (i = 0; i < fraction_digits; i++)
            __corvida_emit(out, __corvida_digit_at(&d, 1 + i));
        __corvida_emit(out, upper ? 'E' : 'e');
        __corvida_emit(out, exponent < 0 ? '-' : '+');
        if (magnitude >= 100) __corvida_emit(out, '0' + magnitude / 100);
        __corvida_emit(out, '0' + magnitude / 10 % 10);
        __corvida_emit(out, '0' + magnitude % 10);
    }
    __corvida_float_padding(out, 0, sign, flags, pad, 1);
}

#endif

#ifndef __CORVIDA_STDIO_H
#define __CORVIDA_STDIO_H
#include <corvida.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
typedef __corvida_size_t size_t;
#endif
#ifndef NULL
#define NULL ((void*)0)
#endif
#define EOF (-1)

static int putchar(int c) {
    __corvida_putc(c);
    return (unsigned char)c;
}

static int puts(const char* s) {
    __corvida_puts_raw(s);
    __corvida_putc('\n');
    return 0;
}

/* Where formatted text goes: the output port, or a buffer of cap bytes of which the last is
   kept for the terminator. len counts every character produced, stored or not. */
typedef struct {
    int to_port;
    char* buf;
    size_t cap;
    size_t len;
} __corvida_sink;

static void __corvida_emit(__corvida_sink* out, int c) {
    if (out->to_port)
        __corvida_putc(c);
    else if (out->len + 1 < out->cap)
        out->buf[out->len] = (char)c;
    out->len++;
}

static void __corvida_emit_repeat(__corvida_sink* out, int c, int n) {
    for (; n > 0; n--)
        __corvida_emit(out, c);
}

#define __CORVIDA_LEFT 1
#define __CORVIDA_PLUS 2
#define __CORVIDA_SPACE 4
#define __CORVIDA_ALT 8
#define __CORVIDA_ZERO 16

/* One integer conversion: magnitude, sign and base given, flags, width and precision (negative
   when absent) applied as the C library specifies. */
static void __corvida_emit_integer(__corvida_sink* out, unsigned long magnitude, int negative,
                                   int conv, int flags, int width, int precision) {
    char digits[24];
    char prefix[3];
    int ndigits = 0;
    int nprefix = 0;
    int zeros;
    int pad;
    unsigned int base = 10;
    const char* alphabet = "0123456789abcdef";

    if (conv == 'o')
        base = 8;
    else if (conv == 'x' || conv == 'p')
        base = 16;
    else if (conv == 'X') {
        base = 16;
        alphabet = "0123456789ABCDEF";
    }

    if (precision < 0 || magnitude != 0) {
        do {
            digits[ndigits++] = alphabet[magnitude % base];
            magnitude /= base;
        } while (magnitude);
    }

    if (conv == 'd' || conv == 'i') {
        if (negative)
            prefix[nprefix++] = '-';
        else if (flags & __CORVIDA_PLUS)
            prefix[nprefix++] = '+';
        else if (flags & __CORVIDA_SPACE)
            prefix[nprefix++] = ' ';
    } else if ((flags & __CORVIDA_ALT) && (base == 16) && ndigits &&
               !(ndigits == 1 && digits[0] == '0')) {
        prefix[nprefix++] = '0';
        prefix[nprefix++] = conv == 'X' ? 'X' : 'x';
    }

    zeros = precision > ndigits ? precision - ndigits : 0;
    /* The alternative octal form starts with a 0 of its own. */
    if (conv == 'o' && (flags & __CORVIDA_ALT) && zeros == 0 &&
        (ndigits == 0 || digits[ndigits - 1] != '0'))
        zeros = 1;

    pad = width - nprefix - zeros - ndigits;
    if ((flags & __CORVIDA_ZERO) && !(flags & __CORVIDA_LEFT) && precision < 0 && pad > 0) {
        zeros += pad;
        pad = 0;
    }
    if (!(flags & __CORVIDA_LEFT)) __corvida_emit_repeat(out, ' ', pad);
    for (int i = 0; i < nprefix; i++)
        __corvida_emit(out, prefix[i]);
    __corvida_emit_repeat(out, '0', zeros);
    while (ndigits)
        __corvida_emit(out, digits[--ndigits]);
    if (flags & __CORVIDA_LEFT) __corvida_emit_repeat(out, ' ', pad);
}

static void __corvida_emit_text(__corvida_sink* out, const char* s, int length, int flags,
                                int width) {
    int pad = width - length;
    if (!(flags & __CORVIDA_LEFT)) __corvida_emit_repeat(out, ' ', pad);
    for (int i = 0; i < length; i++)
        __corvida_emit(out, s[i]);
    if (flags & __CORVIDA_LEFT) __corvida_emit_repeat(out, ' ', pad);
}

/* Reads a decimal field, saturating instead of overflowing. */
static int __corvida_read_count(const char** fmt) {
    int n = 0;
    while (**fmt >= '0' && **fmt <= '9') {
        if (n < 100000000) n = n * 10 + (**fmt - '0');
        (*fmt)++;
    }
    return n;
}

/* The formatting engine behind every printf-like function. Length modifiers: hh, h, l, z, t
   (ll, j and the floating-point conversions join with 64-bit and floating-point arguments). */
static int __corvida_format(__corvida_sink* out, const char* fmt, __builtin_va_list ap) {
    while (*fmt) {
        const char* spec = fmt;
        int flags = 0;
        int width = 0;
        int precision = -1;
        int size = 0; /* -2 hh, -1 h, 0 int, 1 long */
        int conv;

        if (*fmt != '%') {
            __corvida_emit(out, *fmt++);
            continue;
        }
        fmt++;
        for (;; fmt++) {
            if (*fmt == '-')
                flags |= __CORVIDA_LEFT;
            else if (*fmt == '+')
                flags |= __CORVIDA_PLUS;
            else if (*fmt == ' ')
                flags |= __CORVIDA_SPACE;
            else if (*fmt == '#')
                flags |= __CORVIDA_ALT;
            else if (*fmt == '0')
                flags |= __CORVIDA_ZERO;
            else
                break;
        }
        if (*fmt == '*') {
            fmt++;
            width = __builtin_va_arg(ap, int);
            if (width < 0) {
                flags |= __CORVIDA_LEFT;
                width = width < -100000000 ? 100000000 : -width;
            }
        } else {
            width = __corvida_read_count(&fmt);
        }
        if (*fmt == '.') {
            fmt++;
            if (*fmt == '*') {
                fmt++;
                precision = __builtin_va_arg(ap, int);
                if (precision < 0) precision = -1;
            } else {
                precision = __corvida_read_count(&fmt);
            }
        }
        if (*fmt == 'h') {
            fmt++;
            size = -1;
            if (*fmt == 'h') {
                fmt++;
                size = -2;
            }
        } else if (*fmt == 'l' || *fmt == 'z' || *fmt == 't') {
            fmt++;
            size = 1;
        }

        conv = *fmt;
        if (conv) fmt++;
        if (conv == 'd' || conv == 'i') {
            long v = size == 1 ? __builtin_va_arg(ap, long) : __builtin_va_arg(ap, int);
            if (size == -1)
                v = (short)v;
            else if (size == -2)
                v = (signed char)v;
            /* The magnitude of the most negative value is formed without overflowing. */
            __corvida_emit_integer(out, v < 0 ? 0UL - (unsigned long)v : (unsigned long)v, v < 0,
                                   conv, flags, width, precision);
        } else if (conv == 'u' || conv == 'o' || conv == 'x' || conv == 'X') {
            unsigned long v = size == 1 ? __builtin_va_arg(ap, unsigned long)
                                        : __builtin_va_arg(ap, unsigned int);
            if (size == -1)
                v = (unsigned short)v;
            else if (size == -2)
                v = (unsigned char)v;
            __corvida_emit_integer(out, v, 0, conv, flags, width, precision);
        } else if (conv == 'p') {
            void* p = __builtin_va_arg(ap, void*);
            if (p)
                __corvida_emit_integer(out, (unsigned long)(__corvida_uintptr_t)p, 0, 'p',
                                       flags | __CORVIDA_ALT, width, precision);
            else
                __corvida_emit_text(out, "(nil)", 5, flags, width);
        } else if (conv == 'c') {
            char c = (char)__builtin_va_arg(ap, int);
            __corvida_emit_text(out, &c, 1, flags, width);
        } else if (conv == 's') {
            const char* s = __builtin_va_arg(ap, const char*);
            int length = 0;
            if (!s) s = precision < 0 || precision >= 6 ? "(null)" : "";
            while (s[length] && (precision < 0 || length < precision))
                length++;
            __corvida_emit_text(out, s, length, flags, width);
        } else if (conv == '%') {
            __corvida_emit(out, '%');
        } else {
            /* Not a conversion this library knows: the directive is copied as it stands. */
            while (spec < fmt)
                __corvida_emit(out, *spec++);
        }
    }
    return (int)out->len;
}

static int __corvida_to_buffer(char* buf, size_t cap, const char* fmt, __builtin_va_list ap) {
    __corvida_sink out;
    int n;
    out.to_port = 0;
    out.buf = buf;
    out.cap = cap;
    out.len = 0;
    n = __corvida_format(&out, fmt, ap);
    if (cap) buf[out.len < cap ? out.len : cap - 1] = 0;
    return n;
}

static int vprintf(const char* fmt, __builtin_va_list ap) {
    __corvida_sink out;
    out.to_port = 1;
    out.buf = NULL;
    out.cap = 0;
    out.len = 0;
    return __corvida_format(&out, fmt, ap);
}

static int vsnprintf(char* buf, size_t cap, const char* fmt, __builtin_va_list ap) {
    return __corvida_to_buffer(buf, cap, fmt, ap);
}

static int vsprintf(char* buf, const char* fmt, __builtin_va_list ap) {
    return __corvida_to_buffer(buf, (size_t)-1, fmt, ap);
}

static int printf(const char* fmt, ...) {
    __builtin_va_list ap;
    int n;
    __builtin_va_start(ap, fmt);
    n = vprintf(fmt, ap);
    __builtin_va_end(ap);
    return n;
}

static int sprintf(char* buf, const char* fmt, ...) {
    __builtin_va_list ap;
    int n;
    __builtin_va_start(ap, fmt);
    n = __corvida_to_buffer(buf, (size_t)-1, fmt, ap);
    __builtin_va_end(ap);
    return n;
}

static int snprintf(char* buf, size_t cap, const char* fmt, ...) {
    __builtin_va_list ap;
    int n;
    __builtin_va_start(ap, fmt);
    n = __corvida_to_buffer(buf, cap, fmt, ap);
    __builtin_va_end(ap);
    return n;
}

#endif

/*
 * Formats text for an output port or a caller's buffer, and offers the C stream functions on top
 * of that port. The printf family ends in __corvida_format, which parses one directive at a time,
 * takes its arguments from the va_list and passes the value to an integer, text or float emitter.
 * The emitters push characters into a __corvida_sink, which holds the target and the running
 * length that becomes the return value. What a stream accepts depends on its writable field alone.
 */
#ifndef __CORVIDA_STDIO_H
#define __CORVIDA_STDIO_H
#include <corvida.h>
#include <corvida/format_float.h>
#include <corvida/sink.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
/* stddef.h tests the same guard, so whichever header comes first makes the definition. */
typedef __corvida_size_t size_t;
#endif
#ifndef NULL
#define NULL ((void*)0)
#endif
#define EOF (-1)

static int putchar(int c) {
    __corvida_putc(c);
    /* The unsigned char form keeps a written byte 0xff, returned as 255, apart from EOF at -1. */
    return (unsigned char)c;
}

static int puts(const char* s) {
    __corvida_puts_raw(s);
    __corvida_putc('\n');
    return 0;
}

/* The digits of the 64-bit magnitude high:low in base 8, 10 or 16, least significant first.
   Values above 32 bits are divided by 10^4 through 16-bit limbs, so that no step needs more
   than a 32-bit product or quotient. */
static int __corvida_integer_digits_reversed(char* digits, unsigned int high, unsigned int low,
                                             unsigned int base, const char* alphabet) {
    int n = 0;
    if (base != 10) {
        unsigned int bits = base == 8 ? 3 : 4;
        /* Each round takes the low 3 or 4 bits and shifts the 64-bit pair right. When high reaches
           0 its last set bits have moved into low, so low is nonzero and the final loop adds no
           leading zero. */
        while (high) {
            digits[n++] = alphabet[low & (base - 1)];
            low = (low >> bits) | (high << (32 - bits));
            high >>= bits;
        }
    } else if (high) {
        /* Four 16-bit limbs, least significant first; top bounds the limbs that may still be
           nonzero. */
        unsigned int limb[4];
        int top = 4;
        limb[0] = low & 0xffff;
        limb[1] = low >> 16;
        limb[2] = high & 0xffff;
        limb[3] = high >> 16;
        while (top > 2) {
            unsigned int rest = 0;
            int i;
            for (i = top - 1; i >= 0; i--) {
                /* rest is below 10000, so current stays below 10000 * 65536 and the quotient fits
                   back into its limb. */
                unsigned int current = (rest << 16) | limb[i];
                limb[i] = current / 10000;
                rest = current - limb[i] * 10000;
            }
            /* Four digits are stored even when they are zeros, because higher digits still follow.
               For 4294967296 the rest is 7296 and the quotient 429496 remains for the final loop. */
            for (i = 0; i < 4; i++) {
                digits[n++] = (char)('0' + rest % 10);
                rest /= 10;
            }
            while (top > 2 && limb[top - 1] == 0)
                top--;
        }
        /* The two limbs left make a 32-bit value, which plain division can finish. */
        low = limb[0] | (limb[1] << 16);
    }
    /* Runs at least once, so that 0 yields one digit. */
    do {
        digits[n++] = alphabet[low % base];
        low /= base;
    } while (low);
    return n;
}

/* One integer conversion: magnitude, sign and base given, flags, width and precision (negative
   when absent) applied as the C library specifies. */
static void __corvida_emit_integer(__corvida_sink* out, unsigned int high, unsigned int low,
                                   int negative, int conv, int flags, int width, int precision) {
    /* Filled in reverse order. The longest case, 64 bits in octal, takes 22 digits. */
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

    /* A value of 0 with precision 0 passes through neither branch and so has no digits at all. */
    if (high == 0 && base == 10) {
        /* The common case without the call. */
        if (precision < 0 || low != 0) {
            do {
                /* The remainder is derived from the quotient, so each digit costs one division. */
                unsigned int q = low / 10;
                digits[ndigits++] = (char)('0' + (low - q * 10));
                low = q;
            } while (low);
        }
    } else if (precision < 0 || high != 0 || low != 0) {
        ndigits = __corvida_integer_digits_reversed(digits, high, low, base, alphabet);
    }

    /* Signed conversions alone take a sign: minus comes before the plus flag, and plus before
       space. */
    if (conv == 'd' || conv == 'i') {
        if (negative)
            prefix[nprefix++] = '-';
        else if (flags & __CORVIDA_PLUS)
            prefix[nprefix++] = '+';
        else if (flags & __CORVIDA_SPACE)
            prefix[nprefix++] = ' ';
    } else if ((flags & __CORVIDA_ALT) && (base == 16) && ndigits &&
               !(ndigits == 1 && digits[0] == '0')) {
        /* Reached for nonzero values only, so %#x of 0 prints a bare 0. */
        prefix[nprefix++] = '0';
        prefix[nprefix++] = conv == 'X' ? 'X' : 'x';
    }

    /* Precision is a minimum digit count: 7 with precision 3 gets two zeros. */
    zeros = precision > ndigits ? precision - ndigits : 0;
    /* The alternative octal form starts with a 0 of its own. */
    if (conv == 'o' && (flags & __CORVIDA_ALT) && zeros == 0 &&
        (ndigits == 0 || digits[ndigits - 1] != '0'))
        zeros = 1;

    /* Turns negative when the text is wider than the field. */
    pad = width - nprefix - zeros - ndigits;
    /* Zero padding moves the fill from before the prefix to after it: %#08x of 255 has pad 8 - 2 -
       0 - 2 = 4 and prints 0x0000ff. Left alignment or a given precision switches it off. */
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

/* Takes the length from the caller instead of looking for a terminator, so %c can write a zero
   byte. The zero flag has no effect here; padding is spaces. */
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
    /* Without digits the result is 0, so "%.f" asks for precision 0. */
    int n = 0;
    while (**fmt >= '0' && **fmt <= '9') {
        /* Once n has nine digits, further ones are consumed but not added: 12345678901 reads as
           123456789. The largest result, 999999999, fits an int. */
        if (n < 100000000) n = n * 10 + (**fmt - '0');
        (*fmt)++;
    }
    return n;
}

/* How %l, %z and %t read their argument: as an int-sized one (1) where long is 32 bits, as a
   64-bit one (2) where it is wider (the host build). */
#if __CORVIDA_LONG_MAX > 2147483647
#define __CORVIDA_LONG_SIZE 2
/* Widening first keeps the shift by 32 defined for narrower types. */
#define __CORVIDA_HIGH_HALF(v) ((unsigned int)((unsigned long long)(v) >> 32))
#else
#define __CORVIDA_LONG_SIZE 1
#define __CORVIDA_HIGH_HALF(v) 0U
#endif

/* The formatting engine behind every printf-like function. Length modifiers: hh, h, l, ll, j,
   z, t, L. */
static int __corvida_format(__corvida_sink* out, const char* fmt, __builtin_va_list ap) {
    while (*fmt) {
        /* Kept so that an unknown directive can be copied from its percent sign on. */
        const char* spec = fmt;
        int flags = 0;
        int width = 0;
        /* -1 means no precision was given, which the emitters treat differently from 0. */
        int precision = -1;
        int size = 0; /* -2 hh, -1 h, 0 int, 1 long of 32 bits, 2 64 bits */
        int conv;

        if (*fmt != '%') {
            __corvida_emit(out, *fmt++);
            continue;
        }
        fmt++;
        /* Flags may come in any order and repeat. A 0 is a flag only before the width starts: %05d
           is zero flag and width 5, %10d is width 10. */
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
            /* A negative * width means left alignment in its absolute value. The cap avoids
               negating INT_MIN, which would overflow. */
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
                /* A negative * precision counts as absent. */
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
        } else if (*fmt == 'l') {
            fmt++;
            size = __CORVIDA_LONG_SIZE;
            if (*fmt == 'l') {
                fmt++;
                size = 2;
            }
        } else if (*fmt == 'z' || *fmt == 't') {
            fmt++;
            size = __CORVIDA_LONG_SIZE;
        } else if (*fmt == 'j') {
            fmt++;
            size = 2;
        } else if (*fmt == 'L') {
            fmt++; /* long double is double here */
        }

        conv = *fmt;
        /* At the end of the string fmt must stay on the terminator for the outer loop to stop. A
           lone trailing % then falls through to the last branch and is copied. */
        if (conv) fmt++;
        if ((conv == 'd' || conv == 'i') && size == 2) {
            long long v = __builtin_va_arg(ap, long long);
            unsigned long long magnitude =
                v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
            __corvida_emit_integer(out, (unsigned int)(magnitude >> 32), (unsigned int)magnitude,
                                   v < 0, conv, flags, width, precision);
        } else if (conv == 'd' || conv == 'i') {
            int v = size == 1 ? (int)__builtin_va_arg(ap, long) : __builtin_va_arg(ap, int);
            /* Narrow arguments arrive promoted to int and are cut down here: %hhd of 300 prints
               44. */
            if (size == -1)
                v = (short)v;
            else if (size == -2)
                v = (signed char)v;
            /* The magnitude of the most negative value is formed without overflowing. */
            __corvida_emit_integer(out, 0, v < 0 ? 0U - (unsigned int)v : (unsigned int)v, v < 0,
                                   conv, flags, width, precision);
        } else if ((conv == 'u' || conv == 'o' || conv == 'x' || conv == 'X') && size == 2) {
            unsigned long long v = __builtin_va_arg(ap, unsigned long long);
            __corvida_emit_integer(out, (unsigned int)(v >> 32), (unsigned int)v, 0, conv, flags,
                                   width, precision);
        } else if (conv == 'u' || conv == 'o' || conv == 'x' || conv == 'X') {
            unsigned int v = size == 1 ? (unsigned int)__builtin_va_arg(ap, unsigned long)
                                       : __builtin_va_arg(ap, unsigned int);
            if (size == -1)
                v = (unsigned short)v;
            else if (size == -2)
                v = (unsigned char)v;
            __corvida_emit_integer(out, 0, v, 0, conv, flags, width, precision);
        } else if (conv == 'f' || conv == 'F' || conv == 'e' || conv == 'E' || conv == 'g' ||
                   conv == 'G') {
            /* A float argument arrives promoted to double, so one type covers both. */
            __corvida_emit_float(out, __builtin_va_arg(ap, double), conv, flags, width, precision);
        } else if (conv == 'p') {
            void* p = __builtin_va_arg(ap, void*);
            /* The forced alternative flag supplies the 0x. A null pointer goes out as text, so its
               precision is ignored. */
            if (p)
                __corvida_emit_integer(out, __CORVIDA_HIGH_HALF((__corvida_uintptr_t)p),
                                       (unsigned int)(__corvida_uintptr_t)p, 0, 'p',
                                       flags | __CORVIDA_ALT, width, precision);
            else
                __corvida_emit_text(out, "(nil)", 5, flags, width);
        } else if (conv == 'c') {
            char c = (char)__builtin_va_arg(ap, int);
            __corvida_emit_text(out, &c, 1, flags, width);
        } else if (conv == 's') {
            const char* s = __builtin_va_arg(ap, const char*);
            int length = 0;
            /* The replacement is six characters long and is printed whole or not at all. */
            if (!s) s = precision < 0 || precision >= 6 ? "(null)" : "";
            while (s[length] && (precision < 0 || length < precision))
                length++;
            __corvida_emit_text(out, s, length, flags, width);
        } else if (conv == '%') {
            /* Flags, width and precision before this % are parsed but unused. */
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
    /* The terminator follows the text, or takes the last byte once len has reached cap: with cap 4
       and len 5 it goes to buf[3]. With cap 0 there is no room for it, so none is written. */
    if (cap) buf[out.len < cap ? out.len : cap - 1] = 0;
    return n;
}

static int vprintf(const char* fmt, __builtin_va_list ap) {
    __corvida_sink out;
    /* A port sink has no buffer, hence the null pointer and zero capacity. */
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
    /* The largest size_t stands for no limit, so the caller must provide room for the whole text
       and its terminator. */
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

/* Streams as programs use them: stdout and stderr both write to the output port, stdin is
   always at its end, and no file can be opened (there is no file system). */
typedef struct __corvida_file {
    /* The whole state of a stream: 1 accepts output, 0 is at its end. */
    int writable;
} FILE;
/* Being static, these exist once per source file that includes the header. The functions look at
   writable and not at the address, so a stream pointer handed to another source file behaves the
   same there. */
static FILE __attribute__((unused)) __corvida_stdin = {0};
static FILE __attribute__((unused)) __corvida_stdout = {1};
static FILE __attribute__((unused)) __corvida_stderr = {1};
#define stdin (&__corvida_stdin)
#define stdout (&__corvida_stdout)
#define stderr (&__corvida_stderr)

static int fputc(int c, FILE* stream) {
    if (!stream->writable) return EOF;
    __CORVIDA_PUTC(c);
    return (unsigned char)c;
}

static int putc(int c, FILE* stream) {
    return fputc(c, stream);
}

static int fputs(const char* s, FILE* stream) {
    if (!stream->writable) return EOF;
    __corvida_puts_raw(s);
    return 1;
}

static size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    const char* bytes = (const char*)data;
    size_t total = size * count;
    size_t i;
    /* An empty request returns 0, just like a stream that takes no output. */
    if (!stream->writable || total == 0) return 0;
    for (i = 0; i < total; i++)
        __CORVIDA_PUTC(bytes[i]);
    /* Counts elements, not bytes: 3 elements of 4 bytes send 12 bytes and return 3. */
    return count;
}

static int fflush(FILE* stream) {
    (void)stream;
    /* The stream is not looked at, so NULL is accepted too. */
    return 0;
}

static FILE* fopen(const char* path, const char* mode) {
    (void)path;
    (void)mode;
    /* Every open fails, so callers always take their error path. */
    return NULL;
}

static int fclose(FILE* stream) {
    (void)stream;
    /* Closing leaves writable as it was, so stdout still takes output afterwards. */
    return 0;
}

static int ferror(FILE* stream) {
    (void)stream;
    return 0;
}

static int feof(FILE* stream) {
    /* stdin reports its end before a read was even tried, so a loop on !feof(stdin) never enters
       its body. */
    return !stream->writable;
}

static int fgetc(FILE* stream) {
    (void)stream;
    /* Output streams give the same answer as stdin. */
    return EOF;
}

static int getc(FILE* stream) {
    return fgetc(stream);
}

static int getchar(void) {
    return EOF;
}

static char* fgets(char* buf, int size, FILE* stream) {
    (void)buf;
    (void)size;
    (void)stream;
    /* buf keeps its previous contents, so callers must check the result before using it. */
    return NULL;
}

static int vfprintf(FILE* stream, const char* fmt, __builtin_va_list ap) {
    /* Refused before a directive is parsed, so no argument is consumed. */
    if (!stream->writable) return -1;
    return vprintf(fmt, ap);
}

static int fprintf(FILE* stream, const char* fmt, ...) {
    __builtin_va_list ap;
    int n;
    __builtin_va_start(ap, fmt);
    /* Going through vfprintf applies the writable check here as well. */
    n = vfprintf(stream, fmt, ap);
    __builtin_va_end(ap);
    return n;
}

static int sprintf(char* buf, const char* fmt, ...) {
    __builtin_va_list ap;
    int n;
    __builtin_va_start(ap, fmt);
    /* Unlimited as in vsprintf, with the same demand on the buffer. */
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

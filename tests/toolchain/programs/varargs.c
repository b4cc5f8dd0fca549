/* Variadic functions: every promoted argument type read back with va_arg (int, unsigned,
   pointers, structs, long long and double, in every order), the variable part starting in a
   register or on the stack, va_list handed on to other functions, va_copy, and a small formatter
   that walks its arguments the way a C library's vsnprintf does. Doubles and long longs are
   printed as their two 32-bit words. */
#include <stdarg.h>
#include <stdio.h>

/* The sum of n int arguments. */
static int sum_ints(int n, ...) {
    va_list ap;
    va_start(ap, n);
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum += va_arg(ap, int);
    va_end(ap);
    return sum;
}

/* The largest of n unsigned arguments, to see the values above 2^31 arrive unsigned. */
static unsigned max_unsigned(int n, ...) {
    va_list ap;
    va_start(ap, n);
    unsigned best = 0;
    for (int i = 0; i < n; i++) {
        unsigned v = va_arg(ap, unsigned);
        if (v > best) best = v;
    }
    va_end(ap);
    return best;
}

static void int_arguments(void) {
    printf("sum %d %d %d %d\n", sum_ints(0), sum_ints(1, 7), sum_ints(3, 1, -2, 3),
           sum_ints(4, 10, 20, 30, 40));
    /* More arguments than the four argument registers: the rest arrive on the stack. */
    printf("sum %d %d\n", sum_ints(8, 1, 2, 3, 4, 5, 6, 7, 8),
           sum_ints(12, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, 0x7FFF0000));
    printf("max %u %u %u\n", max_unsigned(3, 1u, 0x80000000u, 5u),
           max_unsigned(5, 0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 3u, 0x80000001u), max_unsigned(0));
    /* char and short arguments are promoted to int on the way in. */
    char c = -5;
    unsigned char uc = 250;
    short s = -30000;
    unsigned short us = 60000;
    printf("promoted %d\n", sum_ints(4, c, uc, s, us));
}

/* Named parameters before the ellipsis move where the variable part starts: in a register, at the
   last register or on the stack. */
static int after_one(int a, ...) {
    va_list ap;
    va_start(ap, a);
    int x = va_arg(ap, int), y = va_arg(ap, int);
    va_end(ap);
    return a * 100 + x * 10 + y;
}
static int after_three(int a, int b, int c, ...) {
    va_list ap;
    va_start(ap, c);
    int x = va_arg(ap, int), y = va_arg(ap, int);
    va_end(ap);
    return (a + b + c) * 100 + x * 10 + y;
}
static int after_four(int a, int b, int c, int d, ...) {
    va_list ap;
    va_start(ap, d);
    int x = va_arg(ap, int), y = va_arg(ap, int);
    va_end(ap);
    return (a + b + c + d) * 100 + x * 10 + y;
}
static int after_five(int a, int b, int c, int d, int e, ...) {
    va_list ap;
    va_start(ap, e);
    int x = va_arg(ap, int), y = va_arg(ap, int);
    va_end(ap);
    return (a + b + c + d + e) * 100 + x * 10 + y;
}

static void named_parameters(void) {
    printf("named %d %d %d %d\n", after_one(1, 2, 3), after_three(1, 1, 1, 4, 5),
           after_four(1, 1, 1, 1, 6, 7), after_five(1, 1, 1, 1, 1, 8, 9));
}

/* Pointers and structs through the variable part. */
struct pair {
    int first;
    short second;
    char tag;
};

static void join_strings(char* out, int n, ...) {
    va_list ap;
    va_start(ap, n);
    *out = 0;
    for (int i = 0; i < n; i++) {
        const char* s = va_arg(ap, const char*);
        while (*out)
            out++;
        while (*s)
            *out++ = *s++;
        *out = 0;
    }
    va_end(ap);
}

static int add_through(int n, ...) {
    va_list ap;
    va_start(ap, n);
    int total = 0;
    for (int i = 0; i < n; i++) {
        int* p = va_arg(ap, int*);
        *p += 1;
        total += *p;
    }
    va_end(ap);
    return total;
}

static int pair_sum(int n, ...) {
    va_list ap;
    va_start(ap, n);
    int total = 0;
    for (int i = 0; i < n; i++) {
        struct pair p = va_arg(ap, struct pair);
        total = total * 7 + p.first + p.second + p.tag;
    }
    va_end(ap);
    return total;
}

static void pointer_arguments(void) {
    char text[64];
    join_strings(text, 5, "alpha", "-", "beta", "", "-gamma");
    printf("joined %s\n", text);
    int a = 10, b = 20, c = 30;
    int total = add_through(3, &a, &b, &c);
    printf("through %d %d %d %d\n", total, a, b, c);
    struct pair p = {1000, -7, 'x'}, q = {-3, 300, 'A'};
    printf("pairs %d %d\n", pair_sum(2, p, q), pair_sum(3, q, p, q));
}

/* A va_list handed to another function, and copied to walk the same arguments twice. */
static int vsum(int n, va_list ap) {
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum += va_arg(ap, int);
    return sum;
}

static int sum_via(int n, ...) {
    va_list ap;
    va_start(ap, n);
    int sum = vsum(n, ap);
    va_end(ap);
    return sum;
}

/* The arguments end at the first 0; va_copy lets the count and the list read them both. */
static void count_then_list(const char* label, ...) {
    va_list ap, again;
    va_start(ap, label);
    va_copy(again, ap);
    int count = 0;
    while (va_arg(ap, int) != 0)
        count++;
    va_end(ap);
    printf("%s %d:", label, count);
    for (int i = 0; i < count; i++)
        printf(" %d", va_arg(again, int));
    printf("\n");
    va_end(again);
}

/* va_copy from the middle of a walk starts where the original stands. */
static void copy_midway(int n, ...) {
    va_list ap, rest;
    va_start(ap, n);
    int first = va_arg(ap, int);
    va_copy(rest, ap);
    int second = va_arg(ap, int);
    int again = va_arg(rest, int);
    va_end(rest);
    va_end(ap);
    printf("midway %d %d %d %d\n", n, first, second, again);
}

/* va_start again after va_end walks the same arguments from the start. */
static int sum_twice(int n, ...) {
    va_list ap;
    va_start(ap, n);
    int sum = vsum(n, ap);
    va_end(ap);
    va_start(ap, n);
    int weighted = 0;
    for (int i = 1; i <= n; i++)
        weighted += i * va_arg(ap, int);
    va_end(ap);
    return sum * 1000 + weighted;
}

static void list_passing(void) {
    printf("via %d %d\n", sum_via(3, 4, 5, 6), sum_via(7, 1, 1, 1, 1, 1, 1, 100));
    count_then_list("list", 5, -4, 3, 0);
    count_then_list("empty", 0);
    count_then_list("long", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0);
    copy_midway(2, 11, 22);
    printf("twice %d\n", sum_twice(4, 1, 2, 3, 4));
}

/* 64-bit arguments: doubles and long longs after any number of ints, so that each starts at
   every possible word, in registers and on the stack. */
static void show_words(const char* label, unsigned high, unsigned low) {
    printf(" %s=%08x:%08x", label, high, low);
}
static void show_double(const char* label, double d) {
    union {
        double d;
        unsigned w[2];
    } u;
    u.d = d;
    show_words(label, u.w[1], u.w[0]);
}
static void show_long(const char* label, long long v) {
    show_words(label, (unsigned)((unsigned long long)v >> 32), (unsigned)v);
}

/* ints, then one double, then an int after it. */
static void double_after_ints(int ints, ...) {
    va_list ap;
    va_start(ap, ints);
    int sum = 0;
    for (int i = 0; i < ints; i++)
        sum += va_arg(ap, int);
    double d = va_arg(ap, double);
    int after = va_arg(ap, int);
    va_end(ap);
    printf("double after %d ints: %d %d", ints, sum, after);
    show_double("d", d);
    printf("\n");
}

static void long_after_ints(int ints, ...) {
    va_list ap;
    va_start(ap, ints);
    int sum = 0;
    for (int i = 0; i < ints; i++)
        sum += va_arg(ap, int);
    long long v = va_arg(ap, long long);
    int after = va_arg(ap, int);
    va_end(ap);
    printf("long long after %d ints: %d %d", ints, sum, after);
    show_long("v", v);
    printf("\n");
}

static void wide_arguments(void) {
    double_after_ints(0, 1.5, 99);
    double_after_ints(1, 1, -2.25, 98);
    double_after_ints(2, 1, 2, 1e300, 97);
    double_after_ints(3, 1, 2, 3, -0.0, 96);
    double_after_ints(4, 1, 2, 3, 4, 0.1, 95);
    double_after_ints(5, 1, 2, 3, 4, 5, 3e-310, 94);
    long_after_ints(0, 0x123456789ALL, 99);
    long_after_ints(1, 1, -2LL, 98);
    long_after_ints(2, 1, 2, 0x7FFFFFFFFFFFFFFFLL, 97);
    long_after_ints(3, 1, 2, 3, -0x7FFFFFFFFFFFFFFFLL - 1, 96);
    long_after_ints(4, 1, 2, 3, 4, 4294967296LL, 95);
    long_after_ints(5, 1, 2, 3, 4, 5, -4294967297LL, 94);
}

/* A float argument arrives as a double; unsigned long long as its full 64 bits. */
static void promoted_wide(int n, ...) {
    va_list ap;
    va_start(ap, n);
    printf("promoted wide");
    for (int i = 0; i < n; i++)
        show_double("f", va_arg(ap, double));
    show_long("u", (long long)va_arg(ap, unsigned long long));
    va_end(ap);
    printf("\n");
}

/* Doubles only, more than fit in the argument registers. */
static double sum_doubles(int n, ...) {
    va_list ap;
    va_start(ap, n);
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += va_arg(ap, double) * (i + 1);
    va_end(ap);
    return sum;
}

/* A va_copy taken between a double and a long long. */
static void copy_wide(const char* label, ...) {
    va_list ap, again;
    va_start(ap, label);
    double d = va_arg(ap, double);
    va_copy(again, ap);
    long long v = va_arg(ap, long long);
    double e = va_arg(ap, double);
    long long v2 = va_arg(again, long long);
    double e2 = va_arg(again, double);
    va_end(again);
    va_end(ap);
    printf("%s", label);
    show_double("d", d);
    show_long("v", v);
    show_double("e", e);
    printf(" same=%d%d\n", v == v2, e == e2);
}

struct measurement {
    int channel;
    double value;
};

static double measurements(int n, ...) {
    va_list ap;
    va_start(ap, n);
    double total = 0.0;
    for (int i = 0; i < n; i++) {
        struct measurement m = va_arg(ap, struct measurement);
        total += m.channel * m.value;
    }
    va_end(ap);
    return total;
}

static void more_wide_arguments(void) {
    float f = 0.1f;
    promoted_wide(3, f, -f * 3, (float)1e30, 0xFFFFFFFF00000001ULL);
    printf("doubles");
    show_double("s", sum_doubles(1, 0.5));
    show_double("s", sum_doubles(6, 0.5, -1.25, 3.0, 1e-3, -7.0, 0.125));
    printf("\n");
    copy_wide("copy", 2.5, -9LL, 0.75);
    struct measurement a = {3, 0.5}, b = {-2, 1.25};
    printf("struct doubles");
    show_double("m", measurements(2, a, b));
    printf("\n");
}

/* A small formatter: %d %u %x %c %s %p (as the pointer's difference to a base), %L (a long long
   in hexadecimal), %F (a double's two words in hexadecimal) and %%, writing at most size-1
   characters and returning the length the whole text would have. */
static const char* base_pointer;

static int put_unsigned(char* buf, int len, int size, unsigned v, unsigned radix) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v % radix];
        v /= radix;
    } while (v);
    while (n > 0) {
        if (len < size - 1) buf[len] = digits[n - 1];
        len++;
        n--;
    }
    return len;
}

static int put_char(char* buf, int len, int size, int c) {
    if (len < size - 1) buf[len] = (char)c;
    return len + 1;
}

static int my_vformat(char* buf, int size, const char* fmt, va_list ap) {
    int len = 0;
    for (; *fmt; fmt++) {
        if (*fmt != '%') {
            len = put_char(buf, len, size, *fmt);
            continue;
        }
        switch (*++fmt) {
        case 'd': {
            int v = va_arg(ap, int);
            if (v < 0) len = put_char(buf, len, size, '-');
            len = put_unsigned(buf, len, size, v < 0 ? 0u - (unsigned)v : (unsigned)v, 10);
            break;
        }
        case 'u': len = put_unsigned(buf, len, size, va_arg(ap, unsigned), 10); break;
        case 'x': len = put_unsigned(buf, len, size, va_arg(ap, unsigned), 16); break;
        case 'c': len = put_char(buf, len, size, va_arg(ap, int)); break;
        case 's':
            for (const char* s = va_arg(ap, const char*); *s; s++)
                len = put_char(buf, len, size, *s);
            break;
        case 'p':
            len = put_unsigned(buf, len, size, (unsigned)(va_arg(ap, const char*) - base_pointer),
                               10);
            break;
        case 'L': {
            unsigned long long v = va_arg(ap, unsigned long long);
            len = put_unsigned(buf, len, size, (unsigned)(v >> 32), 16);
            len = put_char(buf, len, size, '.');
            len = put_unsigned(buf, len, size, (unsigned)v, 16);
            break;
        }
        case 'F': {
            union {
                double d;
                unsigned w[2];
            } u;
            u.d = va_arg(ap, double);
            len = put_unsigned(buf, len, size, u.w[1], 16);
            len = put_char(buf, len, size, ':');
            len = put_unsigned(buf, len, size, u.w[0], 16);
            break;
        }
        default: len = put_char(buf, len, size, *fmt); break;
        }
    }
    if (size > 0) buf[len < size - 1 ? len : size - 1] = 0;
    return len;
}

static int my_format(char* buf, int size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int len = my_vformat(buf, size, fmt, ap);
    va_end(ap);
    return len;
}

static void formatter(void) {
    static const char text[] = "0123456789";
    base_pointer = text;
    char buf[80];
    int len = my_format(buf, sizeof buf, "[%d|%u|%x|%c|%s|%p|%%]", -1234, 0xFFFFFFFEu, 0xBEEFu, 'Q',
                        "str", text + 7);
    printf("%d %s\n", len, buf);
    len = my_format(buf, 8, "%s=%d", "truncated", 99);
    printf("%d %s\n", len, buf);
    len = my_format(buf, sizeof buf, "%d %d %d %d %d %d %d", 1, -2, 3, -4, 5, -6, 0x7FFFFFFF);
    printf("%d %s\n", len, buf);
    len = my_format(buf, sizeof buf, "%d%F%L%c%F%d%L", 1, 0.5, 0x1122334455667788ULL, '|', -2.0, -3,
                    -1LL);
    printf("%d %s\n", len, buf);
}

int main(void) {
    int_arguments();
    named_parameters();
    pointer_arguments();
    list_passing();
    wide_arguments();
    more_wide_arguments();
    formatter();
    return 0;
}

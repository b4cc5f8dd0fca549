#ifndef __CORVIDA_STDLIB_H
#define __CORVIDA_STDLIB_H
#include <corvida.h>
#include <corvida/decimal_to_double.h>

#ifndef __CORVIDA_SIZE_T
#define __CORVIDA_SIZE_T
typedef __corvida_size_t size_t;
#endif
#ifndef NULL
#define NULL ((void*)0)
#endif

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 32767

typedef struct {
    int quot;
    int rem;
} div_t;

typedef struct {
    long quot;
    long rem;
} ldiv_t;

typedef struct {
    long long quot;
    long long rem;
} lldiv_t;

/* Ends the run with `status` as its exit value, as if main had returned it. */
static void exit(int status) {
    __corvida_halt(status);
}
/* Ends the run with exit value 134, what a shell reports for a host program that aborts
   (128 + SIGABRT); a failed assert ends the same way. */
static void abort(void) {
    __corvida_halt(__CORVIDA_ABORT_STATUS);
}

static int abs(int v) {
    return v < 0 ? -v : v;
}
static long labs(long v) {
    return v < 0 ? -v : v;
}

static long long llabs(long long v) {
    return v < 0 ? -v : v;
}

static div_t div(int num, int den) {
    div_t r;
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

static ldiv_t ldiv(long num, long den) {
    ldiv_t r;
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

static lldiv_t lldiv(long long num, long long den) {
    lldiv_t r;
    r.quot = num / den;
    r.rem = num % den;
    return r;
}

/* Digit value of c in bases up to 36, or 36 when c is no digit. */
static int __corvida_digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
}

/* The common part of strtol and strtoul: optional white space and sign, a base prefix, digits.
   Returns the magnitude, saturated at `limit` (with *overflow set); *negative tells the sign.
   *end points after the last digit used, or at s when there was no number. */
static unsigned long __corvida_parse_integer(const char* s, char** end, int base,
                                             unsigned long limit, int* negative, int* overflow) {
    const char* p = s;
    const char* digits;
    unsigned long value = 0;
    *negative = 0;
    *overflow = 0;
    if (end) *end = (char*)s;
    if (base < 0 || base == 1 || base > 36) return 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    if (*p == '+' || *p == '-') *negative = *p++ == '-';
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        __corvida_digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    digits = p;
    for (;; p++) {
        int d = __corvida_digit_value(*p);
        if (d >= base) break;
        if (value > (limit - (unsigned long)d) / (unsigned long)base)
            *overflow = 1;
        else
            value = value * (unsigned long)base + (unsigned long)d;
    }
    if (p == digits) return 0;
    if (end) *end = (char*)p;
    return *overflow ? limit : value;
}

static long strtol(const char* s, char** end, int base) {
    int negative;
    int overflow;
    /* The most negative long has a magnitude one above the largest. */
    unsigned long magnitude = __corvida_parse_integer(
        s, end, base, (unsigned long)__CORVIDA_LONG_MAX + 1UL, &negative, &overflow);
    if (negative) return magnitude == 0 ? 0 : -(long)(magnitude - 1UL) - 1L;
    return magnitude > (unsigned long)__CORVIDA_LONG_MAX ? __CORVIDA_LONG_MAX : (long)magnitude;
}

static unsigned long strtoul(const char* s, char** end, int base) {
    int negative;
    int overflow;
    unsigned long magnitude =
        __corvida_parse_integer(s, end, base, (unsigned long)-1, &negative, &overflow);
    if (overflow) return (unsigned long)-1;
    return negative ? 0UL - magnitude : magnitude;
}

static int atoi(const char* s) {
    return (int)strtol(s, NULL, 10);
}
static long atol(const char* s) {
    return strtol(s, NULL, 10);
}

/* strtol's parse for 64-bit results: the magnitude saturated at `limit`. */
static unsigned long long __corvida_parse_integer64(const char* s, char** end, int base,
                                                    unsigned long long limit, int* negative,
                                                    int* overflow) {
    const char* p = s;
    const char* digits;
    unsigned long long value = 0;
    unsigned long long before_limit;
    *negative = 0;
    *overflow = 0;
    if (end) *end = (char*)s;
    if (base < 0 || base == 1 || base > 36) return 0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    if (*p == '+' || *p == '-') *negative = *p++ == '-';
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        __corvida_digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    /* One division up front; each digit then checks against it. */
    before_limit = limit / (unsigned long long)base;
    digits = p;
    for (;; p++) {
        int d = __corvida_digit_value(*p);
        if (d >= base) break;
        if (*overflow) continue;
        if (value > before_limit) {
            *overflow = 1;
        } else {
            unsigned long long scaled = value * (unsigned long long)base;
            if (scaled > limit - (unsigned long long)d)
                *overflow = 1;
            else
                value = scaled + (unsigned long long)d;
        }
    }
    if (p == digits) return 0;
    if (end) *end = (char*)p;
    return *overflow ? limit : value;
}

static long long strtoll(const char* s, char** end, int base) {
    int negative;
    int overflow;
    unsigned long long magnitude =
        __corvida_parse_integer64(s, end, base, 9223372036854775808ULL, &negative, &overflow);
    if (negative) return magnitude == 0 ? 0 : -(long long)(magnitude - 1ULL) - 1LL;
    return magnitude > 9223372036854775807ULL ? 9223372036854775807LL : (long long)magnitude;
}

static unsigned long long strtoull(const char* s, char** end, int base) {
    int negative;
    int overflow;
    unsigned long long magnitude =
        __corvida_parse_integer64(s, end, base, 18446744073709551615ULL, &negative, &overflow);
    if (overflow) return 18446744073709551615ULL;
    return negative ? 0ULL - magnitude : magnitude;
}

static long long atoll(const char* s) {
    return strtoll(s, NULL, 10);
}

/* Whether s starts with `word` in either case. */
static int __corvida_starts_with_word(const char* s, const char* word) {
    for (; *word; s++, word++)
        if ((*s | 32) != *word) return 0;
    return 1;
}

/* The value of hexadecimal digits (after "0x") with an optional point and binary exponent,
   rounded to the nearest double; *end is set past them. Returns -1 when no digit follows. */
static double __corvida_parse_hex_float(const char* p, const char** end) {
    unsigned long long mantissa = 0;
    int exponent = 0, any = 0, sticky = 0, length = 0, keep, drop;
    int point = 0;
    for (;; p++) {
        int d = __corvida_digit_value(*p);
        if (*p == '.' && !point) {
            point = 1;
            continue;
        }
        if (d >= 16) break;
        any = 1;
        if (mantissa >> 56) {
            /* Beyond 60 bits a digit only counts as something more. */
            sticky |= d != 0;
            if (!point) exponent += 4;
        } else {
            mantissa = (mantissa << 4) | (unsigned long long)d;
            if (point) exponent -= 4;
        }
    }
    if (!any) return -1.0;
    if ((*p == 'p' || *p == 'P')) {
        const char* q = p + 1;
        int negative = 0, e = 0;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (*q >= '0' && *q <= '9') {
            for (; *q >= '0' && *q <= '9'; q++)
                if (e < 100000) e = e * 10 + (*q - '0');
            exponent += negative ? -e : e;
            p = q;
        }
    }
    *end = p;
    if (mantissa == 0) return 0.0;
    for (length = 0; length < 64 && (mantissa >> length) != 0; length++)
        ;
    /* Below half the smallest subnormal. */
    if (exponent + length - 1 < -1075) return 0.0;
    /* Bits kept: 53, fewer in the subnormal range (value below 2^-1022). */
    keep = 53;
    if (exponent + length - 1 < -1022) keep = 53 - (-1022 - (exponent + length - 1));
    drop = length - keep;
    if (drop > 0) {
        unsigned long long rest = drop >= 64 ? mantissa : mantissa & ((1ULL << drop) - 1);
        unsigned long long half = 1ULL << (drop - 1);
        mantissa = drop >= 64 ? 0 : mantissa >> drop;
        if (rest > half || (rest == half && (sticky || (mantissa & 1)))) mantissa++;
        exponent += drop;
    }
    if (exponent > 1100) return __corvida_power_of_two(1023) * 2.0;
    return __corvida_scale((double)(unsigned int)(mantissa >> 32) * 4294967296.0 +
                               (double)(unsigned int)mantissa,
                           exponent);
}

/* Decimal numbers with an optional point and exponent, hexadecimal ones ("0x1.8p3"), "inf",
   "infinity" and "nan" (with an optional parenthesised tail), after white space and a sign;
   correctly rounded. */
static double strtod(const char* s, char** end) {
    const char* p = s;
    char digits[__CORVIDA_PARSE_DIGITS + 1];
    int count = 0;
    int point = 0;
    int seen_digit = 0;
    int cut_nonzero = 0;
    int negative = 0;
    double value;
    if (end) *end = (char*)s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (__corvida_starts_with_word(p, "inf")) {
        p += __corvida_starts_with_word(p, "infinity") ? 8 : 3;
        value = __corvida_power_of_two(1023) * 2.0;
    } else if (__corvida_starts_with_word(p, "nan")) {
        p += 3;
        if (*p == '(') {
            const char* q = p + 1;
            while ((*q >= '0' && *q <= '9') || ((*q | 32) >= 'a' && (*q | 32) <= 'z') || *q == '_')
                q++;
            if (*q == ')') p = q + 1;
        }
        value = __corvida_from_words(0x7ff80000U, 0);
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
               (value = __corvida_parse_hex_float(p + 2, &p)) >= 0.0) {
        /* Hexadecimal: value and p are set. */
    } else {
        while (*p == '0') {
            p++;
            seen_digit = 1;
        }
        for (; *p >= '0' && *p <= '9'; p++) {
            seen_digit = 1;
            point++;
            if (count < __CORVIDA_PARSE_DIGITS)
                digits[count++] = *p;
            else if (*p != '0')
                cut_nonzero = 1;
        }
        if (*p == '.' && (seen_digit || (p[1] >= '0' && p[1] <= '9'))) {
            p++;
            if (count == 0)
                for (; *p == '0'; p++) {
                    seen_digit = 1;
                    point--;
                }
            for (; *p >= '0' && *p <= '9'; p++) {
                seen_digit = 1;
                if (count < __CORVIDA_PARSE_DIGITS)
                    digits[count++] = *p;
                else if (*p != '0')
                    cut_nonzero = 1;
            }
        }
        if (!seen_digit) return 0.0;
        if (*p == 'e' || *p == 'E') {
            const char* q = p + 1;
            int exponent_negative = 0;
            int exponent = 0;
            if (*q == '+' || *q == '-') exponent_negative = *q++ == '-';
            if (*q >= '0' && *q <= '9') {
                for (; *q >= '0' && *q <= '9'; q++)
                    if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
                point += exponent_negative ? -exponent : exponent;
                p = q;
            }
        }
        /* Digits beyond those kept only matter as "something more". */
        if (cut_nonzero)
            digits[count++] = '1';
        else
            while (count > 0 && digits[count - 1] == '0')
                count--;
        value = count ? __corvida_decimal_to_double(digits, count, point) : 0.0;
    }
    if (end) *end = (char*)p;
    return negative ? -value : value;
}

static double atof(const char* s) {
    return strtod(s, NULL);
}

/* The pseudo-random generator of the C standard's example, so that sequences are reproducible
   from a seed. */
static unsigned long __corvida_rand_state = 1;

static int rand(void) {
    __corvida_rand_state = __corvida_rand_state * 1103515245UL + 12345UL;
    return (int)((__corvida_rand_state / 65536UL) % 32768UL);
}

static void srand(unsigned int seed) {
    __corvida_rand_state = seed;
}

/* The heap: a static arena of blocks, each a header followed by its payload, walked by size.
   First fit, a block split when the rest can hold another, free neighbours merged. */
#define __CORVIDA_HEAP_BYTES 262144

typedef struct {
    size_t size; /* payload bytes, a multiple of the header size */
    size_t used;
} __corvida_block;

static __corvida_block* __corvida_heap(void) {
    static __corvida_block arena[__CORVIDA_HEAP_BYTES / sizeof(__corvida_block)];
    if (arena[0].size == 0 && !arena[0].used)
        arena[0].size = sizeof(arena) - sizeof(__corvida_block);
    return arena;
}

static __corvida_block* __corvida_heap_end(void) {
    return (__corvida_block*)((char*)__corvida_heap() + __CORVIDA_HEAP_BYTES);
}

static __corvida_block* __corvida_next_block(__corvida_block* b) {
    return (__corvida_block*)((char*)(b + 1) + b->size);
}

/* Merges the free blocks that follow b into b. */
static void __corvida_absorb_free(__corvida_block* b) {
    __corvida_block* end = __corvida_heap_end();
    __corvida_block* next = __corvida_next_block(b);
    while (next < end && !next->used) {
        b->size += sizeof(__corvida_block) + next->size;
        next = __corvida_next_block(b);
    }
}

/* Gives the tail of b beyond `size` payload bytes back as a free block when it can hold one. */
static void __corvida_split(__corvida_block* b, size_t size) {
    if (b->size >= size + 2 * sizeof(__corvida_block)) {
        __corvida_block* rest = (__corvida_block*)((char*)(b + 1) + size);
        rest->size = b->size - size - sizeof(__corvida_block);
        rest->used = 0;
        b->size = size;
    }
}

static void* malloc(size_t n) {
    __corvida_block* b = __corvida_heap();
    __corvida_block* end = __corvida_heap_end();
    if (n > __CORVIDA_HEAP_BYTES) return NULL;
    if (n == 0) n = 1;
    n = (n + sizeof(__corvida_block) - 1) / sizeof(__corvida_block) * sizeof(__corvida_block);
    for (; b < end; b = __corvida_next_block(b)) {
        if (b->used) continue;
        __corvida_absorb_free(b);
        if (b->size >= n) {
            __corvida_split(b, n);
            b->used = 1;
            return b + 1;
        }
    }
    return NULL;
}

static void free(void* p) {
    __corvida_block* b;
    if (!p) return;
    b = (__corvida_block*)p - 1;
    b->used = 0;
    __corvida_absorb_free(b);
}

static void* calloc(size_t count, size_t size) {
    unsigned char* p;
    size_t total;
    size_t i;
    if (size && count > (size_t)-1 / size) return NULL;
    total = count * size;
    p = (unsigned char*)malloc(total);
    if (p)
        for (i = 0; i < total; i++)
            p[i] = 0;
    return p;
}

static void* realloc(void* p, size_t n) {
    __corvida_block* b;
    unsigned char* q;
    size_t i;
    if (!p) return malloc(n);
    if (n == 0) {
        free(p);
        return NULL;
    }
    if (n > __CORVIDA_HEAP_BYTES) return NULL;
    b = (__corvida_block*)p - 1;
    if (b->size < n) {
        /* Grow in place over free neighbours when they suffice. */
        size_t rounded =
            (n + sizeof(__corvida_block) - 1) / sizeof(__corvida_block) * sizeof(__corvida_block);
        b->used = 0;
        __corvida_absorb_free(b);
        b->used = 1;
        if (b->size >= rounded) {
            __corvida_split(b, rounded);
            return p;
        }
        q = (unsigned char*)malloc(n);
        if (!q) return NULL;
        for (i = 0; i < b->size; i++)
            q[i] = ((unsigned char*)p)[i];
        free(p);
        return q;
    }
    return p;
}

static void __corvida_swap_bytes(unsigned char* a, unsigned char* b, size_t n) {
    for (; n; n--, a++, b++) {
        unsigned char t = *a;
        *a = *b;
        *b = t;
    }
}

/* Restores the heap order below `root` among the first n elements. */
static void __corvida_sift_down(unsigned char* base, size_t root, size_t n, size_t size,
                                int (*compare)(const void*, const void*)) {
    for (;;) {
        size_t child = 2 * root + 1;
        if (child >= n) return;
        if (child + 1 < n && compare(base + child * size, base + (child + 1) * size) < 0) child++;
        if (compare(base + root * size, base + child * size) >= 0) return;
        __corvida_swap_bytes(base + root * size, base + child * size, size);
        root = child;
    }
}

/* Heapsort: no recursion and no extra memory, O(n log n) comparisons in every case. */
static void qsort(void* items, size_t n, size_t size, int (*compare)(const void*, const void*)) {
    unsigned char* base = (unsigned char*)items;
    size_t i;
    if (n < 2 || size == 0) return;
    for (i = n / 2; i > 0; i--)
        __corvida_sift_down(base, i - 1, n, size, compare);
    for (i = n - 1; i > 0; i--) {
        __corvida_swap_bytes(base, base + i * size, size);
        __corvida_sift_down(base, 0, i, size, compare);
    }
}

static void* bsearch(const void* key, const void* items, size_t n, size_t size,
                     int (*compare)(const void*, const void*)) {
    const unsigned char* base = (const unsigned char*)items;
    while (n) {
        const unsigned char* middle = base + n / 2 * size;
        int c = compare(key, middle);
        if (c == 0) return (void*)middle;
        if (c > 0) {
            base = middle + size;
            n -= n / 2 + 1;
        } else {
            n /= 2;
        }
    }
    return NULL;
}

#endif

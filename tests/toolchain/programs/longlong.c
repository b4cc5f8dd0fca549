/* long long and unsigned long long: every operator on values at the 32-bit boundary and at the
   ends of the range, division of negatives, shifts by 0 to 63, conversions to and from the other
   arithmetic types, constants, and 64-bit values in memory and through calls. Values are printed
   as two 32-bit hexadecimal halves, so the output does not depend on %lld. */
#include <stdio.h>

/* Runs 64-bit operators, conversions, switches, constants and calls on chosen values and prints
   labelled results for comparison as text. Most results pass through show, which splits them into
   halves with high_half and low_half; show_decimal instead divides out the digits and so tests
   division as well. The values table is shared by the binary, unary and narrowing tests, and its
   indices appear in the output, so reordering it changes the expected text. main calls the groups
   in a fixed order. */
typedef long long i64;
typedef unsigned long long u64;

/* Reads the value's memory as two 32-bit words instead of shifting, so printing does not rely on
   the shifts under test. Taking w[1] as the high word assumes little-endian word order. */
static unsigned high_half(u64 v) {
    union {
        u64 v;
        unsigned w[2];
    } u;
    u.v = v;
    return u.w[1];
}
static unsigned low_half(u64 v) {
    union {
        u64 v;
        unsigned w[2];
    } u;
    u.v = v;
    return u.w[0];
}
static void show(const char* label, u64 v) {
    printf(" %s=%08x%08x", label, high_half(v), low_half(v));
}

/* Decimal digits by repeated division, which exercises 64-bit division and remainder. */
static void show_decimal(const char* label, i64 v) {
    /* Room for 19 digits is enough, since the largest magnitude is 2^63 = 9223372036854775808. */
    char digits[24];
    int n = 0;
    /* Negating in unsigned arithmetic also works for I64_MIN, whose magnitude 2^63 has no signed
       form. */
    u64 magnitude = v < 0 ? 0 - (u64)v : (u64)v;
    /* The body runs at least once, so zero prints as 0. */
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    printf(" %s=%s", label, v < 0 ? "-" : "");
    /* The digits were stored lowest first and are printed from the end. */
    while (n > 0)
        putchar(digits[--n]);
}

#define I64_MAX 0x7FFFFFFFFFFFFFFFLL
/* Written as a subtraction because 9223372036854775808 does not fit in long long, so the minimum
   cannot be a negated literal. */
#define I64_MIN (-I64_MAX - 1)

static const i64 values[] = {0,
                             1,
                             -1,
                             7,
                             -7,
                             0x7FFFFFFF,
                             0x80000000LL,
                             0xFFFFFFFFLL,
                             0x100000000LL,
                             -0x100000000LL,
                             -0x80000001LL,
                             0x123456789ABCDEF0LL,
                             -1000000007LL,
                             I64_MAX,
                             I64_MIN};
/* The cast keeps comparisons with the int loop counters signed. */
#define COUNT (int)(sizeof values / sizeof values[0])

static void binary_operators(void) {
    for (int i = 0; i < COUNT; i++) {
        for (int j = 0; j < COUNT; j++) {
            i64 a = values[i], b = values[j];
            u64 ua = (u64)a, ub = (u64)b;
            printf("%d,%d", i, j);
            /* Wrapping arithmetic in unsigned, where signed would overflow. */
            show("+", ua + ub);
            show("-", ua - ub);
            show("*", ua * ub);
            show("&", (u64)(a & b));
            show("|", (u64)(a | b));
            show("^", (u64)(a ^ b));
            /* Skips division by zero and I64_MIN / -1, whose quotient 2^63 overflows. */
            if (b != 0 && !(a == I64_MIN && b == -1)) {
                show("/", (u64)(a / b));
                show("%", (u64)(a % b));
            }
            /* The unsigned forms need only the zero check: with an all-ones divisor the quotient
               is at most 1. */
            if (ub != 0) {
                show("u/", ua / ub);
                show("u%", ua % ub);
            }
            printf(" %d%d%d%d%d%d %d%d%d%d\n", a<b, a <= b, a> b, a >= b, a == b, a != b,
                   ua<ub, ua <= ub, ua> ub, ua >= ub);
        }
    }
    /* Signed arithmetic where it cannot overflow. */
    i64 x = -3000000000LL, y = 2000000000LL;
    printf("signed");
    show("+", (u64)(x + y));
    show("-", (u64)(x - y));
    /* -3000000000 * 2000000000 = -6 * 10^18, still inside the limit of about 9.22 * 10^18. */
    show("*", (u64)(x * y));
    show_decimal("x*y", x * y);
    show_decimal("max", I64_MAX);
    show_decimal("min", I64_MIN);
    printf("\n");
}

static void divisions(void) {
    static const i64 dividends[] = {7,       -7, 1000000000000LL, -1000000000000LL, I64_MIN,
                                    I64_MAX, -1, 0x100000001LL};
    /* There is no 0 and no -1 here, so every pair can be divided without a guard, I64_MIN
       included. */
    static const i64 divisors[] = {
        2, -2, 3, -3, 10, 0x100000000LL, -0x100000000LL, 1000000007, I64_MAX, I64_MIN};
    for (int i = 0; i < (int)(sizeof dividends / sizeof dividends[0]); i++) {
        printf("div %d:", i);
        for (int j = 0; j < (int)(sizeof divisors / sizeof divisors[0]); j++) {
            i64 a = dividends[i], b = divisors[j];
            /* Quotients truncate towards zero and remainders follow the dividend: -7 by 2 gives -3
               and -1, -7 by -2 gives 3 and -1. */
            show("q", (u64)(a / b));
            show("r", (u64)(a % b));
        }
        printf("\n");
    }
}

static void unary_operators(void) {
    for (int i = 0; i < COUNT; i++) {
        i64 a = values[i];
        u64 ua = (u64)a;
        printf("unary %d", i);
        /* Subtracting from zero in unsigned avoids the signed overflow that -a would cause for
           I64_MIN. */
        show("-", 0 - ua);
        show("~", (u64)~a);
        printf(" !=%d", !a);
        /* Unsigned copies may wrap: -1 increments to 0, and 0 decrements to all ones. */
        u64 inc = ua, dec = ua;
        inc++;
        --dec;
        show("++", inc);
        show("--", dec);
        /* The last result is 0 just for the values 0 and 1; 0 stops at the left operand and 1
           fails the right one. */
        printf(" if=%d ?=%d &&=%d", a ? 1 : 0, a ? 3 : 4, a && ua != 1);
        printf("\n");
    }
}

static void shifts(void) {
    u64 pattern = 0x8123456789ABCDEFULL;
    i64 negative = -0x123456789ALL;
    /* Stops at 63 because shifting a 64-bit value by 64 is undefined. */
    for (int s = 0; s < 64; s++) {
        printf("shift %d", s);
        show("<<", pattern << s);
        show(">>", pattern >> s);
        show("s>>", (u64)(negative >> s));
        show("1<<", 1ULL << s);
        /* The same amount held in a long long; the result must match the 1<< column, since the
           type of the amount does not affect the value. */
        i64 amount = s;
        show("<<ll", (u64)1 << amount);
        printf("\n");
    }
    /* Constant shift amounts take their own paths through the compiler. */
    printf("constant");
    show("<<0", pattern << 0);
    show("<<1", pattern << 1);
    show("<<31", pattern << 31);
    show("<<32", pattern << 32);
    show("<<33", pattern << 33);
    show("<<63", pattern << 63);
    show(">>1", pattern >> 1);
    show(">>31", pattern >> 31);
    show(">>32", pattern >> 32);
    show(">>33", pattern >> 33);
    show(">>63", pattern >> 63);
    /* An arithmetic shift rounds down: -0x123456789A >> 32 is -0x13, while shifts by 40 and 63
       leave -1. */
    show("s>>32", (u64)(negative >> 32));
    show("s>>40", (u64)(negative >> 40));
    show("s>>63", (u64)(negative >> 63));
    printf("\n");
    u64 v = 0xF0F0F0F00F0F0F0FULL;
    v <<= 4;
    /* -(2^39 - 1) shifted right by 36 rounds down to -8, not to -7. */
    i64 w = -0x7FFFFFFFFFLL;
    w >>= 36;
    int small = 1;
    small <<= 3LL; /* an int shifted by a long long amount stays an int */
    printf("assign");
    show("<<=", v);
    show(">>=", (u64)w);
    printf(" %d %d\n", small, (int)sizeof(small << 3LL));
}

static void conversions(void) {
    signed char sc = -100;
    unsigned char uc = 200;
    short s = -30000;
    unsigned short us = 60000;
    int i = -2000000000;
    unsigned u = 4000000000u;
    char c = 'z';
    _Bool b = 1;
    printf("widen");
    /* Widening follows the signedness of the source: sc = -100 becomes ffffffffffffff9c and uc =
       200 becomes 00000000000000c8. */
    show("sc", (u64)(i64)sc);
    show("uc", (u64)(i64)uc);
    show("s", (u64)(i64)s);
    show("us", (u64)(i64)us);
    show("i", (u64)(i64)i);
    show("u", (u64)(i64)u);
    show("c", (u64)(i64)c);
    show("b", (u64)(i64)b);
    /* Going straight from a signed type to u64 still sign-extends, so this matches the i line
       above. */
    show("iu", (u64)i);
    show("su", (u64)s);
    printf("\n");
    for (int k = 0; k < COUNT; k++) {
        i64 v = values[k];
        /* For 0x100000000 the integer conversions give 0 because they keep low bits, but _Bool
           gives 1 because it tests the whole value. */
        printf("narrow %d %d %u %d %d %u %d %d\n", k, (int)v, (unsigned)v, (short)v,
               (unsigned short)v, (unsigned char)v, (signed char)v, (_Bool)v);
    }
    /* The usual arithmetic conversions with narrower operands. */
    i64 m = -1;
    unsigned big = 0xFFFFFFFFu;
    /* An unsigned int operand is converted to i64, so -1 stays below both big and 0u; once u64 is
       involved, -1 becomes the largest value. All four results are 1. */
    printf("mixed %d %d %d %d", m<big, m<0u, (u64)m> big, -1 + 0ULL> 1ULL);
    show("i+ll", (u64)(i + (i64)u));
    show("u*ll", (u64)(u * 3LL));
    /* One operand is widened before the multiplication, because 4 * 10^18 does not fit in an int. */
    show("int*int", (u64)((i64)i * i));
    /* 4000000000 squared is 1.6 * 10^19, which fits in u64 but not in i64. */
    show("u*u", (u64)u * u);
    show("ull*-1", 5ULL * -1);
    printf("\n");
    /* Compound assignment between long long and narrower types. */
    i64 acc = 5;
    /* The steps build on each other: -1999999995, 5999999985, 1999999985, 285714283, then 14283
       after the remainder. Shifted by 20 and passed through the bit operations, it ends as
       0x37CB000FC. */
    acc += i;
    acc *= -3;
    acc -= u;
    acc /= 7;
    acc %= 100000;
    acc <<= 20;
    acc |= 3;
    acc ^= 0xFF;
    acc &= ~1LL;
    int narrow = 100;
    /* Computed in 64 bits, then cut to the low word: 100 + 5 = 105. */
    narrow += 0x100000005LL;
    unsigned unarrow = 10;
    /* The product is 0x1E0000000A, whose low word is 10 again. */
    unarrow *= 0x300000001ULL;
    short snarrow = 7;
    snarrow -= 10LL;
    printf("compound");
    show("acc", (u64)acc);
    printf(" %d %u %d\n", narrow, unarrow, snarrow);
}

static void floating_conversions(void) {
    /* Around 2^53 a double can no longer hold every integer: 2^53 - 1 is exact, 2^53 + 1 rounds to
       2^53, and -(2^53 + 3) rounds to -(2^53 + 4), ties going to the even neighbour. */
    static const i64 to_double[] = {0,
                                    -1,
                                    0x7FFFFFFF,
                                    0x80000000LL,
                                    0x1FFFFFFFFFFFFFLL,
                                    0x20000000000001LL,
                                    -0x20000000000003LL,
                                    I64_MAX,
                                    I64_MIN,
                                    0x123456789ABCDEFLL};
    for (int k = 0; k < (int)(sizeof to_double / sizeof to_double[0]); k++) {
        i64 v = to_double[k];
        double d = (double)v;
        float f = (float)v;
        union {
            double d;
            unsigned w[2];
        } du;
        union {
            float f;
            unsigned w;
        } fu;
        du.d = d;
        fu.f = f;
        printf("ll to fp %d %08x:%08x %08x\n", k, du.w[1], du.w[0], fu.w);
    }
    /* Doubles just above 2^63 are 2048 apart. 0x8000000000000401 is 1025 above 2^63, just over
       half a step, and so rounds up; 0xFFFFFFFFFFFFF400 is an exact tie. */
    static const u64 unsigned_to_double[] = {0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL,
                                             0x8000000000000401ULL, 0xFFFFFFFFFFFFF400ULL,
                                             0xFFFFFFFFFFFFFBFFULL, 0x80000000ULL};
    for (int k = 0; k < (int)(sizeof unsigned_to_double / sizeof unsigned_to_double[0]); k++) {
        u64 v = unsigned_to_double[k];
        union {
            double d;
            unsigned w[2];
        } du;
        du.d = (double)v;
        union {
            float f;
            unsigned w;
        } fu;
        fu.f = (float)v;
        printf("ull to fp %d %08x:%08x %08x\n", k, du.w[1], du.w[0], fu.w);
    }
    static const double from_double[] = {0.0,
                                         -0.0,
                                         0.99,
                                         -0.99,
                                         2.5,
                                         -2.5,
                                         1e18,
                                         -1e18,
                                         4294967296.5,
                                         -4294967296.5,
                                         9.2233720368547748e18,
                                         -9.2233720368547758e18,
                                         123456789012.75};
    for (int k = 0; k < (int)(sizeof from_double / sizeof from_double[0]); k++) {
        double d = from_double[k];
        printf("fp to ll %d", k);
        show_decimal("ll", (i64)d);
        /* Converting -1.0 or less to unsigned is undefined, but -0.99 truncates to 0 and is
           allowed through. */
        if (d > -1.0) show("ull", (u64)d);
        float f = (float)d;
        /* Narrowing to float can round the value up to 2^63, which i64 cannot hold, so the range
           is checked again on f. The lower bound still lets -2^63 through. */
        if (f < 9.2e18f && f > -9.3e18f) show_decimal("fll", (i64)f);
        printf("\n");
    }
    static const double to_unsigned[] = {9223372036854775808.0, 1.8446744073709550e19, 1e19,
                                         12345678901234567890.0};
    for (int k = 0; k < (int)(sizeof to_unsigned / sizeof to_unsigned[0]); k++) {
        printf("fp to ull %d", k);
        show("ull", (u64)to_unsigned[k]);
        float f = (float)to_unsigned[k];
        /* 1.8446744073709550e19 rounds to 2^64 as a float, out of range for u64, and is skipped. */
        if (f < 1.8e19f) show("fll", (u64)f);
        printf("\n");
    }
    /* Mixed arithmetic converts the long long to double. */
    i64 big = 0x20000000000001LL;
    double half = 0.5;
    union {
        double d;
        unsigned w[2];
    } du;
    /* 2^53 + 1 becomes 2^53 when converted, and adding 0.5 does not change it. The comparison
       printed below converts in the same way and gives 0. */
    du.d = big + half;
    printf("mixed fp %08x:%08x %d\n", du.w[1], du.w[0], big > 9007199254740992.0);
}

/* A long long controlling a switch: the case values differ only in the high word, only in the
   low word, or in both; a dense run of small values may become a jump table. */
static int classify(i64 v) {
    switch (v) {
    case 0: return 1;
    case -1: return 2;
    case 0x100000000LL: return 3;
    case 0xFFFFFFFFLL: return 4;
    case I64_MIN: return 5;
    case 0x100000005LL: return 6;
    case 5: return 7;
    default: return 0;
    }
}
/* The labels 1 to 6 are dense, while 0x8000000000000001 has the same low word as 1, so the high
   word must be checked before the small cases are chosen. */
static int classify_unsigned(u64 v) {
    switch (v) {
    case 1:
    case 2: return 10;
    case 3: return 11;
    case 4: return 12;
    case 5: return 13;
    case 6: return 14;
    case 0x8000000000000001ULL: return 15;
    default: return -1;
    }
}

static void selection(void) {
    /* 0x500000000 has the case value 5 in its high word and must match nothing;
       -0x7FFFFFFFFFFFFFFF, seen as unsigned, is 0x8000000000000001 and yields 15. */
    static const i64 probes[] = {0,
                                 -1,
                                 0x100000000LL,
                                 0xFFFFFFFFLL,
                                 I64_MIN,
                                 0x100000005LL,
                                 5,
                                 0x500000000LL,
                                 -0x100000000LL,
                                 -0x7FFFFFFFFFFFFFFFLL,
                                 3,
                                 7};
    printf("switch");
    for (int k = 0; k < (int)(sizeof probes / sizeof probes[0]); k++)
        printf(" %d/%d", classify(probes[k]), classify_unsigned((u64)probes[k]));
    printf("\n");
}

/* Constants of every form, and static data initialised with them. */
static i64 table[] = {1LL << 40,
                      -1,
                      0x7FFFFFFFFFFFFFFF,
                      4294967296,
                      0x100000000,
                      1000000000000,
                      -9223372036854775807LL - 1,
                      'A',
                      (i64)3.75e12,
                      0xFFFFFFFFFFFFFFFF / 3};
/* An unsuffixed hexadecimal constant may take an unsigned type, which 0x8000000000000000 needs;
   -1LL converts to all ones. */
static u64 unsigned_table[] = {0xFFFFFFFFFFFFFFFFULL,
                               18446744073709551615ull,
                               0x8000000000000000,
                               1ULL << 63,
                               -1LL,
                               ~0ULL >> 1};
/* With a 32-bit int, 0xFFFFFFFF fits unsigned int and has size 4, but the decimal 2147483648
   cannot become unsigned and moves to a 64-bit type of size 8. */
static int sizes[] = {sizeof 1LL,        sizeof 0x100000000, sizeof 4294967296, sizeof 0xFFFFFFFF,
                      sizeof 2147483648, sizeof(1LL + 1),    sizeof(1u + 1ULL), sizeof(u64)};
/* Not const: memory_and_calls multiplies it in place. */
i64 global_accumulator = -5;

static void constants(void) {
    printf("table");
    for (int k = 0; k < (int)(sizeof table / sizeof table[0]); k++)
        show("t", (u64)table[k]);
    printf("\nunsigned table");
    for (int k = 0; k < (int)(sizeof unsigned_table / sizeof unsigned_table[0]); k++)
        show("u", unsigned_table[k]);
    printf("\nsizes");
    for (int k = 0; k < (int)(sizeof sizes / sizeof sizes[0]); k++)
        printf(" %d", sizes[k]);
    printf("\nliterals");
    show("a", 0x0123456789abcdefLL);
    show("b", 01777777777777777777777ULL);
    show("c", 9223372036854775807);
    show("d", -4294967295LL);
    /* The unsigned int operand is widened first, so the result is 0xDEADBEEF0000 with nothing
       lost. */
    show("e", 0xDEADBEEFu * 0x10000ULL);
    printf(" %d %d\n", 0xFFFFFFFFFFFFFFFF > 0, -1LL < 0);
}

/* 64-bit values in structs, arrays, globals and through calls. */
struct record {
    char tag;
    i64 value;
    unsigned count;
    u64 mask;
};

static i64 add3(i64 a, i64 b, i64 c) {
    return a + b + c;
}
/* a is sign-extended before the multiplication: -3 * 0x100000000 = -12884901888. */
static i64 mix_ill(int a, i64 b) {
    return a * b;
}
static i64 mix_lli(i64 a, int b) {
    return a - b;
}
/* The int sum is formed first and then widened: 5 * 0x333333333 = 0xFFFFFFFFF. */
static u64 mix_iill(int a, int b, u64 c) {
    return (u64)(a + b) * c;
}
static i64 mix_iiill(int a, int b, int c, i64 d) {
    return a + b + c + d;
}
/* A different weight for each argument makes swapped or misplaced arguments show in the sum. The
   call below gives 396 + 8 * 2^32 = 0x80000018C. */
static i64 many(int a, i64 b, char c, i64 d, short e, u64 f, unsigned g, i64 h) {
    return a + b * 2 + c * 3 + d * 4 + e * 5 + (i64)f * 6 + g * 7 + h * 8;
}
/* Both floating arguments are truncated before the sum: 2.75 gives 2 and -1.5 gives -1, so the
   call below returns 2^40 + 1. */
static u64 mixed_with_double(double d, i64 v, float f) {
    return (u64)(v + (i64)d + (i64)f);
}
/* Works on a copy and returns it, so the caller's record stays as it was. */
static struct record bump(struct record r, i64 by) {
    r.value += by;
    r.mask <<= 1;
    r.count++;
    return r;
}
/* 20! still fits in 64 bits; 21! does not and wraps modulo 2^64, which is defined for unsigned
   values. */
static u64 factorial(unsigned n) {
    return n <= 1 ? 1 : n * factorial(n - 1);
}
static u64 fibonacci(int n) {
    u64 a = 0, b = 1;
    for (int k = 0; k < n; k++) {
        u64 next = a + b;
        a = b;
        b = next;
    }
    return a;
}
/* Remainders take the dividend's sign, so the loop can end with a negative a; the last line makes
   the result non-negative. */
static i64 gcd(i64 a, i64 b) {
    while (b != 0) {
        i64 t = a % b;
        a = b;
        b = t;
    }
    return a < 0 ? -a : a;
}

static void memory_and_calls(void) {
    struct record r = {'r', -12345678901LL, 3, 0x80000001ULL};
    struct record s = bump(r, 1LL << 33);
    printf("record %c %u %d", s.tag, s.count, (int)sizeof(struct record));
    show("v", (u64)s.value);
    show("m", s.mask);
    printf("\n");
    i64 array[6];
    i64* p = array;
    /* The elements are 0, 1 << 10, 2 << 20, 3 << 30, 4 << 40 and 5 << 50, so later ones reach into
       the high word. */
    for (int k = 0; k < 6; k++)
        array[k] = (i64)k << (k * 10);
    /* p now points to array[3]; the next statement adds array[2] and array[5] to it through
       negative and positive offsets. */
    p += 3;
    *p += p[-1] + p[2];
    /* Uses array[3] after the update through p, so that store must have reached memory. */
    global_accumulator *= array[3];
    printf("memory");
    show("p", (u64)*p);
    show("g", (u64)global_accumulator);
    printf(" %d\n", (int)(p - array));
    printf("calls");
    show("add3", (u64)add3(1LL << 32, -1, 0x7FFFFFFF));
    show("ill", (u64)mix_ill(-3, 0x100000000LL));
    show("lli", (u64)mix_lli(0x100000000LL, 1));
    show("iill", mix_iill(2, 3, 0x333333333ULL));
    show("iiill", (u64)mix_iiill(1, 2, 3, -10));
    show("many", (u64)many(1, 2, 'c', -4, 5, 6, 7u, 0x100000000LL));
    show("fp", mixed_with_double(2.75, 1LL << 40, -1.5f));
    /* An indirect call must pass the three 64-bit arguments just as the direct call does. */
    i64 (*op)(i64, i64, i64) = add3;
    show("pointer", (u64)op(1, 2, 3));
    printf("\n");
    printf("recursion");
    show_decimal("20!", (i64)factorial(20));
    show("21!", factorial(21));
    show_decimal("fib90", (i64)fibonacci(90));
    show_decimal("gcd", gcd(-600851475143LL, 6857LL * 1000000007LL));
    printf("\n");
}

/* The kind of code an embedded program uses 64 bits for: a wide accumulator, a hash and a
   random number generator. */
static void algorithms(void) {
    i64 accumulator = 0;
    for (int k = 0; k < 200; k++) {
        /* Samples stay within -32768 to 32767, and the largest k * 7919 is 1575881, so the int
           arithmetic cannot overflow. */
        int sample = (k * 7919) % 65536 - 32768;
        int coefficient = 32767 - k * 300;
        /* The cast makes the product and the running sum 64 bits wide; 200 products of up to about
           2^30 could exceed 32 bits. */
        accumulator += (i64)sample * coefficient;
    }
    u64 hash = 0xCBF29CE484222325ULL;
    const char* text = "The quick brown fox jumps over the lazy dog";
    for (const char* c = text; *c; c++) {
        /* Without the cast, a char above 127 could be sign-extended and disturb the upper bits of
           the hash. The xor comes before the multiplication, as in FNV-1a. */
        hash ^= (unsigned char)*c;
        hash *= 0x100000001B3ULL;
    }
    u64 state = 42;
    u64 mixed = 0;
    for (int k = 0; k < 100; k++) {
        /* The multiplication and addition wrap modulo 2^64, which the generator relies on. */
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        /* The remainder keeps the shift amount below 64 although k goes up to 99. */
        mixed ^= state >> (k % 64);
    }
    printf("algorithms");
    show_decimal("acc", accumulator);
    show("fnv", hash);
    show("lcg", state);
    show("mixed", mixed);
    printf("\n");
}

int main(void) {
    binary_operators();
    divisions();
    unary_operators();
    shifts();
    conversions();
    floating_conversions();
    selection();
    constants();
    memory_and_calls();
    algorithms();
    return 0;
}

/* C11 and GNU C that portable programs use: anonymous members, _Generic, statement expressions,
   __attribute__, the common __builtin functions, gcc's predefined macros, and stdio streams. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#error "this target is little-endian"
#endif
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__ || __CHAR_BIT__ != 8 || __SIZEOF_INT__ != 4
#error "unexpected predefined macros"
#endif

/* The unnamed members' fields are used as if they belonged to shape itself. radius shares its
   storage with w, so kind tells which one to read. */
struct shape {
    int kind;
    union {
        struct {
            int w, h;
        };
        int radius;
    };
    struct {
        unsigned visible : 1;
        unsigned layer : 7;
    };
};

/* The choice is made from the type alone and x is not evaluated. An array such as buf is converted
   to a pointer first and selects char *. */
#define TYPE_NAME(x)                                                                          \
    _Generic((x), int: "int", unsigned: "unsigned", long: "long", double: "double",            \
        float: "float", char *: "char *", const char *: "const char *", default: "other")

/* Each argument is evaluated once, into a temporary of its own type, and the last expression is
   the value of the block. MAX(next_value(), 15) compares 10 with 15 and leaves calls at 1, where a
   plain conditional macro could call twice. */
#define MAX(a, b)                                                                              \
    ({                                                                                         \
        __typeof__(a) _a = (a);                                                                \
        __typeof__(b) _b = (b);                                                                \
        _a > _b ? _a : _b;                                                                     \
    })

static int calls;
static int next_value(void) {
    return ++calls * 10;
}

__attribute__((noinline)) static int area(const struct shape* s) {
    return s->kind == 0 ? s->w * s->h : 3 * s->radius * s->radius;
}

struct __attribute__((packed)) tagged {
    int id;
} __attribute__((unused));

int __attribute__((unused)) spare;

enum status { IDLE, BUSY = 200 };
struct job {
    /* BUSY is 200, which needs all eight bits; read back as a signed field it would be -56 and not
       equal to BUSY. */
    enum status state : 8;
    unsigned tries : 4;
};

static int bits(unsigned v) {
    /* Zero has to leave first because __builtin_clz and __builtin_ctz are undefined for it. For
       0xF0F0 the counts 16, 4 and 8 are packed as 160408. */
    if (__builtin_expect(v == 0, 0)) return -1;
    return __builtin_clz(v) * 10000 + __builtin_ctz(v) * 100 + __builtin_popcount(v);
}

int main(void) {
    struct shape rect = {0, {{3, 4}}, {1, 5}};
    struct shape disc;
    disc.kind = 1;
    disc.radius = 2;
    disc.visible = 0;
    disc.layer = 127;
    printf("%d %d %u %u %u\n", area(&rect), area(&disc), rect.visible, rect.layer, disc.layer);

    const char* text = "abc";
    char buf[4];
    printf("%s %s %s %s %s %s %s\n", TYPE_NAME(1), TYPE_NAME(1u), TYPE_NAME(2L), TYPE_NAME(1.5),
           TYPE_NAME(1.5f), TYPE_NAME(buf), TYPE_NAME(text));

    calls = 0;
    int m = MAX(next_value(), 15);
    /* The value is the final n: 0 + 3 + 6 + 9 = 18. */
    int counted = ({
        int i, n = 0;
        for (i = 0; i < 10; i++)
            if (i % 3 == 0) n += i;
        n;
    });
    printf("%d %d %d\n", m, calls, counted);

    printf("%d %d %d %d\n", bits(1), bits(0x80000000u), bits(0xF0F0u), bits(0));
    printf("%d %d %d\n", __builtin_popcountll(0xFFFFFFFFFFULL), __builtin_clzll(1ULL << 40),
           __builtin_ctzll(1ULL << 40));
    /* Top-level qualifiers are ignored, so int matches const int, while int and long stay distinct
       even where they have the same size. */
    printf("%d %d %d\n", __builtin_types_compatible_p(int, const int),
           __builtin_types_compatible_p(int, long), __builtin_constant_p(42));
    printf("%u %u\n", (unsigned)__builtin_offsetof(struct shape, radius),
           (unsigned)offsetof(struct shape, h));
    printf("%d %ld\n", __builtin_abs(-7), (long)__builtin_strlen("seven"));
    char copy[8];
    /* Only three bytes are copied next, without a terminator, so this clearing is what ends the
       string. */
    __builtin_memset(copy, 0, sizeof copy);
    __builtin_memcpy(copy, "gnu", 3);
    printf("%s %x\n", copy, __builtin_bswap32(0x11223344u));

    struct job j = {BUSY, 9};
    /* tries is promoted to int, so 9 - 10 is -1 and the test is true; unsigned arithmetic would
       wrap. */
    printf("%d %d %d\n", (int)j.state, j.state == BUSY, j.tries - 10 < 0);

    fprintf(stdout, "%s=%d\n", "fprintf", 1);
    fputs("fputs\n", stdout);
    fputc('c', stdout);
    putc('\n', stdout);
    fwrite("fwrite\n", 1, 7, stdout);
    fflush(stdout);
    FILE* missing = fopen("/no/such/file", "r");
    printf("%s\n", missing == NULL ? "fopen failed" : "fopen opened");
    return 0;
}

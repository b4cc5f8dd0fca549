/* 'long long' bit-fields: narrow ones within a word, ones that straddle the two words of their
   unit, wide ones, full 64-bit ones; their promotions, updates and static initialisers. */
#include <stddef.h>
#include <stdio.h>

/* Checks 64-bit bit-fields by printing layouts, promoted arithmetic and stored values as text.
   tag, lo, mid and top take 8 + 20 + 24 + 12 = 64 bits, which fills the first unit exactly and
   makes wide open the next one. main prints the static table before it passes the second entry to
   updates, which changes that entry in place; the later steps of updates work on what the earlier
   ones left, so their order decides the output. The other functions use local objects. */
struct mix {
    char tag;
    unsigned long long lo : 20;  /* within the first word */
    long long mid : 24;          /* straddles the two words */
    unsigned long long top : 12; /* within the second word */
    unsigned long long wide : 40;
    long long swide : 33; /* does not fit after wide: starts the next unit */
    unsigned long long u32 : 32;
    long long s32 : 32;
    long long full : 64;
    short after;
};

/* 7 + 30 + 27 bits make exactly 64, so d begins a second unit; the unnamed zero-width field closes
   that unit and pushes e into a third. */
struct packed_flags {
    unsigned long long a : 7, b : 30, c : 27; /* b straddles, all fill one unit */
    long long d : 1;
    long long : 0;
    unsigned long long e : 63;
};

union overlay {
    unsigned long long all;
    struct {
        unsigned long long low : 36;
        unsigned long long high : 28;
    } parts;
};

/* Members without an initialiser in the second entry start at zero. In the first entry,
   -4294967296 is the lowest value a signed 33-bit field can hold. */
static struct mix table[3] = {
    {1, 0xfffff, -1, 0xabc, 0x123456789aULL, -4294967296LL, 0xdeadbeefU, -2, -5, 7},
    {.mid = 0x7fffff, .wide = 0xffffffffffULL, .after = -1},
    {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
};

/* Through a call, so that the compiler does not warn about the values a field truncates. */
static long long same(long long v) {
    return v;
}

/* The casts give printf whole 64-bit arguments; a narrow field would otherwise be passed as int
   and no longer match %llu or %lld. */
static void show(const char* name, const struct mix* m) {
    printf("%s: tag=%d lo=%llu mid=%lld top=%llu wide=%llu swide=%lld u32=%llu s32=%lld "
           "full=%lld after=%d\n",
           name, m->tag, (unsigned long long)m->lo, (long long)m->mid, (unsigned long long)m->top,
           (unsigned long long)m->wide, (long long)m->swide, (unsigned long long)m->u32,
           (long long)m->s32, (long long)m->full, m->after);
}

static void layout(void) {
    printf("sizeof mix=%d after at %d\n", (int)sizeof(struct mix),
           (int)offsetof(struct mix, after));
    printf("sizeof packed_flags=%d overlay=%d\n", (int)sizeof(struct packed_flags),
           (int)sizeof(union overlay));
    /* With the low field in the low bits, 0x0123456789abcdef splits into low=789abcdef (36 bits)
       and high=123456. The two stores below then join up as fedcba9876543210. */
    union overlay o;
    o.all = 0x0123456789abcdefULL;
    printf("overlay low=%llx high=%llx\n", (unsigned long long)o.parts.low,
           (unsigned long long)o.parts.high);
    o.parts.high = 0xfedcba9;
    o.parts.low = 0x876543210ULL;
    printf("overlay all=%llx\n", o.all);
}

static void promotions(void) {
    struct mix m = {0};
    int minus = -13;
    /* A 20-bit unsigned field promotes to int, so -13 % 61 stays -13 and 61 - 62 is negative. */
    m.lo = 61;
    m.mid = -100;
    /* A full 32-bit unsigned field promotes to unsigned int: adding 1 wraps to 0, while
       subtracting 0x100000000LL is done in 64 bits and gives -1. */
    m.u32 = 0xffffffffU;
    m.s32 = -1;
    /* 5 - 6 wraps in 40 bits to 1099511627775; with 6ULL it wraps in 64 bits, and with 6LL it is
       simply -1. */
    m.wide = 5;
    printf("sizes %d %d %d %d %d\n", (int)sizeof(m.lo + 0), (int)sizeof(m.mid + 0),
           (int)sizeof(m.u32 + 0), (int)sizeof(m.wide + 0), (int)sizeof(m.full + 0));
    printf("lo: %d %d\n", minus % m.lo, m.lo - 62 < 0);
    printf("mid: %d %d\n", m.mid / 7, m.mid >> 2);
    printf("u32: %u %d %d\n", m.u32 + 1, m.u32 > 0, m.u32 - 0x100000000LL < 0);
    printf("s32: %d %d\n", m.s32 + 1, m.s32 < 0);
    /* a field of more than 32 bits: arithmetic wraps at its width, unless the other operand is
       a whole long long */
    printf("wide: %llu %llu %lld\n", (unsigned long long)(m.wide - 6),
           (unsigned long long)(m.wide - 6ULL), (long long)(m.wide - 6LL));
    /* This is 2^40 - 16, so in 40 bits adding 0x20 leaves 0x10, negation gives 0x10 and the square
       is 0x100. */
    m.wide = 0xfffffffff0ULL;
    m.swide = 0xffffffffLL;
    printf("wrap: %llx %llx %llx %llx %llx\n", (unsigned long long)(m.wide + 0x20),
           (unsigned long long)(m.wide << 8), (unsigned long long)~m.wide,
           (unsigned long long)-m.wide, (unsigned long long)(m.wide * m.wide));
    printf("mixed: %lld %lld %llx\n", (long long)(m.swide + m.swide), (long long)(m.swide * 2),
           (unsigned long long)(m.swide + m.wide));
    printf("conditional: %llx\n", (unsigned long long)(minus < 0 ? m.wide + 0x20 : m.wide));
}

static void updates(struct mix* p) {
    long long sum = 0;
    p->lo = same(0x12345678); /* truncated to 20 bits */
    p->mid = same(0x1234567); /* 24 bits: sign bit set */
    p->top = 4095;
    /* Keeps the low 40 bits, 0x9876543210. */
    p->wide = same(0xfedcba9876543210LL);
    p->swide = same(0x1ffffffffLL); /* 33 bits, reads back -1 */
    p->u32 = same(0x1fffffffeLL);
    p->s32 = same(0x80000000LL);
    p->full = 0x8000000000000001LL;
    p->after = 300;
    show("stored", p);
    /* An assignment yields the value the field holds afterwards, not the right-hand side:
       -8388608, -4294967296 and 1 here. */
    printf("assignment values %lld %lld %llu\n", (long long)(p->mid = same(0x800000)),
           (long long)(p->swide = same(0x100000000LL)), (unsigned long long)(p->top = same(4097)));
    /* 0x45678 + 0xff000 = 0x144678, and the carry out of bit 19 is dropped, leaving 0x44678. */
    p->lo += 0xff000;
    p->mid -= 5;
    p->top *= 3;
    p->wide += 0x100;
    /* 0x9876543310 shifted by 4 loses its top digit and becomes 0x8765433100. */
    p->wide <<= 4;
    p->swide >>= 3;
    p->u32 |= 0x10;
    p->s32 ^= 0x7fffffff;
    p->full /= 3;
    show("updated", p);
    p->lo /= 7;
    p->mid %= 1000;
    p->wide >>= 12;
    p->wide &= 0xf0f0f0f0f0ULL;
    p->swide *= -3;
    /* 0xfffffffe - 0xfffffff0 leaves 14. */
    p->u32 -= 0xfffffff0U;
    printf("more: lo=%llu mid=%lld wide=%llx swide=%lld u32=%llu\n", (unsigned long long)p->lo,
           (long long)p->mid, (unsigned long long)p->wide, (long long)p->swide,
           (unsigned long long)p->u32);
    /* The three fields are set to their maximum, so the post-increments return the maximum and
       then wrap, wide and lo to 0 and mid to -8388608. The pre-decrements wrap back. */
    p->wide = 0xffffffffffULL;
    p->mid = 0x7fffff;
    p->lo = 0xfffff;
    printf("post %llu %lld %llu\n", (unsigned long long)p->wide++, (long long)p->mid++,
           (unsigned long long)p->lo++);
    printf("after %llu %lld %llu\n", (unsigned long long)p->wide, (long long)p->mid,
           (unsigned long long)p->lo);
    printf("pre %llu %lld %llu\n", (unsigned long long)--p->wide, (long long)--p->mid,
           (unsigned long long)--p->lo);
    for (int i = 0; i < 100; ++i) {
        /* swide enters the loop at 1610612736 and is given 4950014850 in total, past its limit of
           4294967295, so the stored value wraps on the way. */
        p->swide += i * 1000003LL;
        p->mid += i;
        sum += p->swide + p->mid;
    }
    printf("loop sum=%lld tag=%d after=%d\n", sum, p->tag, p->after);
}

static void flags(void) {
    struct packed_flags f = {0};
    f.a = 127;
    f.b = 0x3fffffff;
    f.c = 0x5555555;
    f.d = -1;
    f.e = 0x7fffffffffffffffULL;
    printf("flags %llu %llu %llu %lld %llx\n", (unsigned long long)f.a, (unsigned long long)f.b,
           (unsigned long long)f.c, (long long)f.d, (unsigned long long)f.e);
    /* Clearing b, which spans both words, must leave a and c on either side of it unchanged. */
    f.b = 0;
    f.d = 0;
    printf("flags %llu %llu %llu %lld\n", (unsigned long long)f.a, (unsigned long long)f.b,
           (unsigned long long)f.c, (long long)f.d);
}

int main(void) {
    layout();
    for (int i = 0; i < 3; ++i)
        show("table", &table[i]);
    promotions();
    updates(&table[1]);
    flags();
    return 0;
}

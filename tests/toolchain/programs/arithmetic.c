/* Integer operators, the usual arithmetic conversions and the integer promotions. */
#include <limits.h>
#include <stdio.h>

/* Zero, small values of both signs, and the edges of the 16-bit and 32-bit ranges; the pair loops
   below combine each value with every other and with itself. */
static int values[] = {0, 1, -1, 7, -7, 100, -100, 12345, -32768, 65535, INT_MAX, INT_MIN};
#define COUNT (int)(sizeof values / sizeof values[0])

static void divisions(void) {
    for (int i = 0; i < COUNT; i++) {
        for (int j = 0; j < COUNT; j++) {
            int a = values[i], b = values[j];
            unsigned ua = (unsigned)a, ub = (unsigned)b;
            /* INT_MIN / -1 is skipped because the quotient does not fit in an int. Its unsigned
               division is still printed; a zero divisor prints nothing. */
            if (b != 0 && !(a == INT_MIN && b == -1))
                printf("%d/%d=%d %d%%%d=%d ", a, b, a / b, a, b, a % b);
            if (ub != 0) printf("%u/%u=%u %u%%%u=%u\n", ua, ub, ua / ub, ua, ub, ua % ub);
        }
    }
}

static void products(void) {
    unsigned h = 2166136261u;
    for (int i = 0; i < COUNT; i++) {
        for (int j = 0; j < COUNT; j++) {
            unsigned p = (unsigned)values[i] * (unsigned)values[j];
            /* Folds all the products into one number that depends on their order. Unsigned
               arithmetic makes the overflow wrap instead of being undefined. */
            h = (h ^ p) * 16777619u;
        }
    }
    printf("product hash %u\n", h);
    /* Both large products just fit: 2147395600 lies below INT_MAX and -2147441940 above INT_MIN. */
    printf("%d %d %d\n", 46340 * 46340, -46341 * 46340, 3 * -7);
    /* The product is 0xFFFFFFFF, so it fills all 32 bits without a carry out and prints
       4294967295. */
    printf("%u\n", 0xFFFFu * 0x10001u);
}

static void comparisons(void) {
    /* Every pair, signed and unsigned, with operands whose difference overflows. */
    int n = 0;
    for (int i = 0; i < COUNT; i++) {
        for (int j = 0; j < COUNT; j++) {
            int a = values[i], b = values[j];
            unsigned ua = (unsigned)a, ub = (unsigned)b;
            /* One bit per operator, bit 0 for the signed less-than up to bit 9 for the unsigned
               greater-or-equal. Equal operands give 2 + 8 + 16 + 128 + 512 = 666, printed as 29a;
               0 against -1 gives ec, since -1 is the largest unsigned value. */
            int bits = (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 |
                       (a != b) << 5 | (ua < ub) << 6 | (ua <= ub) << 7 | (ua > ub) << 8 |
                       (ua >= ub) << 9;
            printf("%x", bits);
            n += bits;
        }
        printf("\n");
    }
    printf("comparison sum %d\n", n);
    /* Against constants, where a compiler may use immediate forms. */
    for (int i = 0; i < COUNT; i++) {
        int a = values[i];
        /* -32768 and 32767 are the ends of a signed 16-bit immediate, 40000 fits only an unsigned
           one, and 65536 fits neither. */
        printf("%d%d%d%d%d%d ", a < 0, a<100, a> - 32768, a <= 32767, a >= 65536,
               (unsigned)a < 40000u);
    }
    printf("\n");
    /* Prints 0 1 1: against 0u the -1 becomes 4294967295, while the two chars are promoted to int
       and compare as 255 > -1. */
    printf("%d %d %d\n", -1 < 0u, -1 < (int)0u, (unsigned char)-1 > (signed char)-1);
}

static void shifts_and_bits(void) {
    for (int i = 0; i < COUNT; i++) {
        int a = values[i];
        unsigned u = (unsigned)a;
        /* The count ends at 30, because a shift by 32 or more is undefined for a 32-bit operand. */
        for (int s = 0; s < 32; s += 5)
            printf("%x %x %x|", a >> s, u >> s, u << s);
        printf("%x %x %x %x %x %d\n", a & 0xF0F0, a | 0x0F0F, a ^ -1, ~a, ~u, !a);
    }
    int s = 3;
    /* Expects an arithmetic shift, which rounds down: -17 >> 3 is -3, whereas -17 / 8 is -2. */
    printf("%d %d\n", -17 >> s, -1 >> 31);
}

static void conversions(void) {
    for (int i = 0; i < COUNT; i++) {
        int a = values[i];
        signed char c = (signed char)a;
        unsigned char uc = (unsigned char)a;
        short sh = (short)a;
        unsigned short ush = (unsigned short)a;
        char plain = (char)a;
        printf("%d %d %d %d %d|", c, uc, sh, ush, plain);
        /* Promotions: the narrow operands become int before the arithmetic. */
        printf("%d %d %d %u\n", c + uc, sh * 2, uc << 4, ush + 0u);
    }
    unsigned char x = 200, y = 100;
    /* The sum is made in int, giving 300; the cast then keeps the low byte, 44. */
    printf("%d %d\n", x + y, (unsigned char)(x + y));
    int neg = -5;
    unsigned pos = 3;
    /* The unsigned operand converts the -5, so the same sum prints as 4294967294 and then as -2. */
    printf("%u %d\n", neg + pos, neg + (int)pos);
    long l = -3;
    /* The inner cast cuts the value to 32 bits first, so the result is 4294967293 even where long
       is wider. */
    printf("%ld %lu\n", l * 4, (unsigned long)(unsigned)l);
}

static void operators(void) {
    int a = 5, b = 10, calls = 0;
    a += 3;
    b -= a;
    a *= b;
    a /= 3;
    b %= 7;
    a <<= 4;
    b >>= 1;
    a &= 0xFF;
    b |= 0x100;
    a ^= 0x55;
    /* a runs through 8, 16, 5, 80, 80 and 5, and b through 2, 2, 1 and 257. */
    printf("%d %d\n", a, b);
    int i = 5;
    int j = i++;
    j += ++i * 10;
    int k = i--;
    k += --i * 10;
    /* Prints 5 75 57: j is 5 + 7 * 10 and k is 7 + 5 * 10, as the postfix forms yield the old
       value and the prefix forms the new one. */
    printf("%d %d %d\n", i, j, k);
    /* Short-circuit evaluation: the right operand must not run. */
    if (a > 0 || ++calls) {
    }
    if (a < 0 && ++calls) {
    }
    printf("calls %d %d %d %d\n", calls, !!a, a && b, 0 || 0);
    int t = a > b ? a : b;
    /* The commas order the steps, so the sum sees both increments: 6 + 258 = 264. */
    int u = (a++, b++, a + b);
    printf("%d %d %d %d\n", t, u, -a, +b);
    printf("%d %d %d\n", 'A', '\n', '\x7f' + '\101' + '\0');
    printf("%d %d %d %u %d\n", 0x7fffffff, 017, 0xFF, 4294967295u, (int)sizeof(int));
    printf("%d %d %d\n", (int)sizeof(char), (int)sizeof(short), (int)sizeof(unsigned));
}

int main(void) {
    divisions();
    products();
    comparisons();
    shifts_and_bits();
    conversions();
    operators();
    return 0;
}

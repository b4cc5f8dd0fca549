/* The 64-bit parts of the library against the host's: strtoll/strtoull/atoll with their
   saturation and end pointers, llabs/lldiv, the 64-bit limits, printf's ll and j conversions,
   and realloc keeping its contents while blocks move and grow. */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Feeds these strings to the signed and unsigned 64-bit parsers, then prints 64-bit values in many
   formats, divides them, and resizes heap blocks while checking what they hold. The four routines
   are independent and report only through printed text, so their order in main fixes the order of
   the output. */
static const char* const numbers[] = {
    "0",
    "-0",
    "42",
    "-42",
    "  +9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551615",
    "18446744073709551616",
    "-1",
    "99999999999999999999999",
    "0x7fffffffffffffff",
    "0XFFFFFFFFFFFFFFFF",
    "0777777777777777777777",
    "1000000000000",
    "12abc",
    "abc",
    "-",
    "4294967296",
    "-4294967297",
};

static void parse(void) {
    for (size_t i = 0; i < sizeof numbers / sizeof numbers[0]; i++) {
        char* end_signed;
        char* end_unsigned;
        /* Base 0 takes the base from the prefix: 0x is hexadecimal, a leading 0 octal, anything
           else decimal. The end offset shows how far parsing got: 12abc stops at +2, while abc and
           a lone minus convert nothing and give +0. For -1 the unsigned parser negates within 64
           bits and returns 18446744073709551615. */
        long long s = strtoll(numbers[i], &end_signed, 0);
        unsigned long long u = strtoull(numbers[i], &end_unsigned, 0);
        printf("%-26s %lld +%d %llu +%d\n", numbers[i], s, (int)(end_signed - numbers[i]), u,
               (int)(end_unsigned - numbers[i]));
    }
    printf("%lld %llx %lld %lld\n", strtoll("zz", NULL, 36), strtoull("-ff", NULL, 16),
           strtoll("777", NULL, 8), atoll("  -123456789012"));
}

static void formats(void) {
    static const long long values[] = {0,
                                       1,
                                       -1,
                                       4294967295LL,
                                       4294967296LL,
                                       -4294967296LL,
                                       LLONG_MAX,
                                       LLONG_MIN,
                                       1000000000000LL,
                                       99999999999999999LL};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; i++) {
        long long v = values[i];
        /* LLONG_MIN takes 20 characters with its sign, so it fills %020lld with no padding and
           leaves two spaces in %22lld. */
        printf("[%lld][%lli][%llu][%llx][%llX][%llo][%22lld][%-21lld|][%+.19lld][%#llx][%020lld]"
               "[% lld][%jd]\n",
               v, v, (unsigned long long)v, (unsigned long long)v, (unsigned long long)v,
               (unsigned long long)v, v, v, v, (unsigned long long)v, v, v, (intmax_t)v);
    }
    printf("[%llu][%llx][%#llo]\n", ULLONG_MAX, ULLONG_MAX, ULLONG_MAX);
    printf("[%lld][%lld][%llu]\n", (long long)INT64_MIN, (long long)INT64_MAX,
           (unsigned long long)UINT64_MAX);
    printf("[%d %lld %d %llu %d]\n", 1, -2LL, 3, 4ULL, 5);
    /* A zero with precision 0 prints no digits, so the first two fields are empty and five spaces;
       7 becomes 007. */
    printf("[%.0lld][%5.0llx][%.3llu]\n", 0LL, 0ULL, 7ULL);
}

static void arithmetic(void) {
    /* Division truncates toward zero and the remainder takes the dividend's sign: the quotient is
       -2333333333333 and the remainder -2. */
    lldiv_t d = lldiv(-7000000000001LL, 3LL);
    printf("%lld %lld %lld %lld\n", llabs(-5000000000LL), llabs(LLONG_MAX), d.quot, d.rem);
    d = lldiv(7000000000001LL, -1000000LL);
    printf("%lld %lld %d %d\n", d.quot, d.rem, (int)sizeof(int64_t), (int)sizeof(uint64_t));
}

static void grow_and_shrink(void) {
    char* p = (char*)malloc(10);
    char* blocker;
    int* numbers2;
    strcpy(p, "abcdefghi");
    p = (char*)realloc(p, 4000); /* grows in place or moves; the contents stay */
    printf("%s\n", p);
    blocker = (char*)malloc(16);
    p = (char*)realloc(p, 9000);
    printf("%s %d\n", p, p != blocker);
    /* Three bytes hold abc without the terminator, so the characters are printed one by one
       instead of with %s. */
    p = (char*)realloc(p, 3);
    printf("%c%c%c\n", p[0], p[1], p[2]);
    numbers2 = (int*)realloc(NULL, 4 * sizeof(int));
    for (int i = 0; i < 4; i++)
        numbers2[i] = i * i;
    /* Each pass doubles the block and fills only the new upper half; the lower half has to survive
       realloc for the sum below to come out right. */
    for (int n = 8; n <= 4096; n *= 2) {
        numbers2 = (int*)realloc(numbers2, (size_t)n * sizeof(int));
        for (int i = n / 2; i < n; i++)
            numbers2[i] = i * i;
    }
    {
        /* The squares of 0 to 4095 add up to 22898104320, which does not fit in 32 bits. */
        long long sum = 0;
        for (int i = 0; i < 4096; i++)
            sum += numbers2[i];
        printf("%lld\n", sum);
    }
    printf("%d\n", realloc(p, 0) == NULL);
    free(numbers2);
    free(blocker);
}

int main(void) {
    parse();
    formats();
    arithmetic();
    grow_and_shrink();
    return 0;
}

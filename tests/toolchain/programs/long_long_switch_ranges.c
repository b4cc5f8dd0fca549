/* Switches on long long with cases spread across both words. */
#include <stdio.h>
/* Tests GNU case ranges, which include both ends, on signed and unsigned 64-bit values. main
   probes the bounds and their neighbours: 0xffffffef gives 0 while 0xfffffff0 gives 2. */
static int r(long long x) {
    switch (x) {
    case -5 ... -1: return 1;
    /* The high word changes inside this range, so its bounds cannot be checked on the low word
       alone. */
    case 0xfffffff0LL ... 0x100000010LL: return 2;
    case -0x7fffffffffffffffLL - 1 ... -0x7ffffffffffffff0LL: return 3;
    case 0x7ffffffffffffff0LL ... 0x7fffffffffffffffLL: return 4;
    case 0 ... 0: return 5;
    case 100 ... 1000: return 6;
    }
    return 0;
}
static int ur(unsigned long long x) {
    /* ur(-16) is the first value of the upper range; ur(-17) falls just below it and returns 0. */
    switch (x) { case 0xfffffffffffffff0ULL ... 0xffffffffffffffffULL: return 7; case 1 ... 0x1ffffffffULL: return 8; }
    return 0;
}
int main(void) {
    long long v[] = {-6, -5, -3, -1, 0, 1, 99, 100, 0xffffffefLL, 0xfffffff0LL, 0x100000000LL, 0x100000010LL,
                     0x100000011LL, 1000, 1001, -0x7fffffffffffffffLL - 1,
                     -0x7ffffffffffffff0LL, -0x7fffffffffffffefLL, 0x7fffffffffffffefLL,
                     0x7ffffffffffffff0LL, 0x7fffffffffffffffLL};
    int i;
    for (i = 0; i < 21; i++) printf("%d", r(v[i]));
    printf(" %d%d%d%d%d\n", ur(-1), ur(-16), ur(-17), ur(1), ur(0x200000000ULL));
    return 0;
}

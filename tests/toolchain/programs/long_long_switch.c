/* A switch on a long long value. */
#include <stdio.h>
/* Maps 64-bit values to small codes through switches and prints them. Several probes share one
   word with a case label, such as 0x1ffffffff with 0xffffffff, so both words must be compared. */
static int kind(long long x) {
    switch (x) {
    case 0: return 1;
    case -1: return 2;
    case 0x100000000LL: return 3;
    case 0xffffffff: return 4;
    case -0x7fffffffffffffffLL - 1: return 5;
    default: return 9;
    }
}
static int ukind(unsigned long long x) {
    /* The label -1 is converted to the unsigned type and matches 2^64 - 1. */
    switch (x) { case -1: return 7; case 1ULL << 63: return 8; case 5: break; }
    return 0;
}
int main(void) {
    long long v[] = {0, -1, 0x100000000LL, 0xffffffffLL, -0x7fffffffffffffffLL - 1, 1, 0x1ffffffffLL, -0x100000000LL};
    int i;
    for (i = 0; i < 8; i++) printf("%d", kind(v[i]));
    printf(" %d%d%d%d\n", ukind(-1), ukind(1ULL << 63), ukind(5), ukind(0xffffffff));
    return 0;
}

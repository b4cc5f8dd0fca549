/* Integer operators and the usual conversions: signed and unsigned division, shifts, compound
   assignment on narrow types, comparisons at the ends of the range, _Bool. */
#include <stdio.h>
char c = -5; unsigned char uc = 250; short sh = -300; unsigned short us = 65000;
int main(void) {
    int a = 100, b = -7; unsigned ua = 100, ub = 7;
    printf("%d %d %d %d %d|", a + b, a - b, a * b, a / b, a % b);
    printf("%u %u %u|", ua / ub, ua % ub, ua * 3000000u);
    printf("%d %d %d|", b >> 1, b << 3, (int)((unsigned)b >> 28));
    c += 200; uc += 10; sh *= 200; us += 1000;
    printf("%d %d %d %d|", c, uc, sh, us);
    int mn = -2147483647 - 1, mx = 2147483647;
    printf("%d %d %d|", mn < mx, mx > mn, (int)((unsigned)mx + 1u) < 0);
    unsigned big = 3000000000u; int neg = -5;
    printf("%d %d %d|", big > 5u, neg < 3, (unsigned)neg > 3u);
    _Bool bb = 5; bb = bb + 1;
    printf("%d %d %d", bb, -7 / 2, -7 % 2);
    return 0;
}

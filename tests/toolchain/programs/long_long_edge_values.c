/* long long operators on values at the edges of both 32-bit words. */
#include <stdio.h>
/* Runs operators over every ordered pair of the edge values in v and folds the results into h, one
   slot per group of operators, so a differing slot points to the group at fault. mix rotates
   before its xor, which makes each hash depend on order. */
typedef long long ll;
typedef unsigned long long ull;
static ll v[] = {0, 1, -1, 2, -3, 0x7fffffffffffffffLL, -0x7fffffffffffffffLL - 1, 0x100000000LL,
                 0xffffffffLL, 0x80000000LL, -0x80000000LL, 0x123456789abcdefLL, -98765432109LL};
static ull h[12];
static void mix(int k, ull r) { h[k] = ((h[k] << 7) | (h[k] >> 57)) ^ r; }
int main(void) {
    int i, j, n = (int)(sizeof v / sizeof v[0]);
    for (i = 0; i < n; ++i)
        for (j = 0; j < n; ++j) {
            ll a = v[i], b = v[j];
            ull ua = (ull)a, ub = (ull)b;
            mix(0, ua + ub);
            mix(1, ua - ub);
            mix(2, ua * ub);
            mix(3, (ua & ub) ^ (ua | ub) << 1 ^ (ua ^ ub) << 2);
            /* v[6] is the lowest value; divided by -1 it would give 2^63, which long long cannot
               hold. Zero divisors are skipped too. */
            if (b != 0 && !(b == -1 && a == v[6])) {
                mix(4, (ull)(a / b));
                mix(5, (ull)(a % b));
            }
            if (ub != 0) {
                mix(6, ua / ub);
                mix(7, ua % ub);
            }
            mix(8, (ull)((a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 |
                         (a != b) << 5 | (ua < ub) << 6 | (ua <= ub) << 7 | (ua > ub) << 8 |
                         (ua >= ub) << 9));
            /* With j up to 12 the amount runs from 0 to 60 in steps of 5, crossing the word
               boundary between 30 and 35 and staying below 64. */
            mix(9, ua << (j * 5 % 64) ^ ua >> (j * 5 % 64));
            mix(10, (ull)(a >> (j * 5 % 64)));
        }
    for (i = 0; i < n; ++i) mix(11, (ull)-v[i] ^ ~(ull)v[i] << 1 ^ (ull)!v[i] << 2);
    for (i = 0; i < 12; ++i) printf("%x%08x%c", (unsigned)(h[i] >> 32), (unsigned)h[i], i == 11 ? '\n' : ' ');
    return 0;
}

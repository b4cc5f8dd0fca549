/* long long operators with constant operands, folded and not. */
#include <stdio.h>
/* Applies operators to nine run-time values with nine literal operands each and folds the results
   into one hash, printed at the end. mix rotates h left by 7 before the xor, so the order of
   results matters as well as their values. */
typedef long long ll;
typedef unsigned long long ull;
static ull h;
static void mix(ull r) { h = ((h << 7) | (h >> 57)) ^ r; }
/* Needs a and b in the caller's scope. The constant is pasted in as a literal, so comparisons are
   tested both as values and as branch conditions. */
#define OPS(c)                                                                                     \
    mix(a + (c)); mix(a - (c)); mix(a & (c)); mix(a | (c)); mix(a ^ (c));                          \
    mix((a == (c)) | (a != (c)) << 1 | (a < (c)) << 2 | (a <= (c)) << 3);                          \
    if (a == (c)) { mix(11); }                                                                     \
    if (a != (c)) { mix(13); }                                                                     \
    b = a; b += (c); mix(b); b -= (c) + (c); mix(b); b &= (c); b |= (c) >> 1; b ^= ~(c); mix(b);
int main(void) {
    ll v[] = {0, 1, -1, 0xffffffffLL, 0x100000000LL, -0x7fffffffffffffffLL - 1, 0x7fffffffffffffffLL,
              0x80000000LL, 12345678987654321LL};
    int i;
    for (i = 0; i < 9; i++) {
        ll a = v[i], b;
        OPS(0) OPS(1) OPS(-1) OPS(0xffffffffLL) OPS(0x100000000LL) OPS(0x80000000LL)
        OPS(-0x7fffffffffffffffLL - 1) OPS(0xfffffffeffffffffLL) OPS(-12345678987654321LL)
    }
    printf("%x%08x\n", (unsigned)(h >> 32), (unsigned)h);
    return 0;
}

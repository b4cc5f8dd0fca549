/* long long division, remainders, shifts, comparisons and conversions to the narrower types. */
#include <stdio.h>
#include <stdarg.h>
/* Prints quotients, shifts, comparisons and narrowing conversions of 64-bit values, mostly as two
   32-bit halves through px. Shifts run twice, first with amounts read from counts and then with
   the amounts written as constants. */
typedef long long ll;
typedef unsigned long long ull;
static void px(ull v) { printf("%x:%08x ", (unsigned)(v >> 32), (unsigned)v); }
/* Division truncates towards zero and the remainder takes the dividend's sign: -7 / 2 gives -3 and
   -1, and -5 / 0x100000000 gives 0 and -5. */
ll divs[][2] = {{-7, 2}, {7, -2}, {-7, -2}, {-0x100000001LL, 2}, {-0x7fffffffffffffffLL - 1, 3},
                {0x7fffffffffffffffLL, -0x100000000LL}, {-5, 0x100000000LL}};
int counts[] = {0, 1, 31, 32, 33, 63};
int main(void) {
    int i;
    for (i = 0; i < 7; ++i) { px(divs[i][0] / divs[i][1]); px(divs[i][0] % divs[i][1]); }
    printf("\n");
    for (i = 0; i < 6; ++i) {
        int c = counts[i];
        ll s = -0x123456789abLL; ull u = 0x8000000180000001ULL;
        px(s << c); px(s >> c); px(u << c); px(u >> c);
    }
    printf("\n");
    { ll s = -0x123456789abLL; ull u = 0x8000000180000001ULL;
      px(s << 0); px(s >> 0); px(u << 1); px(u >> 1); px(s << 31); px(s >> 31); px(u << 31); px(u >> 31);
      px(s << 32); px(s >> 32); px(u << 32); px(u >> 32); px(s << 33); px(s >> 33); px(u << 33);
      px(u >> 33); px(s << 63); px(s >> 63); px(u << 63); px(u >> 63); }
    printf("\n");
    { ll a = 0xffffffffLL, b = 0x100000000LL, m = -1, z = 0; ull ua = a, um = m;
      printf("%d%d%d%d %d%d%d%d %d%d%d%d\n", a < b, b < a, a <= b, b <= a, m < z, z < m, um < ua,
             ua < um, -1 < 0ULL, -1 < 0LL, 4294967295u > -1LL, (ll)0x80000000u > 0); }
    { int n = -5; unsigned un = 4000000000u; short sh = -300; unsigned char uc = 200;
      ll big = 0x1234567887654321LL;
      /* The source type decides the extension: n and sh are sign-extended, un and uc
         zero-extended. */
      px(n); px(un); px(sh); px(uc); px((ull)n); px(n + 0ULL); px(un + 1LL);
      /* Narrowing keeps the low bits, so short gets 0x4321, but _Bool tests the whole value:
         0x100000000 gives 1 although its low word is zero. */
      printf("%d %u %d %d %d %d %d\n", (int)big, (unsigned)big, (short)big, (signed char)big,
             (unsigned char)big, (_Bool)0x100000000LL, (_Bool)(big & 0)); }
    return 0;
}

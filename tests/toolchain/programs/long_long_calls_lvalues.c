/* long long through calls (in registers and on the stack), va_arg, and as every kind of
   lvalue. */
#include <stdio.h>
#include <stdarg.h>
/* Passes 64-bit values through fixed, variadic, struct and function-pointer calls, then updates
   them in globals, struct members, array elements and locals. px prints a value as its high and
   low 32-bit halves, so an error in one word can be told from an error in the other. main's array
   step relies on k advancing from one statement to the next. */
typedef long long ll;
typedef unsigned long long ull;
static void px(ull v) { printf("%x:%08x ", (unsigned)(v >> 32), (unsigned)v); }
struct Rec { char tag; ll value; int count; ull mask; };
struct Rec table[2] = {{'a', -2, 3, 0xf0f0f0f0f0f0f0f0ULL}, {'b', 1LL << 40, -1, ~0ULL}};
ll consts[] = {1LL << 40, -1ULL, 0x7fffffff * 2LL, (ll)-1 >> 1, 10000000000 / 3, -7LL % 3};
ull ones = -1;
ll pick(int a, ll b, int c, ll d) { return a + b + c + d; }
ll fifth(int a, int b, int c, int d, ll e, int f) { return a + b + c + d + e * 10 + f; }
ll sum(int n, ...) {
    va_list ap, again;
    ll s = 0; int i;
    va_start(ap, n);
    /* The copy is taken before any argument is read, so the second loop starts again at the first
       pair. */
    va_copy(again, ap);
    for (i = 0; i < n; ++i) s += va_arg(ap, int) + va_arg(ap, ll);
    for (i = 0; i < n; ++i) { va_arg(again, int); s -= 2 * va_arg(again, ll); }
    va_end(ap); va_end(again);
    return s;
}
/* r is the callee's own copy, so table[0] keeps its value when main passes it. */
struct Rec byValue(struct Rec r, ll add) { r.value += add; r.mask >>= 4; return r; }
static ll square(ll x) { return x * x; }
int main(void) {
    ll (*fp)(ll) = square;
    int i; ll arr[4] = {1, 2, 3, 4}; int k = 0;
    struct { unsigned f : 5; int g : 7; } bits = {3, -2};
    char ch = 100; int r = 7;
    for (i = 0; i < 6; ++i) px(consts[i]);
    px(ones); printf("\n");
    px(pick(1, 0x100000000LL, 2, -3)); px(fifth(1, 2, 3, 4, 0x123456789LL, 6));
    px(sum(3, 1, 10LL, 2, 0x100000000LL, 3, -30LL)); px(fp(-0x10000LL)); printf("\n");
    { struct Rec x = byValue(table[0], 5); printf("%c %d ", x.tag, x.count); px(x.value); px(x.mask); }
    table[1].value /= 3; table[1].mask <<= 60; px(table[1].value); px(table[1].mask); printf("\n");
    /* Each index must be evaluated once although the element is both read and written; k ends at
       3, so the last step is 4 >> 3 = 0. */
    arr[k++] += 0x100000000LL; arr[k++] *= -3; arr[k++] <<= 33; arr[k] >>= k;
    for (i = 0; i < 4; ++i) px(arr[i]);
    /* The sums are formed in 64 bits and cut on storing: r becomes 12, f becomes 4, g goes from
       -102 to 26 in 7 bits, and ch goes from 300 to 44. */
    r += 0x100000005LL; bits.f += 0x100000001LL; bits.g -= 100LL; ch *= 3LL;
    printf("%d %u %d %d\n", r, bits.f, bits.g, ch);
    { ll x = 0xffffffffLL, y; y = x++; px(y); px(x); y = --x; px(y); y = x--; px(y); px(x);
      x = 0; --x; px(x); ++x; px(x); px(k ? x + 1 : x - 1); px(!x ? 0x100000000LL : 5); }

    return 0;
}

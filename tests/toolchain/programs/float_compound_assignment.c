/* X op= y done in floating point for bit-fields, unsigned, char, long long and float lvalues;
   for 'long long' lvalues that are not variables (wide and word-crossing bit-fields, elements,
   members, objects behind pointers) the lvalue's place is computed once. */
#include <stdio.h>
struct B {
    unsigned a : 5;
    int b : 7;
};
struct Wide {
    unsigned long long low : 20;
    long long crossing : 24; /* bits 20 to 43: across the two words */
    long long wide : 40;
    unsigned long long uwide : 60;
    long long plain;
};

static int calls;
static struct Wide* pick(struct Wide* w) {
    ++calls;
    return w;
}

int main(void) {
    struct B s = {3, -5};
    s.a += 2.75;
    s.b *= 2.5;
    unsigned u = 3000000000u;
    u += 0.5;
    u -= 1e9;
    unsigned char c = 10;
    c *= 2.6;
    long long ll = 5;
    ll /= 2.0;
    float f = 1.0f;
    f += 1e-8;
    f -= 2;
    double d = 7;
    d -= u;
    printf("%d %d %u %d %d %d %d\n", s.a, s.b, u, c, (int)ll, (int)(f * 100), (int)(d / 1000));

    struct Wide w[2] = {{1, -3000000, -200000000000LL, 0x0fffffff00000000ULL, 1LL << 40},
                        {2, 4000000, 300000000000LL, 12345, -7}};
    w[0].crossing += 1.5;
    w[0].wide -= 2.25;
    w[0].uwide /= 3.0;
    w[1].crossing *= 2.0;
    w[1].wide *= -1.5;
    w[1].uwide += 0.75f;
    w[0].plain += 0.5;
    long long value = (w[1].wide += 1e3);
    printf("wide %d %lld %lld %llu / %d %lld %lld %llu / %lld %lld %lld\n", (int)w[0].low,
           (long long)w[0].crossing, (long long)w[0].wide, (unsigned long long)w[0].uwide,
           (int)w[1].low, (long long)w[1].crossing, (long long)w[1].wide,
           (unsigned long long)w[1].uwide, w[0].plain, w[1].plain, value);

    int i = 0;
    pick(&w[i++])->wide += 10.5;
    pick(&w[i++])->crossing -= 100.25;
    long long cells[3] = {1LL << 33, -5, 9}, *cell = cells;
    *cell++ *= 1.5;
    cells[i--] -= 0.5;
    printf("once %d %d %lld %lld / %lld %lld %lld %ld\n", calls, i, (long long)w[0].wide,
           (long long)w[1].crossing, cells[0], cells[1], cells[2], (long)(cell - cells));
    return 0;
}

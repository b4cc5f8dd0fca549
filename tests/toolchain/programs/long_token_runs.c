/* Constructs whose parse looks back over, or far past, many tokens: a struct initialised by an
   expression of its type or by elided braces after a long expression, long declarators, long
   runs of string literals, long constant expressions (folded) and switches with many cases. */
#include <stdio.h>

struct pair {
    int a;
    int b;
};
struct outer {
    struct pair p;
    int c;
};

#define T10(x) x + x + x + x + x + x + x + x + x + x
#define T100(x) T10(x) + T10(x) + T10(x) + T10(x) + T10(x) + T10(x) + T10(x) + T10(x) + \
                    T10(x) + T10(x)
#define T1000(x) T100(x) + T100(x) + T100(x) + T100(x) + T100(x) + T100(x) + T100(x) + \
                     T100(x) + T100(x) + T100(x)
#define P10 int, int, int, int, int, int, int, int, int, int
#define S10(s) s "0" s "1" s "2" s "3" s "4" s "5" s "6" s "7" s "8" s "9"
#define C10(n) case n##0: return 0x##n##0; case n##1: return 1; case n##2: return 2; \
                   case n##3: return 3; case n##4: return 4; case n##5: return 5;   \
                   case n##6: return 6; case n##7: return 7; case n##8: return 8;   \
                   case n##9: return 9;

/* the braces of the inner struct are elided on purpose */
#pragma GCC diagnostic ignored "-Wmissing-braces"

static struct pair make(int x) {
    struct pair r = {x, x + 1};
    return r;
}

static int wide(int (*(*f)(P10, P10, P10))(void), int k) {
    return (f == 0) + k;
}

static int (*(*pick(int k))(P10, P10, P10))(void) {
    (void)k;
    return 0;
}

static int cases(int x) {
    switch (x) {
        C10(1) C10(2) C10(3) C10(4) C10(5) C10(6) C10(7) C10(8) C10(9)
    case 200 ... 299:
        return -2;
    case 1000:
        return -3;
    }
    return -1;
}

static const char text[] = S10(S10("ab"));
static const int folded = T1000(3) - T1000(1) * 2;
static const double foldedFloat = T100(0.5) + T100(0.25);
static unsigned char bytes[] = {T10(1), T10(2), 300 - 45, T100(1) % 256, 7};

int main(void) {
    int v = 2;
    struct outer byValue = {make(T100(v) - T10(v)), 5};
    struct outer elided = {T100(v) + T10(v), T10(v) * 3, 6};
    const char* joined = S10(S10("cd"));
    printf("%d %d %d\n", byValue.p.a, byValue.p.b, byValue.c);
    printf("%d %d %d\n", elided.p.a, elided.p.b, elided.c);
    printf("%d %.2f %d %d %d\n", folded, foldedFloat, (int)sizeof text, (int)bytes[2],
           (int)bytes[3]);
    printf("%c%c %c%c\n", text[sizeof text - 4], text[sizeof text - 2], joined[100], joined[101]);
    printf("%d %d\n", wide(pick(1), 20), pick(2) == 0);
    printf("%d %d %d %d %d\n", cases(17), cases(93), cases(250), cases(1000), cases(5));
    return 0;
}

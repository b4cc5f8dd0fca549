/* Small static functions called from loops and expressions: each call must behave as a call,
   whether the compiler copies the body into its caller or keeps the call. */
#include <stdio.h>

struct rect {
    int w, h;
};
struct biquad {
    float b0, b1, b2, a1, a2, z1, z2;
};

static int counter;
static unsigned int seed = 12345;
static int table[64];

/* a single returned expression */
static int mix(int a, int b, int c) {
    return a + b * c;
}
/* a parameter used twice: its argument still runs once */
static int twice(int x) {
    return x + x;
}
/* the argument runs before the body, which reads what it changed */
static int peek(int v) {
    return v * 10 + counter;
}
/* parameters changed in the body, not in the caller */
static unsigned bump(unsigned v) {
    v += 5;
    v *= 3;
    return v;
}
/* arguments and results converted as at a call */
static unsigned char next_byte(unsigned char c) {
    return c + 1;
}
static int from_signed_char(signed char c) {
    return c;
}
static short narrow(short s) {
    return s;
}
static int truthy(_Bool b) {
    return b;
}
static float third(float f) {
    return f / 3;
}
static double widen(float f) {
    return f;
}
static int to_int(double d) {
    return d;
}
static char low_char(int v) {
    return v;
}
static long long scaled(long long a, int b) {
    return a * b + (a >> 3);
}
/* a struct passed by value: the callee's copy changes */
static int area(struct rect r) {
    r.w += 1;
    return r.w * r.h;
}
/* volatile accesses kept, each */
static void poke(volatile int* p, int v) {
    *p = v;
    *p += 1;
}
/* declarations and several statements before the return */
static float filter_step(struct biquad* f, float x) {
    float y = f->b0 * x + f->z1;
    f->z1 = f->b1 * x - f->a1 * y + f->z2;
    f->z2 = f->b2 * x - f->a2 * y;
    return y;
}
static unsigned next_random(void) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}
static void store(int* p, int v) {
    *p = v;
}
static int element(const int* a, int i) {
    return a[i];
}
static int read_and_advance(const int** pp) {
    return *(*pp)++;
}
static int second(int a, int b) {
    (void)a;
    return b;
}
static int shadow(int x) {
    int y = x * 2;
    return y + 1;
}
/* small functions made of small functions */
static int square(int x) {
    return x * x;
}
static int sum_of_squares(int a, int b) {
    return square(a) + square(b);
}
/* defined after its first caller */
static int defined_later(int);
/* recursive, directly and mutually */
static int factorial(int n) {
    return n <= 1 ? 1 : n * factorial(n - 1);
}
static int is_odd(unsigned n);
static int is_even(unsigned n) {
    return n == 0 ? 1 : is_odd(n - 1);
}
static int is_odd(unsigned n) {
    return n == 0 ? 0 : is_even(n - 1);
}
/* state in a static local, shared by every caller */
static int next_ticket(void) {
    static int issued;
    return ++issued;
}
/* variable arguments */
static int first_of(int n, ...) {
    return n;
}
__attribute__((noinline)) static int kept_as_call(int v) {
    return v - 1;
}
/* a loop in the body */
static unsigned ones(unsigned v) {
    unsigned n = 0;
    while (v) {
        n += v & 1;
        v >>= 1;
    }
    return n;
}

static int user_of_later(int v) {
    return defined_later(v) + 1;
}
static int defined_later(int v) {
    return v * 7;
}

int main(void) {
    int i, x = 3, k = 0, sum = 0;
    for (i = 0; i < 64; i++)
        table[i] = mix(i, i + 1, 3) ^ (int)next_random();
    for (i = 0; i < 64; i++)
        sum += element(table, i);
    printf("table %d\n", sum);

    i = 5;
    int t = twice(i++);
    printf("twice %d i %d\n", t, i);
    counter = 4;
    printf("peek %d\n", peek(counter++));
    printf("counter %d\n", counter);
    printf("bump %u x %d\n", bump(x), x);
    bump(x);
    t = second(k++, 5);
    printf("second %d k %d\n", t, k);
    printf("shadow %d\n", shadow(x + 1));
    /* values the compiler cannot fold, so that each conversion happens at run time */
    int wide[] = {511, 254, 200, 70000, 256, 0, -1, 300, -129};
    double reals[] = {1.0 / 3, 0.1, -7.9, 2.5e9 / 2};
    long long longs[] = {123456789012LL, -1};
    printf("bytes %d %d %d %d\n", next_byte(wide[0]), next_byte(wide[1]), from_signed_char(wide[2]),
           narrow(wide[3]));
    printf("truthy %d %d %d\n", truthy(wide[4]), truthy(wide[5]), truthy(wide[6]));
    printf("low char %d %d\n", low_char(wide[7]), low_char(wide[8]));
    printf("floats %.9g %.17g %d %d\n", third(reals[0]), widen(reals[1]), to_int(reals[2]),
           to_int(reals[3]));
    printf("long long %lld %lld\n", scaled(longs[0], -3), scaled(longs[1], 1 << 20));

    struct rect r = {3, 4};
    printf("area %d w %d\n", area(r), r.w);
    volatile int cell = 0;
    poke(&cell, 41);
    printf("cell %d\n", cell);

    struct biquad f = {0.25f, 0.5f, 0.25f, -0.5f, 0.125f, 0.0f, 0.0f};
    float y = 0.0f;
    for (i = 0; i < 32; i++)
        y = filter_step(&f, (i & 4) ? 1.0f : -1.0f) + y * 0.5f;
    printf("filter %.9g %.9g %.9g\n", y, f.z1, f.z2);

    int v = 0;
    printf("comma %d\n", (store(&v, 9), v));
    const int* walk = table;
    int first = read_and_advance(&walk);
    int next = read_and_advance(&walk);
    printf("advance %d %d %d\n", first, next, (int)(walk - table));
    printf("squares %d %d %d\n", sum_of_squares(3, 4), square(square(3)),
           square(2) + square(5) * twice(square(1)));
    printf("later %d %d\n", user_of_later(2), defined_later(3));
    printf("recursive %d %d %d\n", factorial(6), is_even(10), is_odd(7));
    int ticket = next_ticket();
    ticket = ticket * 10 + next_ticket();
    printf("tickets %d %d\n", ticket, next_ticket());
    printf("variadic %d kept %d\n", first_of(8, 1.5, "x"), kept_as_call(10));
    int (*through)(int) = twice;
    printf("pointer %d %d\n", through(21), twice(21));
    unsigned acc = 0;
    for (i = 0; i < 200; i++)
        acc += ones((unsigned)i * 2654435761u) + (unsigned)mix(i, 2, i) +
               (unsigned)(i < 100 ? twice(i) : peek(i));
    printf("acc %u\n", acc);
    while (next_random() % 17 != 3)
        k++;
    printf("draws %d seed %u\n", k, seed);
    return 0;
}

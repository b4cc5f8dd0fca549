/* Small static functions with branches, loops and early returns, called from loops, conditions
   and other calls: each call must behave as a call, whether the compiler copies the body into
   its caller or keeps the call. */
#include <stdio.h>

/* Each helper has a branch, a loop or an early return, and main prints its results for chosen
   inputs, mostly over the numbers in data. The count in calls is shared by counted_test and
   next_digit and is never reset, so each printed count includes the calls made by earlier
   sections. Moving or adding a call to either helper therefore changes the later lines of output.
   Helpers that take pointers change main's variables, while the others work on copies of their
   arguments. */
static int calls;
static int data[12] = {7, -3, 12, 0, 45, -20, 8, 8, 31, -1, 5, 16};

static int clamp(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
static int absval(int v) {
    if (v < 0) v = -v;
    return v;
}
/* results converted at each return, as at a call */
static unsigned char saturate(int v) {
    if (v > 255) return 300; /* wraps to 44 */
    if (v < 0) return 0;
    return v;
}
static signed char sign_of(long long v) {
    if (v < 0)
        return -1;
    else if (v == 0)
        return 0;
    return 1;
}
static float halve_or_zero(double d) {
    if (d < 0) return 0;
    return d / 2;
}
static long long widen_sum(const int* v, int n) {
    long long s = 0;
    /* The long long constant makes each product 64 bits wide before it is added. */
    for (int i = 0; i < n; i++)
        s += v[i] * 1000000LL;
    return s;
}
/* Needs at least one element, because v[0] is read before the loop. main passes data + k with 12 -
   k elements, never fewer than five. */
static void minmax(const int* v, int n, int* lo, int* hi) {
    *lo = *hi = v[0];
    for (int i = 1; i < n; i++) {
        if (v[i] < *lo) *lo = v[i];
        if (v[i] > *hi) *hi = v[i];
    }
}
static int sum_positive_until(const int* v, int n, int stop) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        /* Negative elements are skipped before the stop test, so a negative stop never ends the
           loop. With stop 8, data gives 7 + 12 + 0 + 45 = 64 and ends at the first 8. */
        if (v[i] < 0) continue;
        if (v[i] == stop) break;
        s += v[i];
    }
    return s;
}
static unsigned reverse_bits(unsigned v, int bits) {
    unsigned r = 0;
    for (int b = 0; b < bits; b++) {
        /* The lowest bit of v enters r first and is pushed highest: 1 reversed over 6 bits is 32.
           Bits of v above the given count are dropped. */
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}
static int count_digits(unsigned v) {
    int n = 0;
    /* The body runs before the test, so 0 counts as one digit. */
    do {
        n++;
        v /= 10;
    } while (v);
    return n;
}
/* a local written by the loop and read after it, on every call */
static int last_square_below(int limit) {
    int last;
    int i = 0;
    while (i * i < limit) {
        last = i * i;
        i++;
    }
    /* last is set only if the loop ran, which i records. Limit 16 gives 9, as the square must be
       strictly below; limit 0 gives -1. */
    return i ? last : -1;
}
/* counts its calls: a call skipped by && || ?: must not count */
static int counted_test(int v) {
    calls++;
    if (v > 2) return 0;
    return v + 1;
}
/* a return in a branch that can also fall through to the statements after it */
static int next_digit(const int* digits, int* at, int end) {
    if (*at < end) {
        /* A negative element returns without moving *at or counting, so every later call stops at
           the same place. In main the first call takes 7 and the other nine find -3, leaving at as
           1. */
        if (digits[*at] < 0) return 0;
        calls++;
    }
    return digits[(*at)++ % 12];
}
static void add_if_positive(int* p, int v) {
    if (v <= 0) return;
    *p += v;
}
static int nested(int v) {
    return clamp(absval(v), 2, 9) + clamp(v, -1, 1);
}
static int loop_of_calls(const int* v, int n) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += clamp(v[i], 0, 10);
    return s;
}
/* returns from inside a loop: stays a call */
static int find(const int* v, int n, int x) {
    for (int i = 0; i < n; i++)
        if (v[i] == x) return i;
    return -1;
}
static int gcd(int a, int b) {
    if (b == 0) return a;
    return gcd(b, a % b);
}
/* Returns the number of characters printf wrote: 12 for -4 and 9 for 17, newline included, so main
   prints 21. */
static int describe(int v) {
    if (v < 0)
        return printf("negative %d\n", v);
    else
        return printf("value %d\n", v);
}

int main(void) {
    int s = 0;
    for (int i = -5; i < 20; i++)
        s = s * 3 + clamp(i, 0, 12) + absval(i - 7);
    printf("clamp %d\n", s);

    /* The cast comes before the multiplication, since 87 * 100000000 already exceeds an int. */
    for (int v = -10; v < 400; v += 97)
        printf("saturate %d %u %d\n", v, saturate(v), sign_of((long long)v * 100000000));
    printf("floats %.6f %.6f\n", halve_or_zero(-3.5), halve_or_zero(7.25));
    printf("wide %lld\n", widen_sum(data, 12));

    int lo, hi, spread = 0;
    for (int k = 0; k < 8; k++) {
        minmax(data + k, 12 - k, &lo, &hi);
        spread = spread * 7 + hi - lo;
    }
    printf("minmax %d %d %d\n", lo, hi, spread);
    int until = sum_positive_until(data, 12, 8);
    printf("until %d %d\n", until, sum_positive_until(data, 12, 99));

    unsigned bits = 0;
    for (unsigned i = 0; i < 64; i++) {
        unsigned j = reverse_bits(i, 6);
        /* Each index and its reversal are counted once, from the smaller side; the pair 1 and 32
           adds 31. */
        if (j > i) bits += j - i;
    }
    printf("reverse %u %u\n", bits, reverse_bits(0x12345u, 20));
    printf("digits %d %d %d\n", count_digits(0), count_digits(9), count_digits(4000000000u));

    int squares = 0;
    for (int k = 30; k >= 0; k -= 7)
        squares = squares * 10 + last_square_below(k) % 10;
    printf("squares %d %d\n", squares, last_square_below(0));

    int a = 0, b = 5;
    /* Only three calls run: counted_test(0) in the ?: gives 100, counted_test(b) gives 0 and skips
       its partner, and the last counted_test(0) gives 1 and skips counted_test(1). With 10 from b,
       r is 111. */
    int r = (a && counted_test(1)) + (b || counted_test(2)) * 10 +
            (a ? counted_test(3) : counted_test(0)) * 100 +
            (counted_test(b) && counted_test(9)) * 1000 + (counted_test(0) || counted_test(1));
    printf("conditional %d calls %d\n", r, calls);
    int hits = 0;
    for (int i = 0; i < 6; i++)
        if (counted_test(i) && i % 2 == 0) hits++;
    printf("conditions %d calls %d\n", hits, calls);

    int at = 0, digit_sum = 0;
    for (int k = 0; k < 10; k++) {
        int d = next_digit(data, &at, 8);
        digit_sum = digit_sum * 3 + d;
    }
    printf("digits %d at %d calls %d\n", digit_sum, at, calls);

    int total = 1;
    add_if_positive(&total, 4);
    add_if_positive(&total, -9);
    add_if_positive(&total, 20);
    printf("void %d\n", total);

    printf("nested %d %d %d\n", nested(-12), nested(0), nested(5));
    /* Every argument is itself a call: clamp(30, 2, 13) gives 13. */
    printf("arguments %d\n", clamp(absval(-30), clamp(3, 0, 2), nested(-4) + 10));
    printf("loops %d %d\n", loop_of_calls(data, 12), loop_of_calls(data + 6, 6));
    printf("find %d %d\n", find(data, 12, 8), find(data, 12, 99));
    printf("gcd %d\n", gcd(1071, 462));
    int printed = describe(-4) + describe(17);
    printf("printed %d\n", printed);
    int modified = -8;
    int abs = absval(modified);
    /* absval negates its own copy, so modified still prints as -8. */
    printf("parameter %d %d\n", modified, abs);
    return 0;
}

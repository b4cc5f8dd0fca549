/* Values that must survive a call: an operand computed before a call in the other operand,
   an address computed before the value stored through it, earlier arguments while a later
   one makes a call, a callee computed by a call. In loops and out, for words, pointers,
   long long, float and double, deeper than there are registers to keep them in, next to
   locals that hold registers of their own, and through recursion, where every level keeps
   its own values. The functions called are not static, so every call stays a call; what they
   add to `trace` does not depend on the order the operands run in. */
#include <stdio.h>

unsigned int trace;

int twice(int x) {
    trace += (unsigned int)x * 7u + 3u;
    return 2 * x + 1;
}
int minus(int x) {
    trace += (unsigned int)(x * x);
    return 5 - x;
}
int add3(int a, int b, int c) {
    return a * 100 + b * 10 + c;
}
int add6(int a, int b, int c, int d, int e, int f) {
    return a - b + c * 2 - d + e * 3 - f;
}
int* slot_at(int* base, int i) {
    trace += (unsigned int)i;
    return base + (i & 7);
}
double half(double x) {
    return x * 0.5 + 0.25;
}
float third(float x) {
    return x / 3.0f;
}
long long wide(long long x) {
    return x * 1000003LL + 7;
}
int fib(int n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}
/* Every level keeps values in the registers the level below keeps its own in. */
int nest(int depth) {
    int s = depth;
    for (int i = 0; i < 3 && depth > 0; i++)
        s += twice(i) * 2 + nest(depth - 1) - minus(i) * (s ^ nest(depth - 2));
    return s;
}
double dnest(int depth) {
    double s = depth;
    for (int i = 0; i < 2 && depth > 0; i++)
        s = s * 0.5 + half(i) * dnest(depth - 1) - half(s) / (dnest(depth - 2) + 3.0);
    return s;
}
double dfib(int n) {
    return n < 2 ? (double)n : dfib(n - 1) * 1.0 + dfib(n - 2);
}
typedef int (*binop)(int, int);
int mul2(int a, int b) {
    return a * b;
}
int sub2(int a, int b) {
    return a - b;
}
binop pick(int i) {
    trace += (unsigned int)i * 5u;
    return i & 1 ? mul2 : sub2;
}
struct pair {
    int a, b;
    double d;
};
struct pair make_pair(int i) {
    struct pair p = {i, i * i, i / 4.0};
    return p;
}
int pair_sum(struct pair p, struct pair q) {
    return p.a + p.b * 3 + (int)(p.d * 8) - q.a + q.b + (int)(q.d * 4);
}

static void report(const char* what, long long value) {
    printf("%s %lld trace %u\n", what, value, trace);
}

static void words_in_loops(void) {
    int sum = 0;
    for (int i = 0; i < 20; i++) {
        sum += twice(i) + minus(i);
        sum ^= twice(i) - minus(i * 3);
        sum += 32 - twice(i);
        sum += (7 << (minus(i) & 7)) + 100 / (twice(i) | 1);
        sum += (1000 % twice(i)) * (3 * minus(-i));
    }
    report("words", sum);
    /* deeper than the callee-saved registers: each left operand waits for all the right */
    int deep = 0;
    for (int i = 0; i < 3; i++)
        deep += twice(i) -
                (twice(1) +
                 (twice(2) ^
                  (twice(3) -
                   (twice(4) +
                    (twice(5) *
                     (twice(6) -
                      (twice(7) +
                       (twice(8) -
                        (twice(9) ^ (twice(10) - (twice(11) + (twice(12) - minus(i)))))))))))));
    report("deep", deep);
}

static void arguments(void) {
    int sum = 0;
    for (int i = 0; i < 12; i++) {
        sum += add3(twice(i), minus(i), i);
        sum += add3(i, twice(minus(i)), twice(i));
        sum += add6(twice(i), i * 3, minus(i), add3(i, twice(i), minus(i)), twice(2), minus(i + 1));
        sum += pick(i)(twice(i), minus(i));
        sum += pick(twice(i))(i, 3);
    }
    report("arguments", sum);
    printf("%d %d %d %d %d\n", twice(1), minus(2), add3(twice(3), 1, minus(4)), twice(5), fib(6));
}

static void stores_through_addresses(void) {
    int table[8] = {0};
    int* base = table;
    for (int i = 0; i < 24; i++) {
        *slot_at(base, i) = twice(i);
        table[minus(i) & 7] += twice(i);
        *slot_at(base, i + 3) -= minus(i) * twice(i);
        base[twice(i) & 7] = base[minus(i) & 7] + twice(i);
    }
    long long total = 0;
    for (int k = 0; k < 8; k++)
        total = total * 3 + table[k];
    report("stores", total);
    struct pair pairs[4];
    for (int i = 0; i < 4; i++) {
        pairs[minus(i) & 3] = make_pair(twice(i));
        pairs[i & 3].b += pair_sum(make_pair(i), make_pair(twice(i)));
    }
    for (int i = 0; i < 4; i++)
        printf("pair %d %d %.3f\n", pairs[i].a, pairs[i].b, pairs[i].d);
}

static void comparisons(void) {
    int hits = 0, cells[8];
    for (int i = -6; i < 6; i++) {
        if (twice(i) < minus(i)) hits += 1;
        if (twice(i) == minus(-i)) hits += 10;
        if (minus(i) <= twice(i / 2)) hits += 100;
        hits += twice(i) > minus(i);
        hits += (int)(slot_at(cells, i) - slot_at(cells, 2));
    }
    report("comparisons", hits);
}

static void floating(void) {
    double d = 0.0;
    float f = 0.0f;
    for (int i = 0; i < 16; i++) {
        d += half(i) * half(i + 1) - half(i * 0.5);
        d += 2.5 - half(d / 64.0);
        f += third((float)i) + third(f) * 0.5f;
        d += (double)third(i) * half(third(i));
        d = d / half(2.0) + half(1.0) / half(d / 100.0 + 1.0);
    }
    printf("floating %.6f %.4f\n", d, (double)f);
    printf("dfib %.1f\n", dfib(11));
}

static void long_longs(void) {
    long long sum = 0;
    for (int i = 0; i < 10; i++) {
        sum += wide(i) + wide(i + 1) * 3;
        sum ^= wide(i) / (wide(2) | 1) + wide(i) % 1000;
        sum += (long long)twice(i) * wide(i);
    }
    report("long long", sum);
}

/* More register locals than registers, all live across the calls in the loop. */
static void crowded(int n) {
    int a = n, b = n * 2, c = n * 3, d = n * 4, e = n * 5, f = n * 6, g = n * 7, h = n * 8;
    int j = n * 9, k = n * 10, m = n * 11;
    for (int i = 0; i < n; i++) {
        a += twice(b) + minus(c);
        b ^= twice(c) - minus(d) * twice(e);
        c += add3(twice(f), minus(g), twice(h));
        d -= twice(j) + (k ^ minus(m));
        e += f + g + h + j + k + m;
        f++, g--, h ^= i, j += a, k -= b, m = m * 3 + c + nest(2);
    }
    report("crowded", (long long)a + b + c + d + e + f + g + h + j + k + m);
}

static int with_vla(int n) {
    int buffer[n];
    for (int i = 0; i < n; i++)
        buffer[i] = twice(i) + minus(i);
    int total = 0;
    for (int i = 0; i < n; i++)
        total += buffer[twice(i) % n] - minus(buffer[i]);
    /* enough values at once to want the register that holds the frame here */
    for (int i = 0; i < 2; i++)
        total += twice(i) -
                 (twice(1) +
                  (twice(2) -
                   (twice(3) +
                    (twice(4) -
                     (twice(5) +
                      (twice(6) - (twice(7) + (twice(8) - (twice(9) + buffer[minus(i) & 7])))))))));
    return total;
}

/* A value kept for a call outside any loop, after one inside a loop. */
static int straight_after_loop(int n) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += twice(i) * minus(i);
    return s + (twice(n) - minus(n)) * (add3(s, twice(s), 1) - twice(3));
}

int main(void) {
    words_in_loops();
    arguments();
    stores_through_addresses();
    comparisons();
    floating();
    long_longs();
    crowded(9);
    printf("vla %d\n", with_vla(13));
    printf("straight %d\n", straight_after_loop(7));
    printf("nest %d %.6f\n", nest(4), dnest(5));
    printf("fib %d %d\n", fib(15), fib(1) + fib(2) * fib(3) - fib(fib(5)));
    printf("trace %u\n", trace);
    return 0;
}

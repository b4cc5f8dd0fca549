/* Short static functions over several types and call forms, whose results main combines into an
   exit value from 0 to 127. */
void __initialize__(void) {}
struct pair {
    int a;
    short b;
};
static unsigned seed = 7;
static int g;
static unsigned next(void) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}
static int sq(int x) { return x * x; }
static char narrow(int v) { return v; }
static float half(float f) { return f / 2; }
/* The struct arrives by value: {3, 4} gives 7, while the caller's p.a stays 3. */
static int sum(struct pair p) {
    p.a += p.b;
    return p.a;
}
static void put(volatile int* p, int v) {
    *p = v;
    *p += g;
}
static long long wide(long long a, int b) { return a * b; }
static int both(int a, int b) { return sq(a) + sq(b) + narrow(a + b); }
static int later(int);
/* rec(5) adds later(3) down to later(0) to rec(1): 9 + 6 + 3 + 0 + 1 = 19. */
static int rec(int n) { return n < 2 ? n : rec(n - 1) + later(n - 2); }
static int later(int n) { return n * 3; }
int main(void) {
    struct pair p = {3, 4};
    volatile int cell = 0;
    int s = 0, i = 0;
    int (*f)(int) = sq;
    for (i = 0; i < 10; i++)
        s += both(i, (int)next() & 7) + sq(i++) + (int)half(s);
    put(&cell, s);
    s += sum(p) + p.a + f(3) + (int)wide(s, 3) + rec(5);
    return (s + cell + narrow(300)) & 127;
}

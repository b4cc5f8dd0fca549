/* Static functions that write through pointers to their callers' locals, which must stay correct
   when the calls are inlined. */
static void swap(int *a, int *b) { int t = *a; *a = *b; *b = t; }
static int divmod(int a, int b, int *r) { *r = a % b; return a / b; }
static void add(int *p, int v) { p[0] += v; }
static void add2(int *q, int v) { add(q, v); add(q, v); }
static int set(int *p, int v) { *p = v; return v; }
static void twice(long long *v) { *v += *v; }
int *g;
int f(int a, int b) {
    int x = a, y = b, r, k = 0;
    long long w = a;
    for (int i = 0; i < b; i++) { swap(&x, &y); x += i; }
    /* For f(3, 4) the loop leaves x = 7 and y = 6, so q is 1 and r is 0. */
    int q = divmod(x, 7, &r);
    add2(&y, q);
    twice(&w);
    int *p = &k;
    *p += r;
    int s = (set(&k, 2), k) + x;
    g = &r;
    /* g already points at r, so *g below must read the incremented value. */
    add(&r, 1);
    unsigned char *c = (unsigned char *)&y;
    return s + y + *g + (int)w + c[0] + (int)sizeof(&a) + ({ int *z = &x; *z; });
}
int main(void) { return f(3, 4); }

/* Locals whose addresses go to small static functions that are inlined, or to pointers that are
   only dereferenced: swaps, out-parameters (also through index 0), a quotient and remainder,
   pointers passed on to further calls, locals of every scalar type, parameters (in registers
   and on the stack) and pointers declared with the address; and the ones that must stay in memory or keep their stores: a pointer assigned
   twice, on one path only or used before its assignment in a loop, a pointer stored, compared,
   stepped or passed to a call that stays, a local read as bytes or as unsigned, a volatile
   local, a local addressed elsewhere too, members and elements, and a label that jumps past the
   assignment. */
#include <stdio.h>

/* Each case function takes the address of a local, changes the local through it and returns a
   number built from the final values, so a lost, stale or reordered store shows up in the output.
   The main function hands the results to note, which prints each one and folds it into checksum,
   printed last. The cases share the read-only table data and the pointer escaped, which a case
   sets before it reads through it. */
static unsigned int checksum;

/* The printed value keeps all 64 bits while the checksum takes only the low 32. Multiplying by 31
   makes the checksum depend on the order of the calls in main. */
static void note(const char* what, long long value) {
    checksum = (checksum * 31u + (unsigned int)value) ^ (checksum >> 29);
    printf("%s %lld\n", what, value);
}

static int data[16] = {5, -3, 12, 7, 0, 9, -8, 4, 11, 2, -6, 3, 14, 1, -1, 6};
static int* escaped;
static volatile int sink;

static void swap(int* a, int* b) {
    int t = *a;
    *a = *b;
    *b = t;
}
static void get(int* out) { *out = 5; }
static void get_indexed(int* out, int v) {
    out[0] = v;
    out[0] *= 3;
}
/* Division truncates toward zero, so a negative dividend leaves a negative or zero remainder: -296
   by 6 gives -49 and -2. */
static int divmod(int a, int b, int* r) {
    *r = a % b;
    return a / b;
}
static void add(int* p, int v) { *p += v; }
static void add_volatile(volatile int* p, int v) { *p += v; }
/* Adds v three times in all, through two levels of calls on the same pointer. */
static void add2(int* q, int v) {
    add(q, v);
    add(q, v * 2);
}
static void minmax(int a, int b, int* lo, int* hi) {
    *lo = a < b ? a : b;
    *hi = a < b ? b : a;
}
static void scale(double* d, double k) { *d = *d * k + 0.5; }
static void twice(long long* v) { *v += *v; }
static void bump_char(signed char* c) { *c += 100; }
static void bump_short(unsigned short* s) { *s -= 7; }
/* The object addressed here is itself a pointer, so the store changes where the caller's pointer
   points. */
static void next(const int** pp) { *pp = *pp + 1; }
static int set(int* p, int v) {
    *p = v;
    return v;
}
static void ignore(int* p) { (void)p; }
/* Being noinline, this stays a real call, and the caller's local must be in memory when it runs. */
__attribute__((noinline)) static void put(int* p, int v) { *p = v * 3; }

/* Three conditional swaps sort 5, -3, 12 into -3, 5, 12, which gives -29488. */
static int sorted_sum(void) {
    int a = data[0], b = data[1], c = data[2];
    if (a > b) swap(&a, &b);
    if (b > c) swap(&b, &c);
    if (a > b) swap(&a, &b);
    return a * 10000 + b * 100 + c;
}

static int rotate_loop(int n) {
    int x = 1, y = 2;
    for (int i = 0; i < n; i++) {
        swap(&x, &y);
        x += data[i & 15];
    }
    return x * 1000 + y;
}

/* Starts at 1 because i is the divisor. */
static int quotients(void) {
    int s = 0;
    for (int i = 1; i < 16; i++) {
        int r;
        int q = divmod(data[i] * 37, i, &r);
        s += q * 7 + r;
    }
    return s;
}

/* With v = 4, x goes 4, 13, 25: the second call must see what the first one stored. */
static int passed_on(int v) {
    int x = v;
    add2(&x, 3);
    add2(&x, v);
    return x;
}

/* lo and hi outlive the loop, so the last pair, -1 and 6, adds 5 to the result. */
static int ranges(void) {
    int lo = 0, hi = 0, s = 0;
    for (int i = 0; i + 1 < 16; i++) {
        minmax(data[i], data[i + 1], &lo, &hi);
        s += hi - lo;
    }
    return s * 100 + lo + hi;
}

/* c reaches 200 and wraps to -56 in a signed char, and u goes from 3 to 65532. A forwarded value
   therefore has to be narrowed to its type before it is used. */
static long long other_types(void) {
    double d = 1.25;
    long long w = 0x100000001LL;
    signed char c = 100;
    unsigned short u = 3;
    scale(&d, 3.0);
    twice(&w);
    twice(&w);
    bump_char(&c);
    bump_short(&u);
    return (long long)(d * 100) + w + c * 1000 + u;
}

/* The pointer moves before each read, so the sum covers data[1] to data[5] and is 25. */
static int walk_pointer(void) {
    const int* p = data;
    int s = 0;
    for (int i = 0; i < 5; i++) {
        next(&p);
        s += *p;
    }
    return s;
}

static int declared(int v) {
    int x = v;
    int* p = &x;
    *p += 9;
    *p *= 3;
    return x;
}

static int indexed(int v) {
    int x;
    get_indexed(&x, v);
    return x + 1;
}

/* Noinline makes the arguments arrive as in a real call. The order matters: e becomes 6 before it
   is added to d, giving 10; h becomes 5.5, and the result is 31020. */
__attribute__((noinline)) static int parameters(int a, int b, int c, int d, int e, double h) {
    add(&e, a);
    add(&d, e);
    scale(&h, 2.0);
    swap(&a, &c);
    return a * 10000 + d * 100 + e + (int)h + c * 7 + b;
}

/* The store of v into x is overwritten before any read, so the result is 5 + v. */
static int dropped(int v) {
    int x = v;
    ignore(&x);
    get(&x);
    return x + v;
}

static int assigned_twice(int v) {
    int x = v, y = v + 1;
    int* p = &x;
    *p += 1;
    p = &y;
    *p += 1;
    return x * 10 + y;
}

/* Called with 5 and with 2 so that both targets are written: the results are 90 and 29. */
static int one_path(int v) {
    int x = v, y = 0;
    int* p = &y;
    if (v > 3) p = &x;
    *p = 9;
    return x * 10 + y;
}

/* The first pass finds p null and skips the store; later passes add 1 and 2, so x goes from 1 to
   4. */
static int before_in_loop(int v) {
    int x = v;
    int* p = 0;
    for (int i = 0; i < 3; i++) {
        if (p) *p += i;
        p = &x;
    }
    return x;
}

static int stored(int v) {
    int x = v;
    int* p = &x;
    /* From here x can be reached through escaped as well, so the 6 must be in x before the
       increment that makes it 7. */
    escaped = p;
    *p = 6;
    *escaped += 1;
    return x;
}

static int compared(int v) {
    int x = v;
    int* p = &x;
    *p = 2;
    return (p != 0) * 10 + x;
}

static int stepped(int v) {
    int x = v;
    int* p = &x;
    *(p + v - v) = 3;
    return x;
}

static int called(int v) {
    int x = v;
    int* p = &x;
    put(p, v);
    return *p + 1;
}

/* The multiplication puts the same byte in all four places, so the result for 3 is 6 in either
   byte order. */
static int as_bytes(int v) {
    int x = v * 0x01010101;
    unsigned char* p = (unsigned char*)&x;
    return p[0] + p[3];
}

static int as_unsigned(int v) {
    int x = -v;
    unsigned* p = (unsigned*)&x;
    /* The comparison must be unsigned: -3 reads as 4294967293 and gives 1, where a signed
       comparison would give 0. */
    return *p > 5u;
}

static int volatile_local(int v) {
    volatile int x = v;
    add_volatile(&x, 4);
    return x;
}

/* Writes through escaped and through add alternate on the same object: 2, 6, 7, 17. Keeping x in a
   register across them would lose one. */
static int addressed_elsewhere(int v) {
    int x = v;
    escaped = &x;
    add(&x, 4);
    *escaped += 1;
    add(&x, 10);
    sink = *escaped;
    return x;
}

struct pair {
    int a, b;
};

/* Only s.b and e[1] change, to 5 and 16; their neighbours must keep their values, which makes 3576
   for v = 3. */
static int members_and_elements(int v) {
    struct pair s = {v, v + 1};
    int e[2] = {v * 2, v * 3};
    get(&s.b);
    add(&e[1], 7);
    return s.a * 1000 + s.b * 100 + e[0] * 10 + e[1];
}

static int label_after(int v) {
    int x = v;
    if (v > 100) goto skip;
    {
        int* p = &x;
        *p = 4;
    /* Reached by falling through with x = 4, or by the jump with x still v and p never set: 7
       gives 5, and 200 gives 201. */
    skip:
        x += 1;
    }
    return x;
}

static int sequenced(int v) {
    int x = 0;
    int a = set(&x, v);
    /* The comma operator completes the store before x is read, so b is v + 1. */
    int b = (set(&x, v + 1), x);
    return a * 100 + b * 10 + x;
}

int main(void) {
    note("sorted", sorted_sum());
    note("rotate", rotate_loop(13));
    note("quotients", quotients());
    note("passed_on", passed_on(4));
    note("ranges", ranges());
    note("other_types", other_types());
    note("walk_pointer", walk_pointer());
    note("declared", declared(5));
    note("indexed", indexed(7));
    note("parameters", parameters(1, 2, 3, 4, 5, 2.5));
    note("dropped", dropped(6));
    note("assigned_twice", assigned_twice(3));
    note("one_path", one_path(5));
    note("one_path_other", one_path(2));
    note("before_in_loop", before_in_loop(1));
    note("stored", stored(2));
    note("compared", compared(8));
    note("stepped", stepped(8));
    note("called", called(5));
    note("as_bytes", as_bytes(3));
    note("as_unsigned", as_unsigned(3));
    note("volatile_local", volatile_local(6));
    note("addressed_elsewhere", addressed_elsewhere(2));
    note("members_and_elements", members_and_elements(3));
    note("label_after", label_after(7));
    note("label_skipped", label_after(200));
    note("sequenced", sequenced(3));
    printf("checksum %u\n", checksum);
    return 0;
}

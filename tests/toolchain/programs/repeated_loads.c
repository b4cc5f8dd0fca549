/* Loop conditions that load the same word twice, which the optimiser may load once: in && and
   || chains, under !, in nested chains, through pointers and pointers loaded from arrays; and
   the ones where the second load must stay: a store, an increment or a call between the two
   (also through another pointer to the same word), a first load that does not run on every path
   to the second (the right side of an || or &&, a branch of ?:, under ! the wrong way round), an
   address taken rather than loaded, a volatile pointer, more live locals than registers, and a
   loop that a goto enters in the middle. Most of the loops are inside another, where the
   optimiser spends a register more freely. */
#include <stdio.h>

static unsigned int checksum;

static void note(const char* what, int value) {
    checksum = (checksum * 31u + (unsigned int)value) ^ (checksum >> 29);
    printf("%s %d\n", what, value);
}

static int table[16];
static int other[16];
static int* rows[16];
static int calls;

static void fill(void) {
    for (int i = 0; i < 16; i++) {
        table[i] = (i * 7) % 11 - 3;
        other[i] = (i * 5) % 9 - 2;
        rows[i] = i % 3 ? &table[(i * 3) % 16] : 0;
    }
}

static int bump(int i) {
    ++calls;
    table[i] += 4; /* changes the word the condition loaded before the call */
    return 1;
}

/* Shared: the right side repeats a load the left side made on every path to it (compared with
   constants that take no register of their own, so that registers are left for the loads). */
static void shared(void) {
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++) {
            int j = i ^ 15;
            if (table[i] != 0 && table[i] < table[j]) n += 1;
            if (table[i] == 0 || table[i] < -2) n += 10;
            if (!(table[i] < 0) && table[i] + other[i] < 3) n += 100;
            if (table[i] < 5 && table[i] != 0 && table[i] < 3) n += 1000;
            if ((table[i] < 0 || other[i] < 0) && table[i] < other[i]) n += 10000;
            if (rows[i] && *rows[i] != 0 && rows[i][0] < 6) n += 100000;
            if (!(other[j] < 0 || table[j] < 1) || other[j] < -1) n += 1000000;
        }
    note("shared", n);
}

/* Between the two loads something may change the word (a store, also through another pointer
   to it, or a call), or the address's own local. One case a function, each with registers to
   spare, so that a wrong sharing would happen and show. */
static void storeBetween(int* alias) {
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++) {
            if (table[i] != 0 && (table[i & 7] = table[i] - 1) < 9 && table[i] < 2) n += 1;
            if (table[i] < 3 && (alias[i] += 3) != 0 && table[i] < 5) n += 10;
        }
    note("store", n);
}

static void callBetween(void) {
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++)
            if (table[i] < 5 && bump(i) && table[i] < 7) n += 1;
    note("call", n);
    note("calls", calls);
}

static void stepBetween(void) {
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++) {
            int k = i;
            if (table[k] < 2 && ++k < 16 && table[k] < 2) n += 1;
            if (table[k & 15] < 7 && k-- != 0 && table[k & 15] < 4) n += 10;
        }
    note("step", n);
}

/* The first load does not run on every path to the second. */
static void maybeNotLoaded(int on) {
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++) {
            int flip = (i + on + round) & 1;
            if ((flip || table[i] < 3) && table[i] < 1) n += 1;
            if ((flip && table[i] < 3) || table[i] < -1) n += 10;
            if ((flip ? table[i] : 1) && table[i] < 2) n += 100;
            if (!(flip && table[i] < 0) && table[i] < 4) n += 1000;
            if (!(flip || table[i] < 0) || table[i] < 5) n += 10000;
            if (&table[i] != &other[0] && table[i] < 2) n += 100000;
        }
    note("maybe", n);
}

/* A volatile pointer is read as often as the source says. */
static void throughVolatile(void) {
    volatile int* v = &table[3];
    int n = 0;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++)
            if (*v > -100 && *v < 100 + i) n += i;
    note("volatile", n);
}

/* More locals live over the loop than there are registers. */
static void crowded(void) {
    int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, p = 9, q = 10, r = 11, s = 12;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 16; i++) {
            if (table[i] > 0 && table[i] < 5) a += b;
            b += c ^ i;
            c += d;
            d ^= e + i;
            e += f;
            f -= g;
            g += h;
            h ^= p;
            p += q;
            q -= r;
            r += s;
            s ^= a;
        }
    note("crowded", a + b + c + d + e + f + g + h + p + q + r + s);
}

/* A goto that enters the loop below its condition. */
static void enteredInside(int skip) {
    int n = 0, i = 0;
    if (skip) goto inside;
    for (; i < 16; i++) {
        if (table[i] > 1 && table[i] < 6) n += i;
    inside:
        n += 2;
    }
    note("inside", n);
}

/* The body changes the word before the condition is evaluated again. */
static void changedByTheBody(void) {
    int n = 0;
    for (int i = 0; i < 8; i++)
        while (other[i] < 6 && other[i] != 3) {
            other[i] += 2;
            n++;
        }
    note("body", n);
}

int main(void) {
    fill();
    shared();
    storeBetween(table);
    callBetween();
    stepBetween();
    shared();
    maybeNotLoaded(0);
    maybeNotLoaded(1);
    throughVolatile();
    crowded();
    enteredInside(0);
    enteredInside(1);
    changedByTheBody();
    shared();
    printf("checksum %u\n", checksum);
    return 0;
}

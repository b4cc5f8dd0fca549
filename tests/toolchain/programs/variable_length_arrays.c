/* Variable length arrays: block-scope arrays of one and more dimensions, their sizes at run
   time, pointers to their rows, typedefs, parameters, and storage that goes back at the end of
   its block, on break, continue and goto. */
#include <stdio.h>
#include <string.h>

int sum_matrix(int n, int m, int a[n][m]);
int declared_only(int n, int a[const * ], int b[*][*]);

int sum_matrix(int n, int m, int a[n][m]) {
    int s = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            s += a[i][j] * (i + 1);
    return s + (int)sizeof a[0] + (int)sizeof(*a) / (int)sizeof(int);
}

int trace(int n, int a[n][n]) {
    int t = 0;
    for (int(*row)[n] = a; row < a + n; ++row)
        t += (*row)[row - a];
    return t;
}

int first_row_sum(int n, int a[n]) {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i];
    return s;
}

/* Static data the stack would run into if the storage of the arrays below were not given back:
   each loop allocates more in all than the whole memory. */
static int guard[64];

static int guard_sum(void) {
    int s = 0;
    for (int i = 0; i < 64; ++i)
        s += guard[i];
    return s;
}

static int matrices(int n, int m) {
    int a[n][m];
    double weights[n];
    typedef int row[m];
    row* r = a;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        weights[i] = 0.5 * i;
        for (int j = 0; j < m; ++j)
            a[i][j] = ++k;
    }
    printf("sizes %d %d %d %d %d\n", (int)sizeof a, (int)sizeof a[0], (int)sizeof(row),
           (int)sizeof weights, (int)sizeof(int[n][m + 1]));
    printf("rows %d %d %d %d\n", r[1][0], (*(r + n - 1))[m - 1], (int)(&a[n - 1] - &a[0]),
           (int)(r + 2 - r));
    /* The operand of sizeof is evaluated when its type is a variable length array only. */
    int evaluated = 0, not_evaluated = 0;
    int row_size = (int)sizeof a[evaluated++], cell_size = (int)sizeof a[0][not_evaluated++];
    printf("sizeof operands %d %d %d %d\n", evaluated, not_evaluated, row_size, cell_size);
    r++;
    printf("after ++ %d", (*r)[0]);
    r--;
    printf(", after -- %d\n", (*r)[0]);
    int (*through_pointer)(int, int[*][*]) = trace;
    int total = sum_matrix(n, m, a);
    if (n == m) total += through_pointer(n, a);
    printf("sum %d first %d weight %g\n", total, first_row_sum(m, a[0]), weights[n - 1]);
    return total;
}

static int nested(int n) {
    int outer[n];
    int result = 0;
    for (int i = 0; i < n; ++i)
        outer[i] = i;
    {
        int inner[n * 2];
        memset(inner, 1, sizeof inner);
        {
            char deepest[n + 3];
            deepest[n + 2] = 7;
            result += deepest[n + 2];
        }
        result += inner[2 * n - 1] & 0xff;
    }
    for (int i = 0; i < n; ++i)
        result += outer[i];
    return result;
}

/* where a called function's locals are: it tells how much stack the caller holds */
__attribute__((noinline)) static unsigned long stack_depth(void) {
    volatile char here = 0;
    return (unsigned long)&here;
}

static void released(void) {
    long sum = 0;
    for (int i = 0; i < 600; ++i) {
        int scratch[1000 + i % 37];
        scratch[i % 37] = i;
        sum += scratch[i % 37];
        if (i == 590) break;
        if (i % 3) continue;
        sum += 1;
    }
    int rounds = 0;
again:
    if (rounds < 600) {
        char buffer[4000 + rounds];
        buffer[rounds] = (char)rounds;
        ++rounds;
        if (buffer[rounds - 1] == (char)(rounds - 1)) goto again;
    }
    int n = 0;
    while (n < 1000) {
        double d[500 + n];
        d[n] = n;
        switch (n % 4) {
        case 0: n += 1; break;
        default: n += (int)d[n] % 3 + 1; break;
        }
        sum += n;
    }
    /* an array of a for statement's first clause goes back when that for ends: a call made
       before the next round of the loop around it finds the stack where the first round did */
    unsigned long first_depth = stack_depth();
    int moved = 0;
    for (int round = 0; round < 600; ++round) {
        moved |= stack_depth() != first_depth;
        for (char line[4000 + n % 7], *end = line + 3; end > line; --end) {
            line[end - line] = (char)round;
            sum += line[end - line] & 1;
        }
    }
    moved |= stack_depth() != first_depth;
    printf("released sum %ld rounds %d n %d moved %d guard %d\n", sum, rounds, n, moved,
           guard_sum());
}

int main(void) {
    int total = 0;
    for (int i = 0; i < 64; ++i)
        guard[i] = i * i;
    total += matrices(2, 3);
    total += matrices(4, 4);
    total += matrices(3, 7);
    printf("nested %d %d\n", nested(3), nested(10));
    released();
    printf("total %d\n", total);
    return 0;
}

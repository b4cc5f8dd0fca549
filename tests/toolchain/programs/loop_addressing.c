/* Loops whose array addresses the optimiser may turn into stepping pointers, and loops where it
   must not: stores through aliasing pointers, volatile objects, calls in the body, early exits,
   labels inside, indices that wrap, and counters used after the loop. Each result goes into a
   checksum and a line of output. */
#include <stdio.h>
#include <string.h>

/* Runs small loops over shared static tables and prints their results as integers, so that a
   wrongly computed address shows up as a changed line and a changed checksum. main fills grid,
   samples, bytes and points first, then hands each result to note, which folds it into checksum.
   The calls must keep their order, because the checksum depends on it. The table sizes and the
   arguments in main are matched so that the indices stay in bounds. */
#define ROWS 7
#define COLS 13

static int grid[ROWS][COLS];
static short samples[64];
static unsigned char bytes[300];
static int shift_by = 3;

struct point {
    int x;
    short y;
    char tag;
};
static struct point points[20];

static unsigned int checksum;

static void note(const char* what, int value) {
    /* Multiplying by 31 before adding makes the order count: 1 then 2 gives 33, but 2 then 1 gives
       63. Unsigned arithmetic lets the value wrap. */
    checksum = checksum * 31u + (unsigned int)value;
    printf("%s %d\n", what, value);
}

static int bump(int* counter) {
    return ++*counter;
}

static int sum_column(int column) {
    int s = 0;
    for (int r = 0; r < ROWS; r++)
        s += grid[r][column] * (r + 1);
    return s;
}

/* The destination aliases the source one element on: each store feeds the next load. */
static int smear(int* dst, const int* src, int n) {
    /* main passes one buffer as both pointers with 5 in front, so the elements become 5, 6, ... 15
       and the sum is 110. dst needs room for n + 1 elements. */
    for (int i = 0; i < n; i++)
        dst[i + 1] = src[i] + 1;
    int s = 0;
    for (int i = 0; i <= n; i++)
        s += dst[i];
    return s;
}

/* An index whose "invariant" part changes inside the loop through its address. */
static int moving_offset(void) {
    int offset = 0;
    int* handle = &offset;
    int s = 0;
    for (int i = 0; i < 10; i++) {
        s += grid[1][i + offset];
        /* offset is 2 from i = 5 on, so the first five passes read columns 0 to 4 and the last
           five read columns 7 to 11. */
        if (i == 4) *handle = 2;
    }
    return s;
}

static int volatile_index(void) {
    volatile int base = 1;
    int s = 0;
    for (int i = 0; i < 8; i++) {
        /* base is read twice here and each read has to happen. It holds 1 on the first pass and (i
           - 1) & 3 on later ones, so the row changes as well as the column. */
        s += grid[base][i + base];
        base = i & 3;
    }
    return s;
}

static int with_calls(void) {
    int counter = 0, s = 0;
    for (int i = 0; i < ROWS; i++)
        for (int j = 2; j < COLS; j += 3)
            s += grid[i][j] * bump(&counter) + sum_column(j - 2);
    return s + counter;
}

static int early_exit(int limit) {
    int s = 0;
    for (int i = 0; i < ROWS; i++) {
        for (int j = 0; j < COLS; j++) {
            /* With limit 15, row 0 breaks at once on -5, row 1 adds 6 and breaks at column 2, and
               row 2 starts with 17, so the result is 6 + 2000 + 0 = 2006. */
            if (grid[i][j] > limit) return s + 1000 * i + j;
            if (grid[i][j] < 0) break;
            if ((j & 1) != 0) continue;
            s += grid[i][j];
        }
    }
    return -s;
}

static int goto_inside(void) {
    int s = 0, i = 0;
    for (i = 0; i < 10; i++) {
    again:
        s += samples[i + 2];
        if (s < 0 && i < 9) {
            /* The jump skips the loop's own test and step, so i is advanced here. The i < 9 check
               keeps it in range, and the loop still ends with i at 10. */
            i++;
            goto again;
        }
    }
    return s + i;
}

static int switch_inside(void) {
    int s = 0;
    for (int i = 0; i < 40; i++) {
        switch (i % 4) {
        case 0: s += samples[i + 3]; break;
        case 1: s -= samples[i + 20]; break;
        default: s ^= bytes[i * 5 + 1];
        }
    }
    return s;
}

/* Unsigned counters wrap modulo 2^32; the addresses must wrap the same way. */
static unsigned int wrapping_index(void) {
    unsigned int s = 0;
    /* k passes through zero after 16 steps while k + 0x20u runs from 0x10 to 0x2F, so 32 bytes are
       read, starting at bytes[16]. */
    for (unsigned int k = 0xFFFFFFF0u; k != 0x10u; k++)
        s = s * 3u + bytes[k + 0x20u];
    return s;
}

static int counting_down(void) {
    unsigned int s = 0;
    int k;
    for (k = 62; k >= 0; k -= 2)
        s = s * 7u + (unsigned int)(samples[k + 1] - samples[k]);
    return (int)s + k; /* the counter is read after the loop */
}

static int struct_members(void) {
    int s = 0;
    for (int i = 0; i < 19; i++) {
        points[i + 1].x += points[i].y;
        s += points[i + 1].x * points[i].tag;
    }
    return s;
}

static int local_array(int n) {
    int local[40];
    for (int i = 0; i < 40; i++)
        local[i] = i * n - 17;
    int s = 0;
    for (int i = 1; i < 39; i++)
        s += local[i - 1] * local[i + 1] - local[39 - i];
    return s;
}

static int pointer_walk(const short* p, int n, int stride) {
    int s = 0;
    /* p needs room on both sides. For samples + 30, 20 and 1 the reads cover samples[31] to
       samples[50] and samples[33] down to samples[14]. For samples + 60 the second index starts at
       samples[63], the last element, so shift_by cannot grow. */
    for (int i = 0; i < n; i++)
        s += p[i * stride + 1] - p[shift_by - i];
    return s;
}

static long long wide_sum(void) {
    long long s = 0;
    for (int i = 0; i < ROWS; i++)
        for (int j = 0; j < COLS; j++)
            s += (long long)grid[i][j] * 100000 * (i - j);
    return s;
}

static double float_rows(void) {
    double rows[5][9];
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 9; j++)
            rows[i][j] = (i + 1) * 0.5 - j * 0.25;
    double s = 0;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 9; j++)
            s += rows[i][j] * rows[4 - i][8 - j];
    return s;
}

/* More stepping addresses than there are registers. */
static int many_arrays(void) {
    int a[10], b[10], c[10], d[10], e[10], f[10], g[10], h[10], m[10], n[10], o[10], q[10];
    for (int i = 0; i < 10; i++) {
        a[i] = i;
        b[i] = 2 * i;
        c[i] = 3 * i;
        d[i] = 4 * i;
        e[i] = 5 * i;
        f[i] = 6 * i;
        g[i] = 7 * i;
        h[i] = 8 * i;
        m[i] = 9 * i;
        n[i] = 10 * i;
        o[i] = 11 * i;
        q[i] = 12 * i;
    }
    int s = 0;
    /* Each pass adds 42 * (i + 1) - 34 * (i - 1), which is 8 * i + 76, so the eight passes give
       896. */
    for (int i = 1; i < 9; i++)
        s += a[i - 1] + b[i + 1] - c[i - 1] + d[i + 1] - e[i - 1] + f[i + 1] - g[i - 1] +
             h[i + 1] - m[i - 1] + n[i + 1] - o[i - 1] + q[i + 1];
    return s;
}

/* A while loop that counts down in its body; `continue` skips the step. */
static int while_counting(void) {
    int v[30];
    for (int i = 0; i < 30; i++)
        v[i] = (i * 7) % 11 - 4;
    int j = 28, s = 0, skips = 0;
    while (j > 0 && v[j] > -5) {
        s += v[j] * v[j - 1];
        /* v[23] is 3, so j stays at 22 for three extra passes. The limit on skips is what ends the
           repetition, since continue leaves j alone. */
        if (v[j + 1] == 3 && skips < 3) {
            skips++;
            continue;
        }
        j--;
        s ^= v[j + 1];
    }
    return s * 100 + j;
}

/* Conditional values assigned to register variables, for the clean-up after code generation. */
static int conditional_values(int x) {
    int s = 0;
    for (int i = 0; i < 12; i++) {
        int v = (i & 1) ? x + i : x - i;
        int w = (v > 3 && i < 9) || v == -2;
        s += v * 3 + w;
        x = x > 5 ? x - 4 : x + 3;
    }
    return s;
}

int main(void) {
    for (int i = 0; i < ROWS; i++)
        for (int j = 0; j < COLS; j++)
            grid[i][j] = (i * 11 + j * 7) % 23 - 5;
    /* The product wraps modulo 2^32 and its top 12 bits are kept, so the values lie between -2048
       and 2047; i = 1 gives 2531 - 2048 = 483. */
    for (int i = 0; i < 64; i++)
        samples[i] = (short)((i * 2654435761u) >> 20) - 2048;
    for (int i = 0; i < 300; i++)
        bytes[i] = (unsigned char)(i * 37 + 11);
    for (int i = 0; i < 20; i++) {
        points[i].x = i * 3 - 10;
        points[i].y = (short)(100 - i * i);
        points[i].tag = (char)(i - 7);
    }
    int buffer[12];
    memset(buffer, 0, sizeof buffer);
    buffer[0] = 5;

    note("sum_column", sum_column(4));
    note("smear", smear(buffer, buffer, 10));
    note("moving_offset", moving_offset());
    note("volatile_index", volatile_index());
    note("with_calls", with_calls());
    note("early_exit", early_exit(15));
    note("early_exit_none", early_exit(100));
    note("goto_inside", goto_inside());
    note("switch_inside", switch_inside());
    note("wrapping_index", (int)wrapping_index());
    note("counting_down", counting_down());
    note("struct_members", struct_members());
    note("local_array", local_array(3));
    note("pointer_walk", pointer_walk(samples + 30, 20, 1));
    note("pointer_walk_back", pointer_walk(samples + 60, 19, -3));
    long long w = wide_sum();
    /* note takes an int, so the 64-bit sum is reported as two halves. */
    note("wide_sum_low", (int)(unsigned int)w);
    note("wide_sum_high", (int)(w >> 32));
    note("float_rows", (int)(float_rows() * 1000));
    note("many_arrays", many_arrays());
    note("conditional_values", conditional_values(4));
    note("while_counting", while_counting());
    printf("checksum %08x\n", checksum);
    return 0;
}

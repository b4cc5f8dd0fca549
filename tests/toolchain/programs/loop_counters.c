/* Counted loops whose counter only indexes memory, so that the optimiser may replace the counter
   by a pointer tested against its end, next to loops where it must keep the counter: counting up
   and down by various steps, bounds tested with <, <=, >, >= and !=, unsigned counters near the
   top of their range, loops that run once or never, early exits, continue, counters used after
   the loop or as values, nested loops and arrays of structures. */
#include <stdio.h>

#define N 24

static int table[N][N];
static short wave[200];
static unsigned char bytes[64];
static int out[N];

struct cell {
    short weight;
    char tag;
    int value;
};
static struct cell cells[30];

static unsigned int checksum;

static void note(const char* what, int value) {
    checksum = checksum * 33u + (unsigned int)value;
    printf("%s %d\n", what, value);
}

static int up_by(int step) {
    int s = 0;
    switch (step) {
    case 1:
        for (int i = 0; i < 200; i++)
            s += wave[i];
        break;
    case 3:
        for (int i = 2; i < 200; i += 3)
            s += wave[i] * 2;
        break;
    case 7:
        for (int i = 5; i <= 180; i += 7)
            s ^= wave[i] + i / 7;
        break;
    }
    return s;
}

static int down_by(int step) {
    int s = 0;
    if (step == 1)
        for (int i = 199; i >= 0; i--)
            s = s * 3 + wave[i];
    else
        for (int i = 197; i > 4; i -= 5)
            s += wave[i] - wave[i - 2];
    return s;
}

static int not_equal_bounds(void) {
    int s = 0;
    for (int i = 0; i != 64; i += 4)
        s += bytes[i];
    for (int i = 60; i != -4; i -= 8)
        s += bytes[i + 3] * 5;
    return s;
}

static int once_and_never(void) {
    int s = 0;
    for (int i = 9; i < 10; i++)
        s += wave[i];
    for (int i = 10; i < 10; i++)
        s += 1000 + wave[i];
    for (int i = 50; i <= 40; i++)
        s += 2000 + wave[i];
    for (int i = 3; i > 3; i--)
        s += 3000 + wave[i];
    return s;
}

static unsigned int unsigned_counters(void) {
    unsigned int s = 0;
    for (unsigned int u = 0; u < 64u; u++)
        s = s * 7u + bytes[u];
    for (unsigned int u = 4294967290u; u != 0u; u++)
        s += bytes[u - 4294967290u];
    for (unsigned int u = 4294967295u; u >= 4294967232u; u--)
        s ^= bytes[4294967295u - u] << (u & 7u);
    for (unsigned int u = 10; u > 0u; u -= 2)
        s += bytes[u];
    return s;
}

static int exits_early(int limit) {
    int s = 0;
    for (int i = 0; i < 200; i++) {
        if (wave[i] > limit) break;
        s += wave[i];
    }
    for (int i = 0; i < 50; i++) {
        if (wave[i] < 0) return s + i;
        s += wave[i + 1];
    }
    return s;
}

static int skips(void) {
    int s = 0;
    for (int i = 0; i < 200; i++) {
        if (wave[i] & 1) continue;
        s += wave[i];
    }
    return s;
}

static int counter_lives_on(void) {
    int i, s = 0;
    for (i = 0; i < 100; i++)
        s += wave[i];
    s += i;
    int j;
    for (j = 0; j < 30; j += 2)
        s += wave[j + 1];
    return s * 3 + j;
}

static int counter_as_value(void) {
    int s = 0;
    for (int i = 0; i < 64; i++)
        s += bytes[i] * i;
    for (int i = 0; i < 64; i++)
        bytes[i] = (unsigned char)(bytes[i] + i);
    return s;
}

static void multiply(void) {
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            int sum = 0;
            for (int k = 0; k < N; k++)
                sum += table[i][k] * table[k][j];
            if (j < N / 2) out[j] = sum;
            else
                out[j] ^= sum;
        }
}

static int cell_sum(void) {
    int s = 0;
    for (int i = 0; i < 30; i++) {
        cells[i].value = cells[i].weight * cells[i].tag;
        s += cells[i].value;
    }
    for (int i = 29; i >= 0; i -= 3)
        s -= cells[i].tag;
    return s;
}

/* Stores through a pointer into the array being walked: every load sees the last store. */
static int aliasing(short* p) {
    int s = 0;
    for (int i = 0; i < 100; i++) {
        *p = (short)(*p + wave[i]);
        s += wave[i + 1];
    }
    return s;
}

/* Neighbouring elements read and written in one iteration: one pointer may serve them all at
   constant offsets, and each store must reach the loads after it. */
static int neighbours(void) {
    int s = 0;
    for (int i = 1; i < 199; i++)
        wave[i] = (short)(wave[i - 1] + wave[i + 1] / 2);
    for (int i = 198; i > 0; i--)
        wave[i + 1] = (short)(wave[i] - wave[i - 1]);
    for (unsigned int u = 1; u < 63u; u++)
        s += bytes[u + 4294967295u] * 3 + bytes[u + 1u] - bytes[u];
    int j = 150;
    while (j > 2 && wave[j] > wave[j - 2]) {
        wave[j + 1] = wave[j - 1];
        j--;
    }
    for (int i = 0; i < 200; i++)
        s = s * 5 + wave[i];
    return s + j;
}

/* Bounds in a variable: the loop may run no iteration, and only a counter stepping by one
   towards the bound, over elements of one or two bytes, can give way to a pointer. */
static int variable_bounds(int n, unsigned int un) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += bytes[i] * 3;
    for (int i = 0; i < n; i++)
        s ^= wave[i] + wave[i + 2];
    for (int i = n; i > 0; i--)
        s += wave[i] - i;
    for (int i = 3; i > n - 60; i--)
        s += wave[i + 63] >> 2;
    for (int i = 0; i < n; i++)
        s += out[i % N] + table[0][i % N];
    for (int i = 0; i < n; i++)
        s -= table[1][i & 7];
    for (unsigned int u = 0; u < un; u++)
        s += bytes[u] ^ 0x55;
    for (unsigned int u = 2; u < un; u++)
        s += bytes[u - 2] + bytes[u];
    for (int i = -5; i < n; i++)
        s += wave[i + 5] & 0xff;
    return s;
}

int main(void) {
    for (int i = 0; i < 200; i++)
        wave[i] = (short)((i * 37) % 101 - 50);
    for (int i = 0; i < 64; i++)
        bytes[i] = (unsigned char)(i * 29 + 7);
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++)
            table[i][j] = (i * 5 + j * 3) % 17 - 8;
    for (int i = 0; i < 30; i++) {
        cells[i].weight = (short)(i * 3 - 40);
        cells[i].tag = (char)(i % 9);
    }
    note("up1", up_by(1));
    note("up3", up_by(3));
    note("up7", up_by(7));
    note("down1", down_by(1));
    note("down5", down_by(5));
    note("ne", not_equal_bounds());
    note("once", once_and_never());
    note("unsigned", (int)unsigned_counters());
    note("early", exits_early(40));
    note("early_return", exits_early(1000));
    note("skips", skips());
    note("lives_on", counter_lives_on());
    note("as_value", counter_as_value());
    note("as_value_again", counter_as_value());
    multiply();
    for (int j = 0; j < N; j++)
        note("out", out[j]);
    note("cells", cell_sum());
    note("alias", aliasing(&wave[50]));
    note("alias_again", wave[50]);
    note("neighbours", neighbours());
    for (int n = -3; n <= 40; n += 43 / 4)
        note("variable", variable_bounds(n, (unsigned int)(n < 0 ? 0 : n + 7)));
    printf("checksum %08x\n", checksum);
    return 0;
}

/* Loops whose constants the optimiser may load once before the loop: stored to memory (words,
   halves, bytes, unsigned and signed, a bit-field, a volatile object, a static local), multiplied
   and divided by (signed, unsigned, negative, powers of two), as left operands (shifts,
   subtractions, xor), compared for equality, with calls in between (recursive, through a
   pointer, variadic), beside variable length arrays, with more live locals than registers, in
   do-while, while, nested and statement-expression loops; and loops that control enters in the
   middle (a goto to a label inside, the cases of a switch around them), where a constant loaded
   before the loop would never be loaded at all. */
#include <stdio.h>

static unsigned int checksum;

static void note(const char* what, unsigned int value) {
    checksum = (checksum * 31u + value) ^ (checksum >> 29);
    printf("%s %u\n", what, value);
}

static int words[40];
static short halves[40];
static unsigned char bytes[40];
static signed char signedBytes[40];

struct packed {
    unsigned low : 3;
    int mid : 7;
    unsigned high : 20;
};

static void stores(int n) {
    for (int i = 0; i < n; i++) {
        words[i] = 0x7FFFFFFF;
        halves[i] = -12345;
        bytes[i] = 200;
        signedBytes[i] = -100;
        if (i & 1) words[i] = -1;
    }
    unsigned int sum = 0;
    for (int i = 0; i < n; i++)
        sum = sum * 7u + (unsigned int)words[i] + (unsigned int)halves[i] + bytes[i] +
              (unsigned int)signedBytes[i];
    note("stores", sum);
    struct packed p[8];
    for (int i = 0; i < 8; i++) {
        p[i].low = 5;
        p[i].mid = -17;
        p[i].high = 0xABCDE;
    }
    note("bit-fields", p[3].low + (unsigned int)p[5].mid + p[7].high);
    volatile int v = 0;
    static int kept;
    for (int i = 0; i < n; i++) {
        v = 123456;
        kept = 654321 + i;
        v = v + 1;
    }
    note("volatile", (unsigned int)v + (unsigned int)kept);
}

static void arithmetic(int n) {
    unsigned int h = 2166136261u;
    int s = -1000;
    unsigned int bits = 0;
    long long wide = 1;
    double real = 0.5;
    for (int i = 0; i < n; i++) {
        wide = (wide * 3 + 1000000007LL) % 1000000000039LL;
        real = real * 0.5 + 3;
        h = (h ^ (unsigned int)i) * 16777619u;
        s = s * 3 + (i - 50) / 7 + (i - 50) % 7 + (i - 50) / -3 + (i * 9) % -4;
        s = s / 5 + s % 11;
        h += (unsigned int)(i + 3) / 10u + (unsigned int)(i * 7) % 6u + (unsigned int)i / 8u;
        bits ^= (1u << (i & 31)) + (0x80000000u >> (i & 31)) + (100 - i) * 1103515245u;
        bits = 0xEDB88320u ^ (bits >> 1);
        s ^= 1 << (i & 15);
        s += 0 * i + i * 1 + i / 1;
    }
    note("hash", h);
    note("signed", (unsigned int)s);
    note("bits", bits);
    note("wide", (unsigned int)(wide >> 7) ^ (unsigned int)wide);
    note("real", (unsigned int)(real * 1000));
}

static void comparisons(int n) {
    int matches = 0;
    unsigned int u = 0xFFFFFFF0u;
    for (int i = 0; i < n; i++, u++) {
        if (i == 17 || i == 2147483647 || i != 33 - 33 + 21) matches += 1;
        if (u == 0xFFFFFFFFu) matches += 100;
        if (u != 4294967295u && i == 0x7FFFFFFF) matches += 10000;
        matches += (i == 5) + (i != 6) * 2;
    }
    note("comparisons", (unsigned int)matches);
}

static int depth(int n) {
    int total = 0;
    for (int i = 0; i < 3; i++)
        total += n > 0 ? depth(n - 1) * 3 + 7 : 11;
    return total;
}

static int twice(int x) {
    return x * 2;
}

static void calls(int n) {
    int (*through)(int) = twice;
    int total = 0;
    for (int i = 0; i < n; i++) {
        total = (total * 13 + 10 + through(i) % 40) % 100003;
        total += 1000 - depth(i & 3);
        printf("%d ", total * 17 % 101);
    }
    printf("\n");
    note("calls", (unsigned int)total);
}

static unsigned int filled(int n) {
    int vla[n];
    for (int i = 0; i < n; i++)
        vla[i] = 77 - i;
    unsigned int sum = 0;
    for (int i = 0; i < n; i++)
        sum = sum * 5u + (unsigned int)vla[i] * 99991u;
    return sum;
}

static void variable_length(int n) {
    unsigned int sum = 0;
    for (int round = 1; round < n; round++) {
        int vla[round];
        for (int i = 0; i < round; i++)
            vla[i] = 77;
        for (int i = 0; i < round; i++)
            sum = sum * 5u + (unsigned int)vla[i] * 99991u;
    }
    note("vla", sum + filled(n));
}

static void pressure(int n) {
    unsigned int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, k = 9, m = 10;
    for (int i = 0; i < n; i++) {
        a = a * 11 + b;
        b = b * 13 + c;
        c = c * 17 + d;
        d = d * 19 + e;
        e = e * 23 + f;
        f = f * 29 + g;
        g = g * 31 + h;
        h = h * 37 + k;
        k = k * 41 + m;
        m = m * 43 + a;
        words[i % 40] = 999999;
    }
    note("pressure", a ^ b ^ c ^ d ^ e ^ f ^ g ^ h ^ k ^ m);
}

static void loop_kinds(int n) {
    unsigned int t = 0;
    int i = 0;
    do {
        t = t * 33u + 5381u;
        words[i] = 4242;
    } while (++i < n);
    while (i > 0) {
        --i;
        halves[i] = 31000;
        if (i == 9) continue;
        t ^= (unsigned int)i * 2654435761u;
        if (i == 3) break;
    }
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 5; y++)
            for (int z = 0; z < 6; z++)
                t = t * 1000003u + (unsigned int)(x * 100 + y * 10 + z) % 97u;
    t += ({
        unsigned int s = 0;
        for (int j = 0; j < 9; j++)
            s = s * 65599u + 12345678u;
        s;
    });
    note("kinds", t);
}

/* Control enters these loops in the middle. */
static void entered_by_goto(int n) {
    int out[12] = {0};
    int i = 5;
    goto middle;
    for (i = 0; i < n; i++) {
        out[i % 12] = 31337;
    middle:
        out[(i + 1) % 12] = out[(i + 1) % 12] * 7 + 40000;
    }
    unsigned int sum = 0;
    for (int j = 0; j < 12; j++)
        sum = sum * 3u + (unsigned int)out[j];
    note("goto", sum);
}

static void entered_by_cases(int n) {
    int count = n % 8, k = 0;
    short copy[40];
    switch (count) {
    case 0:
        do {
            copy[k++] = 1111;
            /* fall through */
        case 7:
            copy[k++] = 2222;
            /* fall through */
        case 6:
            copy[k++] = 3333;
            /* fall through */
        case 5:
            copy[k++] = 4444;
            /* fall through */
        case 4:
            copy[k++] = 5555;
            /* fall through */
        case 3:
            copy[k++] = 6666;
            /* fall through */
        case 2:
            copy[k++] = 7777;
            /* fall through */
        case 1: copy[k++] = 8888;
        } while (k < 30);
    }
    unsigned int sum = 0;
    for (int j = 0; j < k; j++)
        sum = sum * 5u + (unsigned int)copy[j];
    note("switch", sum + (unsigned int)k);
}

int main(void) {
    stores(40);
    arithmetic(100);
    comparisons(64);
    calls(12);
    variable_length(9);
    pressure(40);
    loop_kinds(30);
    entered_by_goto(21);
    entered_by_cases(21);
    printf("checksum %08x\n", checksum);
    return 0;
}

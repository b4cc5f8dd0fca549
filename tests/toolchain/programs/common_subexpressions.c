/* Straight-line code that computes the same expression twice, which the optimiser may compute
   once: addresses of the same element for a load and a store, an expression over several
   statements and declarations, parts of larger expressions, uses under ?: and && and in the
   condition of an if or switch or the value returned, wrapping products and divisions by
   constants; and the ones that must be computed again: an operand assigned in between (also by
   ++, a compound assignment or inside the first statement itself), an operand whose address is
   taken, a volatile one, a call or a label in between, and a division by a variable. */
#include <limits.h>
#include <stdio.h>

static unsigned int checksum;

static void note(const char* what, int value) {
    checksum = (checksum * 31u + (unsigned int)value) ^ (checksum >> 29);
    printf("%s %d\n", what, value);
}

static int a[4096], b[4096];
static int calls;

static void touch(void) {
    calls++;
}

static int addresses(int n, int j) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        int k = (i * 37 + j) & 2047;
        a[k * 2 + 1] = b[k * 2 + 1] + k;
        b[k * 2 + 1] += a[k * 2 + 1] - a[k * 2];
        s += a[k * 2 + 1] ^ b[k * 2 + 2];
    }
    return s;
}

static int statements(int n, int j) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = (i * 40503 + j) >> 3;
        int y = (i * 40503 + j) ^ (j / 7);
        unsigned int u = (unsigned int)(i * 40503 + j) / 10u + (unsigned int)j / 7u;
        s += x - y + (int)u + (j / 7);
        if (((i * 40503 + j) & 3) == 1) s++;
        switch ((i * 40503 + j) & 7) {
        case 3: s += 2; break;
        default: s -= 1;
        }
        s += j > i ? (i * 40503 + j) % 9 : (i * 40503 + j) % 11;
        s += (i & 1) && ((i * 40503 + j) & 16);
    }
    return s;
}

static int returned(int i, int j) {
    for (int r = 0; r < 2; r++) {
        int x = i * 77 + j;
        if (x > 1000) return (i * 77 + j) * 3;
        i += 400;
    }
    return i * 77 + j;
}

static int assignedBetween(int n, int j) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = (i * 19 + j) << 2;
        j++;
        int y = (i * 19 + j) << 2;
        j += x & 3;
        int z = (i * 19 + j) << 2;
        j = (j * 19 + 3) + (j * 19 + 3);
        s += x + y + z + j;
    }
    return s;
}

static int addressTaken(int n, int j) {
    int* p = &j;
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = i * 19 + j;
        *p += 1;
        int y = i * 19 + j;
        s += x * 3 + y;
    }
    return s;
}

static int volatileOperand(int n, int j) {
    volatile int v = j;
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = i * 19 + v;
        int y = i * 19 + v;
        s += x * 3 + y;
    }
    return s;
}

static int callAndLabel(int n, int j) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = i * 19 + j;
        touch();
        int y = i * 19 + j;
        s += x * 3 + y;
        int t = 0;
    again:
        t += (i * 19 + j) & 15;
        if (t < 40) goto again;
        s += t + ((i * 19 + j) & 15);
    }
    return s;
}

static int divisionByVariable(int n, int j) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        int x = j ? i / j : 0;
        int y = j ? (i / j) * 3 : 1;
        s += x + y;
    }
    return s;
}

int main(void) {
    for (int i = 0; i < 4096; i++)
        b[i] = (i * 7) % 13 - 6;
    note("addresses", addresses(50, 11));
    note("statements", statements(40, 123457));
    note("statements wrap", statements(9, INT_MAX - 5));
    note("statements negative", statements(12, -99999));
    note("returned", returned(3, 4));
    note("returned large", returned(30, 4));
    note("assigned between", assignedBetween(10, 3));
    note("address taken", addressTaken(6, 4));
    note("volatile", volatileOperand(5, 6));
    note("call and label", callAndLabel(5, 2));
    note("calls", calls);
    note("division by variable", divisionByVariable(7, 3));
    note("division by zero", divisionByVariable(7, 0));
    printf("checksum %u\n", checksum);
    return 0;
}

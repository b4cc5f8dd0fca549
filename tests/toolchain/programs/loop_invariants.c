/* Expressions inside loops whose operands the loop never changes, which the optimiser may
   compute once before the loop: arithmetic on parameters and locals, wrapping products,
   narrowing casts, comparisons, division by constants (also INT_MIN / 7 and unsigned ones),
   addresses of global and local array elements at a fixed index, the same expression in
   several places and in nested loops; and the ones that must stay: an operand assigned in the
   loop (also only in an inner loop, in the initialisation, through ++ or a compound
   assignment), an operand whose address is taken and that a pointer changes, a volatile one, a
   global a call changes, a division by a variable in a loop that runs no times with a zero
   divisor, and a loop that a goto enters in the middle. */
#include <limits.h>
#include <stdio.h>

static unsigned int checksum;

static void note(const char* what, int value) {
    checksum = (checksum * 31u + (unsigned int)value) ^ (checksum >> 29);
    printf("%s %d\n", what, value);
}

static int table[64];
static int global;

static void bump(void) {
    global += 3;
}

static int arithmetic(int n, int k, int m) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += (k * 37 + m) ^ i;
    for (int i = 0; i < n; i++)
        s += (k * 40000 * m) + (i < k * 2) + (int)((unsigned int)k << (m & 7)) - (~k >> 1);
    return s;
}

static unsigned int unsignedDivision(unsigned int n, unsigned int k) {
    unsigned int s = 0;
    for (unsigned int i = 0; i < n; i++)
        s += k / 7u + k % 13u + (unsigned char)(k * 3u) + i;
    return s;
}

static int signedDivision(int n, int k) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += k / 7 + k % 5 + (short)(k * 1000) + (signed char)k + i;
    return s;
}

static int addresses(int n, int k) {
    int local[16];
    for (int i = 0; i < 16; i++)
        local[i] = i * i;
    int s = 0;
    for (int i = 0; i < n; i++) {
        table[k + 1] += i;
        s += table[k + 1] + local[k & 15] + *(&table[k] + 2);
    }
    return s;
}

static int nested(int n, int k) {
    int s = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            s += (k * 11 + 5) * (i * 13 + 7) + j + (k * 11 + 5);
    return s;
}

static int assignedInLoop(int n, int k) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        s += k * 37;
        if (i == 3) k = 5;
    }
    for (int i = 0; i < n; i++) {
        s += k * 37;
        for (int j = 0; j < 2; j++)
            k++;
    }
    for (int i = 0; i < n; i++) {
        s += k * 19;
        k *= 3;
    }
    int m;
    for (m = k; m < k * 2 + 3; m++)
        s += m;
    return s;
}

static int addressTaken(int n, int k) {
    int* p = &k;
    int s = 0;
    for (int i = 0; i < n; i++) {
        s += k * 37;
        *p += 1;
    }
    return s;
}

static int volatileOperand(int n, int k) {
    volatile int v = k;
    int s = 0;
    for (int i = 0; i < n; i++)
        s += v * 37;
    return s;
}

static int globalAndCall(int n, int k) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        s += global * 37 + k * 3;
        bump();
    }
    return s;
}

static int divisionByVariable(int n, int k) {
    int s = 0;
    for (int i = 0; i < n; i++)
        s += 1000 / k + 1000 % k + i;
    return s;
}

static int enteredByGoto(int n, int k) {
    int s = 0;
    int i = 0;
    if (n > 2) goto inside;
    for (; i < n; i++) {
        s += k * 37;
    inside:
        s += k * 3 + 1;
    }
    return s;
}

int main(void) {
    note("arithmetic", arithmetic(10, 7, 3));
    note("arithmetic zero trips", arithmetic(0, 7, 3));
    note("arithmetic wraps", arithmetic(5, INT_MAX, 12345));
    note("unsigned division", (int)unsignedDivision(9, 4000000000u));
    note("signed division", signedDivision(6, -123457));
    note("signed division min", signedDivision(3, INT_MIN));
    note("addresses", addresses(8, 5));
    note("addresses again", addresses(4, 20));
    note("nested", nested(6, -9));
    note("assigned in loop", assignedInLoop(8, 2));
    note("address taken", addressTaken(6, 4));
    note("volatile", volatileOperand(5, 6));
    note("global and call", globalAndCall(5, 2));
    note("division by variable", divisionByVariable(5, 7));
    note("division by zero, no trips", divisionByVariable(0, 0));
    note("entered by goto", enteredByGoto(5, 4));
    note("not entered by goto", enteredByGoto(2, 4));
    printf("checksum %u\n", checksum);
    return 0;
}

/* Statements: every loop, break and continue, goto, switch (dense and sparse), recursion. */
#include <stdio.h>
#include <stdlib.h>

/* The caller probes -1 to 9, one step outside the cases at each end, so a jump table needs its
   bounds check on both sides. */
static const char* dense(int v) {
    switch (v) {
    case 0: return "zero";
    case 1: return "one";
    case 2: return "two";
    case 3: return "three";
    case 4: return "four";
    case 5: return "five";
    case 6: return "six";
    case 7: return "seven";
    case 8: return "eight";
    default: return "other";
    }
}

/* The cases span from -1000000 to INT_MAX, so subtracting one label from another can overflow an
   int. The probes 0 and 5 match no case and give 0. */
static int sparse(int v) {
    switch (v) {
    case -1000000: return 1;
    case -3: return 2;
    case 17: return 3;
    case 1000: return 4;
    case 65536: return 5;
    case 2147483647: return 6;
    }
    return 0;
}

/* The default stands before case 4 and runs into it. For v from 0 to 5 the results are 99, 11, 10,
   21, 100 and 99. */
static int fallthrough(int v) {
    int r = 0;
    switch (v) {
    case 1:
        r += 1;
        /* fall through */
    case 2: r += 10; break;
    case 3: {
        int inner = v * 7;
        r = inner;
        break;
    }
    default:
        r = -1;
        /* fall through */
    case 4: r += 100;
    }
    return r;
}

/* A dense switch whose cases do not start at zero, inside a loop with continue. */
static int tokens(const char* s) {
    int score = 0;
    for (; *s; s++) {
        switch (*s) {
        case 'a': score += 1; break;
        case 'b': score += 2; break;
        case 'c': score += 3; break;
        case 'd': score += 4; break;
        case 'e': score += 5; break;
        /* continue belongs to the for loop, so it skips the score++ after the switch that the
           other cases reach through break. */
        case 'f': continue;
        case 'g': score *= 2; break;
        /* Cancels with the score++ below, so an unknown letter leaves the score as it was. */
        default: score -= 1;
        }
        score++;
    }
    return score;
}

static int fib(int n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

/* Needs m and n to be at least 0. The inner call supplies an argument of the outer one, so m must
   survive it; ackermann(2, 3) is 9 and ackermann(3, 3) is 61. */
static int ackermann(int m, int n) {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

/* For 1071 and 462 the remainders are 147, 21 and 0, which leaves 21. A zero b returns a at once. */
static int gcd(int a, int b) {
    while (b) {
        int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

/* Declared ahead because the two functions call each other; both count down to 0, so n must not be
   negative. */
static int is_even(int n);
static int is_odd(int n) {
    return n == 0 ? 0 : is_even(n - 1);
}
static int is_even(int n) {
    return n == 0 ? 1 : is_odd(n - 1);
}

int main(void) {
    for (int v = -1; v <= 9; v++)
        printf("%s ", dense(v));
    printf("\n");
    int probes[] = {-1000000, -3, 0, 17, 1000, 65536, 2147483647, 5};
    for (int i = 0; i < 8; i++)
        printf("%d ", sparse(probes[i]));
    printf("\n");
    for (int v = 0; v <= 5; v++)
        printf("%d ", fallthrough(v));
    printf("\n%d\n", tokens("abcdefgxyzabba"));

    int sum = 0, i = 0;
    while (1) {
        /* The increment comes before the test, so continue cannot skip it. The loop ends with i at
           101 and sum at 3367, the numbers to 100 without the multiples of 3. */
        if (++i > 100) break;
        if (i % 3 == 0) continue;
        sum += i;
    }
    printf("while %d %d\n", sum, i);

    int n = 0;
    do
        n += 7;
    while (n < 50);
    do {
        n--;
    } while (0);
    /* Prints 55: the first loop stops at 56, and the second body runs once although its condition
       is false. */
    printf("do %d\n", n);

    int count = 0;
    for (int a = 0; a < 10; a++)
        for (int b = 0; b < 10; b++) {
            /* break ends only the inner loop, so a goes on; 30 pairs with b <= a and an even sum
               are counted. */
            if (b > a) break;
            if ((a + b) % 2) continue;
            count++;
        }
    printf("nested %d\n", count);

    int k = 0;
again:
    k += 3;
    if (k < 20) goto again;
    for (int a = 0; a < 5; a++)
        for (int b = 0; b < 5; b++)
            if (a * b == 6) goto found;
    printf("not found\n");
found:
    printf("goto %d\n", k);

    int empty = 0;
    for (;;) {
        /* The comparison uses the value before the increment, so empty is 5 after the break. */
        if (empty++ == 4) break;
    }
    for (i = 0; i < 3; i++)
        ;
    printf("for %d %d\n", empty, i);

    printf("fib %d %d %d\n", fib(1), fib(10), fib(20));
    printf("ack %d %d\n", ackermann(2, 3), ackermann(3, 3));
    printf("gcd %d %d\n", gcd(1071, 462), gcd(17, 5));
    printf("parity %d %d\n", is_even(10), is_odd(7));
    /* exit ends the program at once, from any depth. */
    if (fib(5) == 5) exit(0);
    /* Reached only if the exit above fails to end the program. */
    printf("not reached\n");
    return 1;
}

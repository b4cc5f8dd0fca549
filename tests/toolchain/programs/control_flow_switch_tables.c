/* Dense switches (jump tables) and sparse ones, recursion, do-while with continue and break,
   goto. */
#include <stdio.h>
/* 5 and 6 are gaps inside the range 0 to 7 and must give -1, like values outside it. */
int dense(int x) {
    switch (x) { case 0: return 100; case 1: case 2: return 101; case 3: return 102;
                 case 4: return 103; case 7: return 105; default: return -1; }
}
int sparse(int x) {
    switch (x) { case -1000: return 1; case 5: return 2; case 99999: return 3; }
    return 0;
}
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int main(void) {
    int s = 0;
    /* Multiplying by 3 makes the result depend on the order of the values; s ends at 2715872. */
    for (int i = -2; i < 10; i++) s = s * 3 + dense(i);
    printf("%d %d %d %d|", s, sparse(-1000), sparse(99999), sparse(6));
    int i = 0;
    /* continue jumps to the condition, so 9 is not mixed into s; the loop ends at 21. */
    do { i += 3; if (i == 9) continue; if (i > 20) break; s ^= i; } while (1);
    int k = 0;
again:
    if (++k < 5) goto again;
    printf("%d %d %d %d", i, s, k, fib(15));
    return 0;
}

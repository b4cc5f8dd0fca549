/*
 * Calls pick through a function pointer and adds a variadic sum to its result.
 */
# 1 "switch.c"
void __initialize__(void) {}
enum E { A, B = 4, C };
int sum(int n, ...) {
    __builtin_va_list ap;
    __builtin_va_start(ap, n);
    int s = 0;
    while (n--) s += __builtin_va_arg(ap, int);
    __builtin_va_end(ap);
    return s;
}
int pick(int k) {
    /* C follows B = 4 and so is 5, which makes f(C) in main return 2. */
    switch (k) { case A: return 1; case B: case C: return 2; case 7: return 3; case 8: return 5; default: return -1; }
}
int main(void) {
    int (*f)(int) = pick;
    char *s = "text\n";
    return f(C) + sum(3, 1, 2, s[1]) + (s[0] == 't' ? 1 : 0);
}

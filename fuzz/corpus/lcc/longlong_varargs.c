/* Sums int and long long pairs from a variable argument list, then passes the sum through a call
   mixing both widths. */
void __initialize__(void) {}
typedef __builtin_va_list va_list;
long long total(int n, ...) {
    /* Both lists need their own va_end, even though again is never read. */
    va_list ap, again;
    long long s = 0;
    __builtin_va_start(ap, n);
    __builtin_va_copy(again, ap);
    while (n--) s += __builtin_va_arg(ap, int) + __builtin_va_arg(ap, long long);
    __builtin_va_end(ap);
    __builtin_va_end(again);
    return s;
}
long long pick(int a, long long b, int c, int d, int e, long long f) { return a ? b : f + c + d + e; }
int main(void) {
    long long x = total(2, 1, 0x100000000LL, -3, -4LL);
    unsigned long long y = (unsigned long long)pick(0, x, 1, 2, 3, -x);
    return (int)(x == -(long long)y) + (x > 0 ? 1 : -1) + (y <= 18446744073709551615ULL);
}

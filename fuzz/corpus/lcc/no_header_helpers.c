/* Combines 64-bit, floating-point and bit-builtin results in one return expression, with no header
   included. */
int main(void) {
    unsigned long long u = 0x123456789abcdefULL;
    long long s = -987654321987LL;
    int k = 9;
    double d = (double)s + (float)u;
    return (int)(u * 7 / 13 % 1000 + (s >> k) + (u << k) + (long long)d) + __builtin_clz(k) +
           __builtin_popcountll(u) + (int)__builtin_bswap16(0x1234);
}

/* No header at all: long long multiplication, division, remainder, shifts by a variable count,
   conversions to and from floating point, and the bit builtins still build, with the runtime's
   helpers added by the compiler. */
int printf(const char* format, ...);

static long long scale(long long v, int by) {
    return (long long)((unsigned long long)v << by) / 3 - (v >> (by / 2));
}

int main(void) {
    unsigned long long u = 0xfedcba9876543210ULL;
    long long s = -1234567890123LL;
    int shift = 7;
    unsigned long long product = u * 3u;
    printf("mul %llu %lld\n", product, s * -77);
    printf("div %llu %lld %lld\n", u / 12345, s / 1000, s / -7);
    printf("mod %llu %lld\n", u % 1000003, s % 97);
    printf("shift %llx %llx %lld\n", u << shift, u >> (shift + 30), s >> shift);
    printf("scale %lld %lld\n", scale(s, 5), scale(123456789, 12));
    double d = (double)s;
    float f = (float)u;
    printf("float %.1f %.6g %lld %llu\n", d, (double)f, (long long)(d * 2.5),
           (unsigned long long)1e18);
    printf("bits %d %d %d %d %x %x\n", __builtin_clz(shift), __builtin_ctz(96),
           __builtin_popcount(0xf0f0u), __builtin_popcountll(u), __builtin_bswap32(0x12345678u),
           (unsigned)__builtin_bswap16(0xabcd));
    return 0;
}

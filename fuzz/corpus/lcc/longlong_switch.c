/* Runs a 64-bit switch and mixed signed and unsigned accumulation in a loop, then returns a blend
   of the totals. */
void __initialize__(void) {}
struct Acc { int n; long long sum; unsigned long long bits; };
static int classify(unsigned long long v) {
    switch (v) {
    case 0: return 0;
    case 0xffffffffULL: return 1;
    case 1ULL << 32: return 2;
    /* The label converts to the type of v, so it matches the value with all 64 bits set. */
    case -1: return 3;
    default: return (int)(v >> 60);
    }
}
int main(void) {
    struct Acc a = {0, -1, 0};
    long long x = 0x7fffffff;
    int i;
    for (i = 0; i < 40; i++) {
        x = x + x + (i & 1);
        a.sum += x ^ (x >> 7);
        a.bits = (a.bits << 1) | (unsigned long long)(i & 1);
        a.n += classify((unsigned long long)x) + (x != a.sum) - (a.sum <= x);
        if (!(x & 0xffff00000000LL)) a.sum--;
    }
    return a.n + (int)(a.bits >> 35) + (int)(a.sum & 0xff);
}

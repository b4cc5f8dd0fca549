/* Updates long long bit-fields of several widths and sums them. */
struct m {
    char t;
    unsigned long long lo : 20;
    long long mid : 24;
    unsigned long long wide : 40;
    long long s : 33;
    long long full : 64;
};
static struct m g = {1, 2, -3, 0xffffffffffULL, -5, 6};
int main(void) {
    struct m x = g;
    x.mid += 7;
    /* All 40 bits are set, so this wraps to 0. */
    x.wide++;
    x.s *= -3;
    x.lo <<= 3;
    return (int)(x.wide - 1 + x.mid + x.s + x.lo + (x.full >> 1));
}

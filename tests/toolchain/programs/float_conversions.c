/* Integer and floating conversions: unsigned words from 2^31 up, truncation towards zero,
   rounding to float. */
#include <stdio.h>
/* The double is read back through the union as two 32-bit words; w[1] is the high one on a
   little-endian machine. The words are not zero-padded, so 1.0 prints as 3ff00000:0. */
static void bits(double d) {
    union { double d; unsigned w[2]; } u;
    u.d = d;
    printf("%x:%x ", u.w[1], u.w[0]);
}
static void fbits(float f) {
    union { float f; unsigned w; } u;
    u.f = f;
    printf("%x ", u.w);
}
/* Values from 2147483648 up have the top bit set, so a signed conversion would make them negative.
   volatile makes each conversion read its operand at run time. */
volatile unsigned us[] = {0u, 1u, 2147483647u, 2147483648u, 3000000000u, 4294967295u};
volatile double ds[] = {0.0, 2147483648.0, 3000000000.75, 4294967295.0, 1.5, 2147483647.9};
volatile double negs[] = {-0.5, -1.99, -2.0, -2147483648.0, -123456.789};
int main(void) {
    for (int i = 0; i < 6; ++i) {
        double d = us[i];
        float f = us[i];
        bits(d);
        fbits(f);
    }
    printf("|");
    for (int i = 0; i < 6; ++i) printf("%u ", (unsigned)ds[i]);
    printf("|");
    for (int i = 0; i < 5; ++i) printf("%d ", (int)negs[i]);
    printf("|");
    /* 16777217 is 2^24 + 1, halfway between two floats; the tie goes to even, 16777216. */
    volatile int big = 16777217;
    fbits((float)big);
    volatile double third = 1.0 / 3;
    fbits((float)third);
    bits((float)third);
    volatile float ff = 0.1f;
    bits(ff);
    printf("|%d %d %d %d ", (signed char)-100.7, (unsigned char)250.9, (short)-32000.5,
           (unsigned short)65535.2);
    _Bool b1 = 0.25, b2 = -0.0;
    printf("%d %d|", b1, b2);
    volatile int mi = -7;
    bits(mi);
    bits((double)mi / 2);
    return 0;
}

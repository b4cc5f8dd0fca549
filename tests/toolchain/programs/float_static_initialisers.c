/* Constant folding into static data, the forms of floating constants. */
#include <stdio.h>
static void bits(double d) {
    union { double d; unsigned w[2]; } u;
    u.d = d;
    printf("%x:%x ", u.w[1], u.w[0]);
}
/* 1e-300 * 1e-10 folds to a denormal, 1e308 * 10 to infinity, and 0x1p-1074 is the smallest
   denormal. The loop in main has the count 14 written out, so it must change with the table. */
double tbl[] = {1.0 / 3, -0.0, 1e-300 * 1e-10, (float)0.1, 2 * 3.5f, 0x1.8p1, .5e1, 5., 1e308 * 10,
                (double)3000000000u, -(1 << 20) / 3.0, 10.L, 0x1p-1074, 1 ? 2.5 : 1};
float ftbl[] = {1 / 3.0, 16777217, 0.1, 1.5e-3f, -0x1.fffffep127f};
/* Conversion to int drops the fraction: 2.9 * 2 is 5.8 and stores 5, and -2.5 stores -2. */
int itbl[] = {2.9 * 2, -2.5, (int)1e9, 7.0 < 8.0, 0.0 == -0.0, (unsigned char)250.5, sizeof(1.0f),
              sizeof(1.0)};
unsigned ubig = 3e9;
struct { char c; double d; } sd = {'x', 0.75};
_Bool bz = 0.0, bn = 0.5;
int main(void) {
    for (int i = 0; i < 14; ++i) bits(tbl[i]);
    printf("|");
    for (int i = 0; i < 5; ++i) bits(ftbl[i]);
    printf("|");
    for (int i = 0; i < 8; ++i) printf("%d ", itbl[i]);
    printf("|%u %d %d %d %d", ubig, (int)(sd.d * 4), sd.c, bz, bn);
    static const double local[2] = {1.25, -1.25};
    printf("|%d", (int)(local[0] * local[1] * 64));
    return 0;
}

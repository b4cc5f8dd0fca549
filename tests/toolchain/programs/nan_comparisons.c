/* Every comparison, branch and logical operator with a NaN operand. */
#include <stdio.h>
/* Pairs NaN, 1.0 and 2.0 in both orders and prints each comparison as a value, then as bits of k
   set through branches; a pair with a NaN gives 010000:10. */
volatile double zero = 0.0;
int main(void) {
    /* Reading the volatile zero forces the division to happen at run time, which makes the NaN. */
    double n = zero / zero, one = 1.0;
    double v[] = {n, one, 2.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double a = v[i], b = v[j];
            printf("%d%d%d%d%d%d", a == b, a != b, a < b, a <= b, a > b, a >= b);
            int k = 0;
            if (a == b) k |= 1;
            if (a != b) k |= 2;
            if (a < b) k |= 4;
            if (!(a < b)) k |= 8;
            if (a >= b || a < b) k |= 16;
            if (a > b && a >= b) k |= 32;
            k |= (a <= b ? 64 : 0);
            while (a > b) { k |= 128; break; }
            printf(":%d ", k);
        }
    float fn = (float)n, f1 = 1.0f;
    printf("|%d %d %d %d %d|", fn != fn, fn == fn, fn < f1, !fn, !(fn > f1));
    double z = 0.0;
    /* NaN counts as true, so the last sum is 1 + 2 + 0 = 3. */
    printf("%d %d %d %d", !z, !one, z ? 1 : 2, (one && n) + (z || n) * 2 + (z && n) * 4);
    return 0;
}

/* Mixes float, double and integer arithmetic, constants and comparisons, and folds the results
   into the return value. */
void __initialize__(void) {}
struct P { char tag; double x; float y; };
double table[] = {1.0 / 3, -0.0, 0x1.8p1, 1e-3f, (float)0.1, 5., .5e1, 10.L};
float ft = 1 / 3.0;
unsigned big = 3e9;
static double scale(double v, int k, float f) { return v * k / f; }
int main(void) {
    struct P p = {'a', 2.5, 0.25f};
    double s = 0, n = 0.0 / 0.0;
    float f = ft;
    unsigned u = 4000000000u;
    int i, k = 0;
    for (i = 0; i < 8; i++) s += table[i] * i - (i > 2 ? f : -f);
    /* i is 8 after the loop, and 9.5 is cut to 9 when stored. */
    p.x *= 2; p.y++; --s; f /= 3; i += 1.5;
    /* n is NaN, so the first three terms add 1, 0 and 1. */
    k += n != n; k += n == n; k += !(n < s); k += s > 0 && f ? 1 : 0;
    s = u; u = (unsigned)(s * 0.75); k += (int)-2.9 + (short)s + (unsigned char)p.y;
    return k + (int)scale(p.x, i, f) + (int)(double)(float)u + (s >= 1e9 || !p.y);
}

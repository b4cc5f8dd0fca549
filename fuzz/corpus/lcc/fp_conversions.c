/* Converts between floating-point and integer types of several sizes and adds up the results. */
void __initialize__(void) {}
struct S { char c; double d; float f; };
static double k[] = { 0.1, -2.5e-3, 1e300, 0x1.8p1 };
static float g = 1.0f / 3;
static double mix(int a, double b, float c, unsigned u) { return a * b + c - u; }
int main(void) {
    struct S s = { 'x', 1.5, 2.0f };
    /* Despite its name, nan is 0 here: 0.0 / 0.1 - 0.0. */
    double nan = 0.0 / k[0] - 0.0, acc = 0;
    unsigned u = 3000000000u;
    for (int i = 0; i < 4; i++) acc += k[i] < s.d ? k[i] : -k[i];
    /* 1e300 is not below s.d and was added negated, so acc is negative and is flipped. */
    if (nan != nan || !(acc >= 0.0)) acc = -acc;
    s.f *= g; s.d /= (double)u;
    unsigned back = (unsigned)(acc > 0 ? 4e9 : 1.0);
    int t = (int)-7.9 + (short)s.f + (int)mix(2, s.d, s.f, u);
    return t + (back > 2147483648u) + (u + 0.5 > 2e9) + (int)(float)acc;
}

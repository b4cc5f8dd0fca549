/* ++, --, compound assignment and conversions back on every kind of floating and integer lvalue. */
#include <stdio.h>
struct V { int n; double x; float y; };
double gd = 1.5;
float gf = 2.5f;
struct V gv = {1, 0.5, 0.25f};
double arr[4] = {1, 2, 3, 4};
static void show(double d) { printf("%d ", (int)(d * 1000)); }
int main(void) {
    double d = 3.0, *p = &arr[1];
    float f = 1.25f;
    int i = 7;
    char c = 'a';
    struct V lv = gv, *pv = &lv;
    show(d++); show(d); show(--d); show(f++); show(f--); show(--f);
    show(gd++); show(++gd); show(gf--); show(gf);
    /* p points at arr[1], so p[1] is arr[2], already raised to 4 by the first call. */
    show(arr[2]++); show(++*p); show(p[1]);
    gd += 2; gd -= 0.25; gd *= 4; gd /= 3; show(gd);
    gf += gd; show(gf);
    f *= 2.5; show(f);
    /* Each step truncates before the next one: 7 becomes 9, then 13, 26 and 25. */
    i += 2.5; show(i); i *= 1.5; show(i); i /= 0.5; show(i); i -= 0.75; show(i);
    c += 1.9; show(c);
    pv->x += 1; pv->y *= 4; lv.n += 0.5; show(lv.x); show(lv.y); show(lv.n);
    gv.x = gv.y = 7.75f; show(gv.x);
    arr[3] /= arr[0] + 1; show(arr[3]);
    double e = (d = 2) + (f = 0.5f); show(e);
    /* With a double and a float arm the conditional has type double whichever is chosen; i is 25,
       so q takes d and r takes f. */
    double q = i > 2 ? d : f; show(q);
    float r = i < 2 ? d : f; show(r);
    show(-d); show(-f); show(+f);
    return 0;
}

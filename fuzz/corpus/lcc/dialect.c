/* Strings together older and extended C forms, such as implicit int, old-style parameters and
   statement expressions, and sums their results. */
void __initialize__(void) {}
static counter = 3;
struct shape { int kind; union { struct { int w, h; }; int radius; }; unsigned flag : 3; };
enum state { IDLE, BUSY = 200 };
struct job { enum state s : 8; unsigned tries : 4; };
long weighted(a, b, text, ratio) char *text; double ratio; short a; { return a * 100 + b + text[0] + (long)ratio; }
twice(x) { return 2 * x; }
int pick(int x) { return _Generic(x, int: 1, long: 2, default: 3) + _Generic("s", char *: 10, default: 20); }
int main(void) {
    struct shape s = {0, {{3, 4}}, 5};
    struct job j = {BUSY, 9};
    const struct shape t = s;
    const int *wide = (const int *)L"w\u00e9";
    /* The statement expression yields its last value, 0 + 1 + 2 + 3 = 6. */
    int m = ({ int i, n = 0; for (i = 0; i < 4; i++) n += i; n; });
    if (__builtin_expect(m > 2, 1)) m += __builtin_types_compatible_p(int, const int);
    /* The 4-bit tries promotes to int, so 9 - 10 is negative and adds 1. */
    return weighted(1, 2, "a", 0.5) + twice(later(3)) + pick(1) + t.w + j.s + (j.tries - 10 < 0) + wide[1] + m + L'x' + counter;
}
int later(int x) { return x * x; }

// Floating point in the compiler: programs whose output was checked against a native build of
// the same source (doubles are printed as their bit patterns where exact rounding matters), and the
// cost of a floating loop.

#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {
namespace {

struct FloatingCase {
    const char* name;
    const char* source;
    const char* expectedOutput;
};

const FloatingCase kFloatingPrograms[] = {
    // Integer and floating conversions: unsigned words from 2^31 up, truncation towards zero,
    // rounding to float
    {"Conversions", R"(
#include <stdio.h>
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
)",
     "0:0 0 3ff00000:0 3f800000 41dfffff:ffc00000 4f000000 41e00000:0 4f000000 41e65a0b:c0000000 "
     "4f32d05e 41efffff:ffe00000 4f800000 |0 2147483648 3000000000 4294967295 1 2147483647 |0 -1 "
     "-2 -2147483648 -123456 |4b800000 3eaaaaab 3fd55555:60000000 3fb99999:a0000000 |-100 250 "
     "-32000 65535 1 0|c01c0000:0 c00c0000:0 "},
    // Every comparison, branch and logical operator with a NaN operand
    {"NaNComparisons", R"(
#include <stdio.h>
volatile double zero = 0.0;
int main(void) {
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
    printf("%d %d %d %d", !z, !one, z ? 1 : 2, (one && n) + (z || n) * 2 + (z && n) * 4);
    return 0;
}
)",
     "010000:10 010000:10 010000:10 010000:10 100101:89 011100:86 010000:10 010011:186 100101:89 "
     "|1 0 0 0 1|1 0 2 3"},
    // Mixed int and floating arguments past the four argument registers, va_arg, structs, recursion
    {"ArgumentPassing", R"(
#include <stdio.h>
#include <stdarg.h>
struct S { char c; double d; float f; };
static double mix(int a, double b, int c, float d, double e, int f, double g) {
    return a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000 + g * 1000000;
}
static float fmix(float a, float b, float c, float d, float e) { return a - b + c - d + e; }
static double vsum(const char *fmt, ...) {
    va_list ap, cp;
    va_start(ap, fmt);
    va_copy(cp, ap);
    double s = 0;
    for (; *fmt; ++fmt) {
        if (*fmt == 'i') s = s * 10 + va_arg(ap, int);
        else if (*fmt == 'd') s = s * 10 + va_arg(ap, double);
        else if (*fmt == 's') { struct S x = va_arg(ap, struct S); s = s * 10 + x.c + x.d + x.f; }
    }
    double first = fmt[0] ? 0 : 0;
    if (*(fmt - 1)) first = 0;
    va_end(ap);
    va_end(cp);
    return s + first;
}
static struct S make(double d) { struct S s = {'A', d, (float)(d / 4)}; return s; }
static double byval(struct S s, double k) { return (s.c + s.d + s.f) * k; }
static double old();
static double old(double x, double y) { return x + y; }
static double fact(double n) { return n <= 1 ? 1 : n * fact(n - 1); }
static double sq(double x) { return x * x; }
static double (*pick(int i))(double) { return i ? sq : fact; }
int main(void) {
    printf("%d|", (int)mix(1, 2.5, 3, 0.25f, 0.5, 6, 0.125));
    printf("%d|", (int)(fmix(1.5f, 0.25f, 8.0f, 0.5f, 0.125f) * 1000));
    struct S s = make(2.0);
    printf("%d|", (int)(vsum("idids", 1, 2.5, 3, 0.25, s) * 100));
    printf("%d|", (int)(byval(make(6.0), 0.5) * 100));
    printf("%d|", (int)(old(1.5f, 2.25) * 100));
    printf("%d|", (int)(fact(10) + sq(1.5) * sq(2.0) - fact(3) / sq(0.5)));
    printf("%d|", (int)(pick(1)(3.0) + pick(0)(4.0)));
    double acc = 0;
    for (int i = 1; i <= 5; ++i) acc += sq(i) / fact(i) + acc * 0.5;
    printf("%d", (int)(acc * 1000));
    return 0;
}
)",
     "730576|8875|1287000|3625|375|3628785|33|16395"},
    // ++, --, compound assignment and conversions back on every kind of floating and integer lvalue
    {"FloatingLvalues", R"(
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
    show(arr[2]++); show(++*p); show(p[1]);
    gd += 2; gd -= 0.25; gd *= 4; gd /= 3; show(gd);
    gf += gd; show(gf);
    f *= 2.5; show(f);
    i += 2.5; show(i); i *= 1.5; show(i); i /= 0.5; show(i); i -= 0.75; show(i);
    c += 1.9; show(c);
    pv->x += 1; pv->y *= 4; lv.n += 0.5; show(lv.x); show(lv.y); show(lv.n);
    gv.x = gv.y = 7.75f; show(gv.x);
    arr[3] /= arr[0] + 1; show(arr[3]);
    double e = (d = 2) + (f = 0.5f); show(e);
    double q = i > 2 ? d : f; show(q);
    float r = i < 2 ? d : f; show(r);
    show(-d); show(-f); show(+f);
    return 0;
}
)",
     "3000 4000 3000 1250 2250 250 1500 3500 2500 1500 3000 3000 4000 7000 8500 625 9000 13000 "
     "26000 25000 98000 1500 1000 1000 7750 2000 2500 2000 500 -2000 -500 500 "},
    // Constant folding into static data, the forms of floating constants
    {"StaticInitialisers", R"(
#include <stdio.h>
static void bits(double d) {
    union { double d; unsigned w[2]; } u;
    u.d = d;
    printf("%x:%x ", u.w[1], u.w[0]);
}
double tbl[] = {1.0 / 3, -0.0, 1e-300 * 1e-10, (float)0.1, 2 * 3.5f, 0x1.8p1, .5e1, 5., 1e308 * 10,
                (double)3000000000u, -(1 << 20) / 3.0, 10.L, 0x1p-1074, 1 ? 2.5 : 1};
float ftbl[] = {1 / 3.0, 16777217, 0.1, 1.5e-3f, -0x1.fffffep127f};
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
)",
     "3fd55555:55555555 80000000:0 1268:8b70e62b 3fb99999:a0000000 401c0000:0 40080000:0 "
     "40140000:0 40140000:0 7ff00000:0 41e65a0b:c0000000 c1155555:55555555 40240000:0 0:1 "
     "40040000:0 |3fd55555:60000000 41700000:0 3fb99999:a0000000 3f589374:c0000000 "
     "c7efffff:e0000000 |5 -2 1000000000 1 1 250 4 8 |3000000000 3 120 0 1|-100"},
    // long long to and from double and float (correctly rounded, also past 2^53), constants,
    // compound assignment and va_arg of both in one call
    {"LongLongConversions", R"(
#include <stdio.h>
#include <stdarg.h>
static void bits(double d) { union { double d; unsigned w[2]; } u; u.d = d; printf("%x:%x ", u.w[1], u.w[0]); }
static void w64(unsigned long long v) { printf("%x:%x ", (unsigned)(v >> 32), (unsigned)v); }
static void fbits(float f) { union { float f; unsigned w; } u; u.f = f; printf("%x ", u.w); }
volatile long long sv[] = {0, 1, -1, 9007199254740993LL, -9007199254740993LL, 0x7fffffffffffffffLL, (-0x7fffffffffffffffLL - 1), 123456789012345LL, 0x20000020000001LL};
volatile unsigned long long uv[] = {0, 1, 0xffffffffffffffffULL, 0x8000000000000001ULL, 9007199254740993ULL, 0x20000020000001ULL, 0x8000008000000001ULL};
volatile double dv[] = {0.0, 1.5, -1.5, 4294967296.5, -4294967297.9, 9.2e18, -9.2e18, 123456789012345.6};
volatile double udv[] = {0.0, 1.5, 4294967296.5, 1.8e19, 9.3e18};
static double va(int n, ...) { va_list ap; va_start(ap, n); double s = 0; for (int i = 0; i < n; ++i) { long long a = va_arg(ap, long long); double b = va_arg(ap, double); s += a * b; } va_end(ap); return s; }
int main(void) {
    for (int i = 0; i < 9; ++i) { bits((double)sv[i]); fbits((float)sv[i]); }
    printf("|");
    for (int i = 0; i < 7; ++i) { bits((double)uv[i]); fbits((float)uv[i]); }
    printf("|");
    for (int i = 0; i < 8; ++i) w64((long long)dv[i]);
    printf("|");
    for (int i = 0; i < 5; ++i) w64((unsigned long long)udv[i]);
    printf("|");
    float f = 3.75f; long long x = f; unsigned long long y = 1e10f;
    w64(x); w64(y);
    long long acc = 10; acc += 2.5; acc *= 1.5;
    w64(acc);
    double d = 1.0; d += acc; d *= 1LL << 40;
    bits(d);
    static double st[] = {(double)(1LL << 62), (float)0x20000020000001LL, (double)-3LL};
    static long long sl[] = {(long long)-1e18, (long long)2.9};
    bits(st[0]); bits(st[1]); bits(st[2]); w64(sl[0]); w64(sl[1]);
    printf("%d", (int)va(3, 1LL, 0.5, -2LL, 0.25, 3LL, 2.0));
    return 0;
}
)",
     "0:0 0 3ff00000:0 3f800000 bff00000:0 bf800000 43400000:0 5a000000 c3400000:0 da000000 "
     "43e00000:0 5f000000 c3e00000:0 df000000 42dc1221:8377de40 56e0910c 43400000:10000000 "
     "5a000001 |0:0 0 3ff00000:0 3f800000 43f00000:0 5f800000 43e00000:0 5f000000 43400000:0 "
     "5a000000 43400000:10000000 5a000001 43e00000:10000000 5f000001 |0:0 0:1 ffffffff:ffffffff "
     "1:0 fffffffe:ffffffff 7facf741:9d980000 805308be:62680000 7048:860ddf79 |0:0 0:1 1:0 "
     "f9ccd8a1:c5080000 81103cb9:fb220000 |0:3 2:540be400 0:12 42b30000:0 43d00000:0 "
     "43400000:20000000 c0080000:0 f21f494c:589c0000 0:2 6"},
    // a variable double that starts in $7 and ends on the stack, float promoted to double
    {"PackedVariableDoubles", R"(
#include <stdio.h>
#include <stdarg.h>
static double f(int a, int b, int c, ...) {
    va_list ap; va_start(ap, c);
    double d = va_arg(ap, double);
    int e = va_arg(ap, int);
    double g = va_arg(ap, double);
    float h = (float)va_arg(ap, double);
    va_end(ap);
    return a + b + c + d * 10 + e * 100 + g * 1000 + h * 10000;
}
static double g2(int a, ...) { va_list ap; va_start(ap, a); double x = va_arg(ap, double); va_end(ap); return x; }
int main(void) {
    float h = 0.5f;
    printf("%d %d\n", (int)f(1, 2, 3, 4.5, 5, 6.25, h), (int)(g2(1, 2.75) * 100));
    return 0;
}
)",
     "11801 275\n"},
    // more live floating values than temporaries: the left operands go to the stack
    {"DeepExpressions", R"(
#include <stdio.h>
int main(void){ volatile double x=1.25,x0=0.5,y0=0.05,x1=1.5,y1=0.15,x2=2.5,y2=0.25,x3=3.5,y3=0.35,x4=4.5,y4=0.45,x5=5.5,y5=0.55,x6=6.5,y6=0.65; double r2 = (x6 - (y6 / ((x5 - (y5 / ((x4 - (y4 / ((x3 - (y3 / ((x2 - (y2 / ((x1 - (y1 / ((x0 - (y0 / (x + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))) + 1.5))); printf("%d\n", (int)(r2*1000)); return 0; }
)",
     "6405\n"},
    // x op= y done in floating point for bit-fields, unsigned, char, long long and float lvalues
    {"CompoundAssignmentConversions", R"(
#include <stdio.h>
struct B { unsigned a : 5; int b : 7; };
int main(void) {
    struct B s = {3, -5};
    s.a += 2.75; s.b *= 2.5;
    unsigned u = 3000000000u; u += 0.5; u -= 1e9;
    unsigned char c = 10; c *= 2.6;
    long long ll = 5; ll /= 2.0; 
    float f = 1.0f; f += 1e-8; f -= 2;
    double d = 7; d -= u; 
    printf("%d %d %u %d %d %d %d\n", s.a, s.b, u, c, (int)ll, (int)(f * 100), (int)(d / 1000));
    return 0;
}
)",
     "5 -12 2000000000 26 2 -100 -1999999\n"},
};

class FloatingProgramTest : public ::testing::TestWithParam<FloatingCase> {};

TEST_P(FloatingProgramTest, PrintsWhatTheHostPrints) {
    const FloatingCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.output, c.expectedOutput);
    EXPECT_EQ(run.exitValue, 0);
}

INSTANTIATE_TEST_SUITE_P(Floating, FloatingProgramTest, ::testing::ValuesIn(kFloatingPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FloatingCode, DotProductCostsAtMostNineRecordsPerIteration) {
    auto source = [](int n) {
        return "double a[400], b[400];\nint main(void) {\n    int i, n = " + std::to_string(n) +
               ";\n    double s = 0;\n    for (i = 0; i < n; i++) s += a[i] * b[i];\n"
               "    return (int)s;\n}\n";
    };
    ProgramRun small = runProgram(source(100));
    ProgramRun large = runProgram(source(300));
    ASSERT_TRUE(small.finished && large.finished) << small.diagnostic << large.diagnostic;
    EXPECT_LE(large.executed - small.executed, 9u * 200u);
}

} // namespace
} // namespace corvida::testing

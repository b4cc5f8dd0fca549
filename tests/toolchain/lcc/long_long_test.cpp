// long long and unsigned long long on the simulated platform: operators on values at the edges of
// both words, conversions, calls and lvalues, the code's cost and its contract with the simulator.

#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

struct LongLongCase {
    const char* name;
    const char* source;
    const char* expectedOutput;
};

// Each expected output is what a native build of the same source prints.
const LongLongCase kCases[] = {
    {"OperatorsOverEdgeValues", R"(
#include <stdio.h>
typedef long long ll;
typedef unsigned long long ull;
static ll v[] = {0, 1, -1, 2, -3, 0x7fffffffffffffffLL, -0x7fffffffffffffffLL - 1, 0x100000000LL,
                 0xffffffffLL, 0x80000000LL, -0x80000000LL, 0x123456789abcdefLL, -98765432109LL};
static ull h[12];
static void mix(int k, ull r) { h[k] = ((h[k] << 7) | (h[k] >> 57)) ^ r; }
int main(void) {
    int i, j, n = (int)(sizeof v / sizeof v[0]);
    for (i = 0; i < n; ++i)
        for (j = 0; j < n; ++j) {
            ll a = v[i], b = v[j];
            ull ua = (ull)a, ub = (ull)b;
            mix(0, ua + ub);
            mix(1, ua - ub);
            mix(2, ua * ub);
            mix(3, (ua & ub) ^ (ua | ub) << 1 ^ (ua ^ ub) << 2);
            if (b != 0 && !(b == -1 && a == v[6])) {
                mix(4, (ull)(a / b));
                mix(5, (ull)(a % b));
            }
            if (ub != 0) {
                mix(6, ua / ub);
                mix(7, ua % ub);
            }
            mix(8, (ull)((a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 |
                         (a != b) << 5 | (ua < ub) << 6 | (ua <= ub) << 7 | (ua > ub) << 8 |
                         (ua >= ub) << 9));
            mix(9, ua << (j * 5 % 64) ^ ua >> (j * 5 % 64));
            mix(10, (ull)(a >> (j * 5 % 64)));
        }
    for (i = 0; i < n; ++i) mix(11, (ull)-v[i] ^ ~(ull)v[i] << 1 ^ (ull)!v[i] << 2);
    for (i = 0; i < 12; ++i) printf("%x%08x%c", (unsigned)(h[i] >> 32), (unsigned)h[i], i == 11 ? '\n' : ' ');
    return 0;
}
)",
     R"(88d80e62ae3b8ef5 bb37126e77033afe a5093f40d8817d98 5a829cba5c21dd56 5c54087dcf110729 eb5ba9b77b0aaea3 2910077dd72554eb 6a353bfe2c18c36e 3e94ef107814015f 8cea9ed5edf2d84 a8886f9eb68648f8 5a34cd866d65d7a1
)"},
    {"DivisionShiftsComparisonsConversions", R"(
#include <stdio.h>
#include <stdarg.h>
typedef long long ll;
typedef unsigned long long ull;
static void px(ull v) { printf("%x:%08x ", (unsigned)(v >> 32), (unsigned)v); }
ll divs[][2] = {{-7, 2}, {7, -2}, {-7, -2}, {-0x100000001LL, 2}, {-0x7fffffffffffffffLL - 1, 3},
                {0x7fffffffffffffffLL, -0x100000000LL}, {-5, 0x100000000LL}};
int counts[] = {0, 1, 31, 32, 33, 63};
int main(void) {
    int i;
    for (i = 0; i < 7; ++i) { px(divs[i][0] / divs[i][1]); px(divs[i][0] % divs[i][1]); }
    printf("\n");
    for (i = 0; i < 6; ++i) {
        int c = counts[i];
        ll s = -0x123456789abLL; ull u = 0x8000000180000001ULL;
        px(s << c); px(s >> c); px(u << c); px(u >> c);
    }
    printf("\n");
    { ll s = -0x123456789abLL; ull u = 0x8000000180000001ULL;
      px(s << 0); px(s >> 0); px(u << 1); px(u >> 1); px(s << 31); px(s >> 31); px(u << 31); px(u >> 31);
      px(s << 32); px(s >> 32); px(u << 32); px(u >> 32); px(s << 33); px(s >> 33); px(u << 33);
      px(u >> 33); px(s << 63); px(s >> 63); px(u << 63); px(u >> 63); }
    printf("\n");
    { ll a = 0xffffffffLL, b = 0x100000000LL, m = -1, z = 0; ull ua = a, um = m;
      printf("%d%d%d%d %d%d%d%d %d%d%d%d\n", a < b, b < a, a <= b, b <= a, m < z, z < m, um < ua,
             ua < um, -1 < 0ULL, -1 < 0LL, 4294967295u > -1LL, (ll)0x80000000u > 0); }
    { int n = -5; unsigned un = 4000000000u; short sh = -300; unsigned char uc = 200;
      ll big = 0x1234567887654321LL;
      px(n); px(un); px(sh); px(uc); px((ull)n); px(n + 0ULL); px(un + 1LL);
      printf("%d %u %d %d %d %d %d\n", (int)big, (unsigned)big, (short)big, (signed char)big,
             (unsigned char)big, (_Bool)0x100000000LL, (_Bool)(big & 0)); }
    return 0;
}
)",
     R"(ffffffff:fffffffd ffffffff:ffffffff ffffffff:fffffffd 0:00000001 0:00000003 ffffffff:ffffffff ffffffff:80000000 ffffffff:ffffffff d5555555:55555556 ffffffff:fffffffe ffffffff:80000001 0:ffffffff 0:00000000 ffffffff:fffffffb 
fffffedc:ba987655 fffffedc:ba987655 80000001:80000001 80000001:80000001 fffffdb9:7530ecaa ffffff6e:5d4c3b2a 3:00000002 40000000:c0000000 5d4c3b2a:80000000 ffffffff:fffffdb9 c0000000:80000000 1:00000003 ba987655:00000000 ffffffff:fffffedc 80000001:00000000 0:80000001 7530ecaa:00000000 ffffffff:ffffff6e 2:00000000 0:40000000 80000000:00000000 ffffffff:ffffffff 80000000:00000000 0:00000001 
fffffedc:ba987655 fffffedc:ba987655 3:00000002 40000000:c0000000 5d4c3b2a:80000000 ffffffff:fffffdb9 c0000000:80000000 1:00000003 ba987655:00000000 ffffffff:fffffedc 80000001:00000000 0:80000001 7530ecaa:00000000 ffffffff:ffffff6e 2:00000000 0:40000000 80000000:00000000 ffffffff:ffffffff 80000000:00000000 0:00000001 
1010 1001 0111
ffffffff:fffffffb 0:ee6b2800 ffffffff:fffffed4 0:000000c8 ffffffff:fffffffb ffffffff:fffffffb 0:ee6b2801 -2023406815 2271560481 17185 33 33 1 0
)"},
    {"CallsVariadicArgumentsAndLvalues", R"(
#include <stdio.h>
#include <stdarg.h>
typedef long long ll;
typedef unsigned long long ull;
static void px(ull v) { printf("%x:%08x ", (unsigned)(v >> 32), (unsigned)v); }
struct Rec { char tag; ll value; int count; ull mask; };
struct Rec table[2] = {{'a', -2, 3, 0xf0f0f0f0f0f0f0f0ULL}, {'b', 1LL << 40, -1, ~0ULL}};
ll consts[] = {1LL << 40, -1ULL, 0x7fffffff * 2LL, (ll)-1 >> 1, 10000000000 / 3, -7LL % 3};
ull ones = -1;
ll pick(int a, ll b, int c, ll d) { return a + b + c + d; }
ll fifth(int a, int b, int c, int d, ll e, int f) { return a + b + c + d + e * 10 + f; }
ll sum(int n, ...) {
    va_list ap, again;
    ll s = 0; int i;
    va_start(ap, n);
    va_copy(again, ap);
    for (i = 0; i < n; ++i) s += va_arg(ap, int) + va_arg(ap, ll);
    for (i = 0; i < n; ++i) { va_arg(again, int); s -= 2 * va_arg(again, ll); }
    va_end(ap); va_end(again);
    return s;
}
struct Rec byValue(struct Rec r, ll add) { r.value += add; r.mask >>= 4; return r; }
static ll square(ll x) { return x * x; }
int main(void) {
    ll (*fp)(ll) = square;
    int i; ll arr[4] = {1, 2, 3, 4}; int k = 0;
    struct { unsigned f : 5; int g : 7; } bits = {3, -2};
    char ch = 100; int r = 7;
    for (i = 0; i < 6; ++i) px(consts[i]);
    px(ones); printf("\n");
    px(pick(1, 0x100000000LL, 2, -3)); px(fifth(1, 2, 3, 4, 0x123456789LL, 6));
    px(sum(3, 1, 10LL, 2, 0x100000000LL, 3, -30LL)); px(fp(-0x10000LL)); printf("\n");
    { struct Rec x = byValue(table[0], 5); printf("%c %d ", x.tag, x.count); px(x.value); px(x.mask); }
    table[1].value /= 3; table[1].mask <<= 60; px(table[1].value); px(table[1].mask); printf("\n");
    arr[k++] += 0x100000000LL; arr[k++] *= -3; arr[k++] <<= 33; arr[k] >>= k;
    for (i = 0; i < 4; ++i) px(arr[i]);
    r += 0x100000005LL; bits.f += 0x100000001LL; bits.g -= 100LL; ch *= 3LL;
    printf("%d %u %d %d\n", r, bits.f, bits.g, ch);
    { ll x = 0xffffffffLL, y; y = x++; px(y); px(x); y = --x; px(y); y = x--; px(y); px(x);
      x = 0; --x; px(x); ++x; px(x); px(k ? x + 1 : x - 1); px(!x ? 0x100000000LL : 5); }

    return 0;
}
)",
     R"(100:00000000 ffffffff:ffffffff 0:fffffffe ffffffff:ffffffff 0:c6aea155 ffffffff:ffffffff ffffffff:ffffffff 
1:00000000 b:60b60b6a ffffffff:0000001a 1:00000000 
a 3 0:00000003 f0f0f0f:0f0f0f0f 55:55555555 f0000000:00000000 
1:00000001 ffffffff:fffffffa 6:00000000 0:00000000 12 4 26 44
0:ffffffff 1:00000000 0:ffffffff 0:ffffffff 0:fffffffe ffffffff:ffffffff 0:00000000 0:00000001 1:00000000 )"},
    {"ConstantTypesAndLayout", R"(
#include <stdio.h>
int main(void) {
    printf("%d %d %d %d %d %d %d %d\n", (int)sizeof(2147483647), (int)sizeof(2147483648),
           (int)sizeof(0xffffffff), (int)sizeof(0x100000000), (int)sizeof(1LL), (int)sizeof(1uLL),
           (int)sizeof(4294967295u), (int)sizeof(077777777777));
    printf("%d %d %d %d %d\n", -2147483648 < 0, 0xffffffffffffffff > 0, -1LL < 0, -1uLL > 0,
           9223372036854775807 > 0);
    printf("%d %d %d\n", (int)sizeof(long long), (int)_Alignof(long long),
           (int)sizeof(struct { char c; long long x; }));
    return 0;
}
)",
     R"(4 8 4 8 8 8 4 8
1 1 1 1 1
8 8 16
)"},
    {"WideningMultiplication", R"(
#include <stdio.h>
typedef long long ll;
typedef unsigned long long ull;
static ull h[4];
static void mix(int k, ull r) { h[k] = ((h[k] << 7) | (h[k] >> 57)) ^ r; }
int iv[] = {0, 1, -1, 2147483647, -2147483647 - 1, 65535, 65536, -65536, 123456789, -987654321};
unsigned uv[] = {0, 1, 4294967295u, 2147483648u, 65535, 65536, 3000000000u, 123456789};
int main(void) {
    int i, j;
    ll acc = 0;
    for (i = 0; i < 10; ++i)
        for (j = 0; j < 10; ++j) {
            mix(0, (ull)((ll)iv[i] * iv[j]));
            acc += (ll)iv[i] * iv[j];
        }
    for (i = 0; i < 10; ++i)
        for (j = 0; j < 8; ++j) {
            mix(1, (ull)((ll)iv[i] * uv[j]) ^ (ull)uv[j] * iv[i] << 1);
            mix(2, (ull)uv[j] * uv[i % 8]);
        }
    for (i = 0; i < 10; ++i)
        mix(3, (ull)(iv[i] * 1000000LL) ^ (ull)(iv[i] * -3LL) ^ (ull)(iv[i] * 4294967295LL) ^
                   (ull)((ll)(short)iv[i] * (unsigned char)iv[i]));
    for (i = 0; i < 4; ++i) printf("%x%08x ", (unsigned)(h[i] >> 32), (unsigned)h[i]);
    printf("%x%08x\n", (unsigned)((ull)acc >> 32), (unsigned)acc);
    return 0;
}
)",
     R"(7b118976840d91b6 af574cb4135e53c e477f1d3b1aed82c b64705df4ba0b3cb a5ce59f27d4b584
)"},
    {"SwitchOnLongLong", R"(
#include <stdio.h>
static int kind(long long x) {
    switch (x) {
    case 0: return 1;
    case -1: return 2;
    case 0x100000000LL: return 3;
    case 0xffffffff: return 4;
    case -0x7fffffffffffffffLL - 1: return 5;
    default: return 9;
    }
}
static int ukind(unsigned long long x) {
    switch (x) { case -1: return 7; case 1ULL << 63: return 8; case 5: break; }
    return 0;
}
int main(void) {
    long long v[] = {0, -1, 0x100000000LL, 0xffffffffLL, -0x7fffffffffffffffLL - 1, 1, 0x1ffffffffLL, -0x100000000LL};
    int i;
    for (i = 0; i < 8; i++) printf("%d", kind(v[i]));
    printf(" %d%d%d%d\n", ukind(-1), ukind(1ULL << 63), ukind(5), ukind(0xffffffff));
    return 0;
}
)",
     R"(12345999 7800
)"},
    {"ConstantOperands", R"(
#include <stdio.h>
typedef long long ll;
typedef unsigned long long ull;
static ull h;
static void mix(ull r) { h = ((h << 7) | (h >> 57)) ^ r; }
#define OPS(c)                                                                                     \
    mix(a + (c)); mix(a - (c)); mix(a & (c)); mix(a | (c)); mix(a ^ (c));                          \
    mix((a == (c)) | (a != (c)) << 1 | (a < (c)) << 2 | (a <= (c)) << 3);                          \
    if (a == (c)) mix(11); if (a != (c)) mix(13);                                                 \
    b = a; b += (c); mix(b); b -= (c) + (c); mix(b); b &= (c); b |= (c) >> 1; b ^= ~(c); mix(b);
int main(void) {
    ll v[] = {0, 1, -1, 0xffffffffLL, 0x100000000LL, -0x7fffffffffffffffLL - 1, 0x7fffffffffffffffLL,
              0x80000000LL, 12345678987654321LL};
    int i;
    for (i = 0; i < 9; i++) {
        ll a = v[i], b;
        OPS(0) OPS(1) OPS(-1) OPS(0xffffffffLL) OPS(0x100000000LL) OPS(0x80000000LL)
        OPS(-0x7fffffffffffffffLL - 1) OPS(0xfffffffeffffffffLL) OPS(-12345678987654321LL)
    }
    printf("%x%08x\n", (unsigned)(h >> 32), (unsigned)h);
    return 0;
}
)",
     R"(6701f70bd570be74
)"},
};

class LongLongProgram : public ::testing::TestWithParam<LongLongCase> {};

TEST_P(LongLongProgram, PrintsWhatANativeBuildPrints) {
    const LongLongCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.output, c.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(LongLong, LongLongProgram, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongLongCode, DivisionByZeroEndsTheRunNormally) {
    ProgramRun run = runProgram(R"(
long long n = -0x100000000LL, zero;
unsigned long long un = 7, uzero;
int main(void) {
    long long r = n / zero + n % zero + (long long)(un / uzero) + (long long)(un % uzero);
    (void)r;
    return 42;
}
)");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.exitValue, 42);
}

// Records per iteration of a loop over 200 more elements: long long variables stay in register
// pairs, and a product of two ints is multiplied inline.
uint64_t recordsPerIteration(const std::string& loop) {
    auto source = [&](int n) {
        return "int a[400], b[400];\nint main(void) {\n    int i, n = " + std::to_string(n) +
               ";\n    long long k, s = 0;\n    " + loop + "\n    return (int)(s >> 32);\n}\n";
    };
    ProgramRun small = runProgram(source(100));
    ProgramRun large = runProgram(source(300));
    EXPECT_TRUE(small.finished && large.finished) << small.diagnostic << large.diagnostic;
    return (large.executed - small.executed) / 200;
}

TEST(LongLongCode, AccumulatingLoopsStayCheap) {
    EXPECT_LE(recordsPerIteration("for (i = 0; i < n; i++) s += a[i];"), 10u);
    EXPECT_LE(recordsPerIteration("for (i = 0; i < n; i++) s += (long long)a[i] * b[i];"), 44u);
    EXPECT_LE(recordsPerIteration("for (k = 0; k < n; k++) s += k;"), 16u);
}

TEST(LongLongCode, NeverReadsHiNorUsesCompoundBranches) {
    ProgramRun run = runProgram(kCases[0].source);
    ASSERT_TRUE(run.finished) << run.diagnostic;
    std::istringstream lines(run.assembly);
    std::string line;
    const std::regex forbidden("^((bge|bgt|ble|blt)u? |mfhi |mult|multu )");
    while (std::getline(lines, line))
        EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
}

} // namespace
} // namespace corvida::testing

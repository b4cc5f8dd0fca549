// Programs that used to be miscompiled, rejected or to end with the wrong result: what they print
// and the exit value of the run (register 2 when control reaches record 0).

#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {
namespace {

struct FaultCase {
    const char* name;
    const char* source;
    const char* expectedOutput;
    int32_t expectedExit;
};

// Every expected output is what gcc's build of the same program prints on the host.
const FaultCase kFaults[] = {
    // The end of a run: main's '}' returns 0; exit and abort set the exit value.
    {"MainFallingOffItsEndReturnsZero", R"(
#include <stdio.h>
int main(void) { printf("hello\n"); }
)",
     "hello\n", 0},
    {"MainFallingOffAfterALoopReturnsZero", R"(
int g;
int main(void) { for (int i = 0; i < 5; i++) g += i; if (g > 100) return 3; }
)",
     "", 0},
    // A statement expression of a floating type is a value like any other.
    {"FloatingStatementExpressions", R"(
#include <stdio.h>
int main(void) {
    double t = 1.25;
    float f = ({ float a = 2.5f; a * 3; });
    double d = ({ double u = t; u * 4; }) + f;
    printf("%.3f %.3f\n", f, d);
    return (int)d;
}
)",
     "7.500 12.500\n", 12},
    {"ExitEndsTheRunWithItsStatus", R"(
#include <stdio.h>
#include <stdlib.h>
static void leave(int n) { exit(n); }
int main(void) { printf("x\n"); leave(5); printf("not reached\n"); return 1; }
)",
     "x\n", 5},
    {"ExitWithANegativeStatus", R"(
#include <stdlib.h>
int main(void) { int k = 3; exit(-k); }
)",
     "", -3},
    {"AbortEndsTheRunWith134", R"(
#include <stdio.h>
#include <stdlib.h>
int main(void) { putchar('a'); abort(); putchar('b'); return 0; }
)",
     "a", 134},
    {"FailedAssertEndsTheRunWith134", R"(
#include <assert.h>
int main(void) { int x = 2; assert(x == 3); return 0; }
)",
     "prog.c:4: assertion failed: x == 3\n", 134},
    // Bit-fields: a narrow unsigned field promotes to int; an enum without negative values is
    // unsigned.
    {"NarrowUnsignedBitFieldPromotesToInt", R"(
#include <stdio.h>
struct { unsigned u : 7; unsigned w : 32; unsigned long l : 31; } b;
int main(void) {
    b.u = 61; b.w = 61; b.l = 61;
    int i = -13;
    printf("%d %d %d %d|", i % b.u, b.u - 62 < 0, i / b.u, (b.u - 62) >> 1);
    printf("%d %d|", b.w - 62 < 0, b.l - 62 < 0);
    b.u -= 62; printf("%d|", b.u);
    b.u = 5; b.u /= -2; printf("%d|", b.u);
    printf("%d", (b.u > -1) + (b.w > -1));
    return 0;
}
)",
     "-13 1 0 -1|0 1|127|126|1", 0},
    {"EnumBitFieldWithoutNegativeValuesReadsUnsigned", R"(
#include <stdio.h>
enum e { A = 150, B = 255 };
enum s { NEG = -2, POS = 100 };
struct s8 { enum e code : 8; enum s sign : 8; };
int main(void) {
    struct s8 x; x.code = A; x.sign = NEG;
    printf("%d %d %d|", (int)x.code, x.code == A, x.sign);
    x.code = B; printf("%d|", x.code);
    enum e v = A;
    printf("%d %d", v - 200 < 0, (int)(v / 2));
    return 0;
}
)",
     "150 1 -2|255|0 75", 0},
    // Declarations that were rejected.
    {"ConstStructInitialisedFromAnLvalue", R"(
#include <stdio.h>
struct S { int a, b; };
struct S make(void) { struct S s = {5, 6}; return s; }
int main(void) {
    struct S a = {1, 2};
    const struct S t = a;
    const struct S u = make();
    struct S back = t;
    printf("%d %d %d %d", t.a, t.b, u.b, back.a + back.b);
    return 0;
}
)",
     "1 2 6 3", 0},
    {"PointerTypedefMadeBeforeTheStructIsComplete", R"(
#include <stdio.h>
struct S;
typedef const struct S *cp;
typedef struct S *mp;
struct S { int a; struct S *next; };
int get(cp p) { return p->a + (p->next ? p->next->a : 0); }
void set(mp p, int v) { p->a = v; }
int main(void) {
    struct S second = {20, 0}, first = {1, &second};
    set(&first, 3);
    printf("%d %d", get(&first), ((cp)&second)->a);
    return 0;
}
)",
     "23 20", 0},
    // A 64 KiB struct passed by value: copied by a loop (the code would not fit otherwise).
    {"LargeStructPassedByValue", R"(
#include <stdio.h>
struct Big { int v[16384]; char tail[3]; };
static struct Big g;
int sum(int first, struct Big b, int last) { b.v[1] = 99; return first + b.v[0] + b.v[16383] + b.tail[2] + b.v[1] + last; }
int main(void) {
    g.v[0] = 3; g.v[16383] = 4; g.tail[2] = 5;
    printf("%d %d", sum(1, g, 1000), g.v[1]);
    return 0;
}
)",
     "1112 0", 0},
    // x <= c branches on x < c + 1: for unsigned 0x7fffffff that is 0x80000000, not an int
    // overflow inside the compiler; the largest values of each kind branch without a compare.
    {"UnsignedLessEqualAtTheTopOfInt", R"(
#include <stdio.h>
static unsigned v[4] = {0x7ffffffeu, 0x7fffffffu, 0x80000000u, 0xffffffffu};
int main(void) {
    for (int i = 0; i < 4; i++) {
        unsigned x = v[i];
        if (x <= 0x7fffffffu) printf("low ");
        if (x > 0x7fffffffu) printf("high ");
        if (x <= 0xfffffffeu) printf("below-max ");
        if ((int)x <= 2147483647) printf("signed-any ");
        printf("%d%d\n", x <= 0x7fffffffu, x > 0x7fffffffu);
    }
    return 0;
}
)",
     "low below-max signed-any 10\nlow below-max signed-any 10\nhigh below-max signed-any 01\n"
     "high signed-any 01\n",
     0},
    // A long long compared with a right side that calls the runtime while other long long
    // values wait: the left value waits in memory, as an operation's does, instead of the
    // temporaries running out ("expression is too complex").
    {"LongLongCompareWithHeavyRightSide", R"(
#include <stdio.h>
int main(void) {
    long long a = 123456789012LL, b = 77;
    unsigned long long u = 0xfedcba9876543210ULL;
    int m = 3;
    int r = (a >> 3) < a % ((a % b) < (a + m));
    int s = (a % b) <= (a / ((a % b) + (a * m)));
    int t = (u >> 5) > u % ((u % b) + (u / (b + m)));
    printf("%d %d %d\n", r, s, t);
    return 0;
}
)",
     "0 0 1\n", 0},
};

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, PrintsAndEndsAsGccsBuildDoes) {
    const FaultCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    ASSERT_TRUE(run.assembled) << run.diagnostic;
    EXPECT_TRUE(run.finished);
    std::string output = run.output;
    // the assertion message names the scratch file's path
    const size_t slash = output.rfind('/', output.find(':'));
    if (slash != std::string::npos && output.find(':') != std::string::npos)
        output = output.substr(slash + 1);
    EXPECT_EQ(output, c.expectedOutput);
    EXPECT_EQ(run.exitValue, c.expectedExit);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The struct argument's copy loop keeps the code small: a few records, not one per word.
TEST(FaultCode, LargeStructArgumentCodeDoesNotGrowWithItsSize) {
    auto records = [](int words) {
        return runProgram("struct Big { int v[" + std::to_string(words) +
                          "]; } g;\nint f(struct Big b) { return b.v[0]; }\n"
                          "int main(void) { return f(g); }\n")
            .codeRecords;
    };
    const uint32_t small = records(100), large = records(16000);
    EXPECT_EQ(small, large);
}

} // namespace
} // namespace corvida::testing

// The compiler on whole programs: what they print on the simulated platform, what the generated
// code may not contain, and the diagnostics for broken programs.

#include "compiler.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

struct ProgramCase {
    const char* name;
    const char* source;
    const char* expectedOutput;
    int32_t expectedExit;
};

// Programs whose output was checked against a native build of the same source.
const ProgramCase kPrograms[] = {
    {"ExpressionsAndConversions", R"(
#include <stdio.h>
char c = -5; unsigned char uc = 250; short sh = -300; unsigned short us = 65000;
int main(void) {
    int a = 100, b = -7; unsigned ua = 100, ub = 7;
    printf("%d %d %d %d %d|", a + b, a - b, a * b, a / b, a % b);
    printf("%u %u %u|", ua / ub, ua % ub, ua * 3000000u);
    printf("%d %d %d|", b >> 1, b << 3, (int)((unsigned)b >> 28));
    c += 200; uc += 10; sh *= 200; us += 1000;
    printf("%d %d %d %d|", c, uc, sh, us);
    int mn = -2147483647 - 1, mx = 2147483647;
    printf("%d %d %d|", mn < mx, mx > mn, (int)((unsigned)mx + 1u) < 0);
    unsigned big = 3000000000u; int neg = -5;
    printf("%d %d %d|", big > 5u, neg < 3, (unsigned)neg > 3u);
    _Bool bb = 5; bb = bb + 1;
    printf("%d %d %d", bb, -7 / 2, -7 % 2);
    return 0;
}
)",
     "93 107 -700 -14 2|14 2 300000000|-4 -56 15|-61 4 5536 464|1 1 1|1 1 1|1 -3 -1", 0},
    {"StructsUnionsBitFields", R"(
#include <stdio.h>
#include <string.h>
struct P { int x, y; };
struct R { struct P a, b; char name[8]; };
union U { int i; unsigned char b[4]; };
struct Bits { unsigned a : 3; int b : 5; unsigned c : 12; int d : 1; };
struct R gr = { {1, 2}, {3, 4}, "rect" };
struct P pts[3] = { [1] = {5, 6}, {7, 8} };
int *gp = &pts[2].y;
struct P mk(int x, int y) { struct P p; p.x = x; p.y = y; return p; }
int area(struct R r) { return (r.b.x - r.a.x) * (r.b.y - r.a.y); }
struct R grow(struct R r, int d) { r.a.x -= d; r.b.x += d; return r; }
int main(void) {
    struct P p = mk(3, 4), q = p; q.x += 10;
    printf("%d %d %d|", p.x, q.x, q.y);
    printf("%d %d %d %s|", pts[1].x, pts[2].y, *gp, gr.name);
    struct R r2 = grow(gr, 2);
    printf("%d %d %s|", area(gr), area(r2), r2.name);
    union U u; u.i = 0x11223344;
    printf("%x %x|", u.b[0], u.b[3]);
    struct Bits bt; memset(&bt, 0, sizeof bt);
    bt.a = 5; bt.b = -3; bt.c = 4000; bt.d = -1;
    bt.a += 4; bt.b--;
    printf("%u %d %u %d %u|", bt.a, bt.b, bt.c, bt.d, (unsigned)sizeof bt);
    struct P *lit = &(struct P){ 9, 10 };
    printf("%d", lit->x + lit->y);
    return 0;
}
)",
     "3 13 4|5 8 8 rect|4 12 rect|44 11|1 -4 4000 -1 4|19", 0},
    {"ControlFlowAndSwitchTables", R"(
#include <stdio.h>
int dense(int x) {
    switch (x) { case 0: return 100; case 1: case 2: return 101; case 3: return 102;
                 case 4: return 103; case 7: return 105; default: return -1; }
}
int sparse(int x) {
    switch (x) { case -1000: return 1; case 5: return 2; case 99999: return 3; }
    return 0;
}
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int main(void) {
    int s = 0;
    for (int i = -2; i < 10; i++) s = s * 3 + dense(i);
    printf("%d %d %d %d|", s, sparse(-1000), sparse(99999), sparse(6));
    int i = 0;
    do { i += 3; if (i == 9) continue; if (i > 20) break; s ^= i; } while (1);
    int k = 0;
again:
    if (++k < 5) goto again;
    printf("%d %d %d %d", i, s, k, fib(15));
    return 7;
}
)",
     "2715872 1 3 0|21 2715892 5 610", 7},
    {"VariadicAndFunctionPointers", R"(
#include <stdio.h>
#include <stdarg.h>
int sum(int n, ...) {
    va_list ap; va_start(ap, n);
    int s = 0;
    for (int i = 0; i < n; i++) s += va_arg(ap, int);
    va_end(ap);
    return s;
}
static int twice(int x) { return 2 * x; }
static int square(int x) { return x * x; }
int (*ops[])(int) = { twice, square };
int apply(int (*f)(int), int v) { return f(v); }
int many(int a, int b, int c, int d, int e, int f) { return a - b + c - d + e - f * 2; }
int main(void) {
    printf("%d %d %d %d|", sum(3, 1, 2, 3), sum(6, 1, 2, 3, 4, 5, 6), ops[0](5), apply(ops[1], 7));
    printf("%d %s %5s|%-4d|%04x", many(1, 2, 3, 4, 5, 6), "str", "ab", 3, 255);
    return 0;
}
)",
     "6 21 10 49|-9 str    ab|3   |00ff", 0},
    {"StaticDataAndStrings", R"(
#include <stdio.h>
static const char *names[] = { "zero", "one", "two" };
static char buf[] = "hello";
static int counter;
int table[2][3] = { {1, 2, 3}, {4, 5, 6} };
int *mid = &table[1][1];
int next(void) { static int n = 10; return n++; }
int main(void) {
    buf[0] = 'j';
    counter += next(); counter += next();
    printf("%s %s %d %d %d %u", names[2], buf, counter, *mid, table[1][2], (unsigned)sizeof buf);
    return 0;
}
)",
     "two jello 21 5 6 6", 0},
};

class ProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, PrintsWhatANativeBuildPrints) {
    const ProgramCase& c = GetParam();
    ProgramRun run = runProgram(c.source);
    ASSERT_TRUE(run.assembled) << run.diagnostic << "\n" << run.assembly;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.output, c.expectedOutput);
    EXPECT_EQ(run.exitValue, c.expectedExit);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompilerCode, SummingLoopCostsAtMostSixRecordsPerIteration) {
    auto source = [](int n) {
        return "int a[400];\nint main(void) {\n    int i, s = 0, n = " + std::to_string(n) +
               ";\n    for (i = 0; i < n; i++) s += a[i];\n    return s;\n}\n";
    };
    ProgramRun small = runProgram(source(100));
    ProgramRun large = runProgram(source(300));
    ASSERT_TRUE(small.finished && large.finished) << small.diagnostic << large.diagnostic;
    EXPECT_LE(large.executed - small.executed, 6u * 200u);
}

TEST(CompilerCode, AvoidsWhatTheSimulatorDoesNotModelFaithfully) {
    // Comparisons of arbitrary operands, multiplication and a program that exercises both.
    ProgramRun run = runProgram(R"(
int f(int a, int b, unsigned c, unsigned d) {
    int r = 0;
    if (a < b) r |= 1;
    if (a <= b) r |= 2;
    if (c > d) r |= 4;
    if (c >= d) r |= 8;
    return r + a * b;
}
int main(void) { return f(-2147483647 - 1, 1, 0x80000001u, 1u); }
)");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.exitValue, static_cast<int32_t>((1 | 2 | 4 | 8) + 0x80000000u));
    std::istringstream lines(run.assembly);
    std::string line;
    const std::regex compound("^(bge|bgt|ble|blt)u? ");
    const std::regex readsHi("^mfhi ");
    const std::regex writesZero("^(addu|subu|and|or|xor|sll|sra|srl|la|move|lw|lb|lbu|lh|lhu|"
                                "slt|sltu|slti|sltiu|mul|div|divu|rem|remu|not|negu) \\$0,");
    while (std::getline(lines, line)) {
        EXPECT_FALSE(std::regex_search(line, compound)) << line;
        EXPECT_FALSE(std::regex_search(line, readsHi)) << line;
        EXPECT_FALSE(std::regex_search(line, writesZero)) << line;
        EXPECT_FALSE(line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#') << line;
    }
}

TEST(CompilerCode, LeavesOutUnreferencedStaticFunctionsAndKeepsLabelsUnique) {
    ProgramRun run = runProgram(R"(
static int helper(int x) { return x + 1; }
static int unused(int x) { return helper(x) * 2; }
int L;
int main(void) { static int L = 3; return helper(L); }
)");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.exitValue, 4);
    EXPECT_EQ(run.assembly.find("unused:"), std::string::npos);
    std::set<std::string> labels;
    std::istringstream lines(run.assembly);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ':') {
            EXPECT_TRUE(labels.insert(line).second) << "duplicate label " << line;
        }
    }
}

TEST(CompilerCode, CallThroughNullFunctionPointerEndsTheRun) {
    ProgramRun run = runProgram(R"(
#include <stdio.h>
int main(void) { putchar('a'); ((void (*)(void))0)(); putchar('b'); return 1; }
)");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.output, "a");
}

struct DiagnosticCase {
    const char* name;
    const char* source;
    const char* expected; // the whole diagnostic line
};

const DiagnosticCase kDiagnostics[] = {
    {"SyntaxError", "int main(void) {\n    return 0\n}\n",
     "prog.c:4:1: error: expected ';' before '}'"},
    {"UndeclaredIdentifier", "int main(void) {\n    return missing + 1;\n}\n",
     "prog.c:3:12: error: use of undeclared identifier 'missing'"},
    {"TypeError", "struct S { int a; };\nint main(void) {\n    struct S s;\n    return s + 1;\n}\n",
     "prog.c:5:14: error: invalid operands to '+' ('struct S' and 'int')"},
    {"MemberOfNonStruct", "int main(void) {\n    int x = 0;\n    return x.y;\n}\n",
     "prog.c:4:13: error: member reference base type 'int' is not a structure or union"},
    {"WrongArgumentCount", "int f(int a) { return a; }\nint main(void) { return f(1, 2); }\n",
     "prog.c:3:26: error: wrong number of arguments in call (expected 1, have 2)"},
    {"RemainderOfDouble", "int main(void) {\n    double d = 1.5;\n    return d % 2;\n}\n",
     "prog.c:4:12: error: '%' requires an integer operand, not 'double'"},
    {"DoubleToPointer",
     "int main(void) {\n    double d = 1.5;\n    int *p = d;\n    return 0;\n}\n",
     "prog.c:4:14: error: cannot convert 'double' to 'int *'"},
    {"HexFloatWithoutExponent", "double d = 0x1.8;\nint main(void) { return 0; }\n",
     "prog.c:2:12: error: hexadecimal floating constant requires an exponent"},
    {"LongLongDuplicateCase",
     "int main(void) {\n    long long x = 1;\n    switch (x) { case 1: case 0x100000001LL - "
     "0x100000000LL: return 1; }\n}\n",
     "prog.c:4:31: error: duplicate case value"},
    {"LongLongBitFieldWiderThanItsType",
     "struct S {\n    long long wide : 65;\n};\nint main(void) { return 0; }\n",
     "prog.c:3:15: error: invalid bit-field width"},
    {"IntegerConstantBeyond64Bits", "int main(void) {\n    return 18446744073709551616 > 0;\n}\n",
     "prog.c:3:12: error: integer constant is too large for its type"},
    {"BreakOutsideLoop", "int main(void) {\n    break;\n}\n",
     "prog.c:3:5: error: 'break' statement not in loop or switch statement"},
    {"UndefinedFunction", "int g(int);\nint main(void) { return g(1); }\n",
     "prog.c:2:5: error: undefined reference to 'g'"},
};

class DiagnosticTest : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticTest, ReportsTheUsersFileLineAndColumn) {
    const DiagnosticCase& c = GetParam();
    // The include of corvida.h is line 1 of prog.c, so the source proper starts on line 2.
    ProgramRun run = runProgram(c.source);
    EXPECT_FALSE(run.compiled);
    std::string diag = run.diagnostic;
    size_t slash = diag.rfind('/', diag.find(':'));
    if (slash != std::string::npos) diag = diag.substr(slash + 1);
    EXPECT_EQ(diag, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, DiagnosticTest, ::testing::ValuesIn(kDiagnostics),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompilerDiagnostics, MissingEntryPointsAreReported) {
    ProgramRun noMain = runProgram("int helper(void) { return 1; }\n");
    EXPECT_FALSE(noMain.compiled);
    EXPECT_NE(noMain.diagnostic.find("error: the program has no 'main' function"),
              std::string::npos)
        << noMain.diagnostic;
    // The link step supplies the start-up hook: a program needs no header.
    ProgramRun noInit = runProgram("int main(void) { return 3; }\n", false);
    ASSERT_TRUE(noInit.assembled) << noInit.diagnostic;
    EXPECT_EQ(noInit.exitValue, 3);
}

TEST(CompilerDiagnostics, HostileInputIsRejectedWithoutCrashing) {
    const std::string inputs[] = {
        std::string(5000, '('),
        "int main(void) { return " + std::string(3000, '-') + "1; }",
        "int x = " + std::string(4000, '~') + "0;",
        "int a[] = {" + std::string(3000, '{') + "1",
        "struct S { struct S s; };",
        "union U u = { 1 };\nstruct S s = { 1, 2 };",
        "int f(void) { int x; x = x" +
            [] {
                std::string s;
                for (int i = 0; i < 5000; ++i)
                    s += "+x";
                return s;
            }() +
            "; return x; }",
        std::string("int main(void) { char *s = \"abc") + '\n' + "\"; }",
        "# 1 \"weird\\\"name.c\"\nint main(void) { return @; }",
        std::string("\0\xff\x01", 3),
        "int " + std::string(5000, '*') + "p;",
        [] {
            std::string s = "typedef int T0;";
            for (int i = 1; i < 3000; ++i)
                s += "typedef T" + std::to_string(i - 1) + " *T" + std::to_string(i) + ";";
            return s;
        }(),
        std::string("# 1 \"dir\0name\n.c\"\nint main(void) { return $; }", 46),
    };
    for (const std::string& in : inputs) {
        lcc::CompileResult r = lcc::compile(in);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.diagnostic.find(": error: "), std::string::npos) << r.diagnostic;
        EXPECT_EQ(r.diagnostic.find_first_of(std::string("\n\0", 2)), std::string::npos)
            << r.diagnostic;
    }
}

} // namespace
} // namespace corvida::testing

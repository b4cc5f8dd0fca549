// Calls to small static functions: which of them the optimiser replaces by the function's body,
// and that the program computes the same either way. What whole programs print against the host
// is the differential suite's (tests/toolchain/programs/inlining.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

// The calls the code makes to the function `name` (its label may carry a prefix: "m1.name").
int callsTo(const std::string& assembly, const std::string& name) {
    std::istringstream lines(assembly);
    std::string line;
    int calls = 0;
    while (std::getline(lines, line))
        if (line.rfind("jal ", 0) == 0 &&
            (line == "jal " + name ||
             (line.size() > name.size() + 5 &&
              line.compare(line.size() - name.size() - 1, std::string::npos, "." + name) == 0)))
            ++calls;
    return calls;
}

struct InlineCase {
    const char* name;
    const char* source; // calls `callee`; main returns a value that checks the result
    bool copied;        // whether every call to `callee` becomes its body
};

const InlineCase kInlineCases[] = {
    {"ReturnedExpression",
     "static int callee(int a, int b) { return a * 3 - b; }\n"
     "int main(void) { int s = 0; for (int i = 0; i < 10; i++) s += callee(i, 2); return s; }\n",
     true},
    {"DeclarationsAndStatementsBeforeTheReturn",
     "static int g;\n"
     "static int callee(int a) { int t = a + g; g = t * 2; a -= 1; return t + a; }\n"
     "int main(void) { g = 1; int x = 5; int r = callee(x) + callee(x); return r * 100 + g + x; "
     "}\n",
     true},
    {"VoidFunctionUsedInAComma",
     "static void callee(int* p, int v) { *p = v; *p += 1; }\n"
     "int main(void) { int v = 0; return (callee(&v, 6), v) + (callee(&v, 1), v); }\n",
     true},
    {"CalledDirectlyAndThroughAPointer",
     "static int callee(int x) { return x + 7; }\n"
     "int main(void) { int (*p)(int) = callee; return p(1) * 100 + callee(2); }\n",
     true},
    {"SmallFunctionOfSmallFunctions",
     "static int sq(int x) { return x * x; }\n"
     "static int callee(int a, int b) { return sq(a) + sq(b); }\n"
     "int main(void) { return callee(3, 4) + sq(sq(2)); }\n",
     true},
    {"StringsItRefersTo",
     "static const char* callee(int i) { return i ? __func__ : \"xyz\"; }\n"
     "int main(void) { return callee(1)[2] * 1000 + callee(0)[1]; }\n",
     true},
    {"DefinedAfterTheCaller",
     "static int callee(int);\nint main(void) { return callee(4); }\n"
     "static int callee(int x) { return x * 2; }\n",
     false},
    {"CallsItself",
     "static int callee(int n) { return n <= 1 ? 1 : n * callee(n - 1); }\n"
     "int main(void) { return callee(5); }\n",
     false},
    {"MutuallyRecursive",
     "static int odd(unsigned);\n"
     "static int callee(unsigned n) { return n == 0 ? 1 : odd(n - 1); }\n"
     "static int odd(unsigned n) { return n == 0 ? 0 : callee(n - 1); }\n"
     "int main(void) { return callee(10) * 10 + odd(7); }\n",
     false},
    {"CallsAFunctionDefinedLater",
     "static int later(int);\n"
     "static int callee(int n) { return later(n) + 1; }\n"
     "static int later(int n) { return n * 5; }\n"
     "int main(void) { return callee(3); }\n",
     false},
    {"StaticLocal",
     "static int callee(void) { static int n; return ++n; }\n"
     "int main(void) { callee(); callee(); return callee(); }\n",
     false},
    {"VariableArguments",
     "static int callee(int n, ...) { return n + 1; }\n"
     "int main(void) { return callee(4, 2.5); }\n",
     false},
    {"ALoop",
     "static int callee(int n) { int s = 0; for (int i = 0; i < n; i++) s += i; return s; }\n"
     "int main(void) { return callee(6); }\n",
     false},
    {"TwoReturns",
     "static int callee(int n) { if (n > 3) return 3; return n; }\n"
     "int main(void) { return callee(2) + callee(9) * 10; }\n",
     false},
    {"ExternalLinkage",
     "int callee(int n) { return n + 1; }\nint main(void) { return callee(4); }\n", false},
    {"AskedNotToBe",
     "__attribute__((noinline)) static int callee(int n) { return n + 1; }\n"
     "int main(void) { return callee(4); }\n",
     false},
    {"StructResult",
     "struct p { int a, b; };\n"
     "static struct p callee(int n) { struct p r = {n, n + 1}; return r; }\n"
     "int main(void) { return callee(4).b; }\n",
     false},
    {"TooLarge",
     "static int callee(int a) { a = a * 3 + 1; a = a * 5 + 2; a = a * 7 + 3; a = a * 9 + 4; "
     "a = a * 11 + 5; a = a * 13 + 6; a = a * 15 + 7; a = a * 17 + 8; a = a * 19 + 9; "
     "a = a * 21 + 10; a = a * 23 + 11; a = a * 25 + 12; return a; }\n"
     "int main(void) { return callee(1) & 127; }\n",
     false},
};

void PrintTo(const InlineCase& c, std::ostream* os) {
    *os << c.name;
}

class InlineCaseTest : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineCaseTest, CopiesOnlyWhatQualifiesAndComputesWhatTheCallsCompute) {
    const InlineCase& c = GetParam();
    const ProgramRun plain = runProgram(c.source, true, 0);
    const ProgramRun optimised = runProgram(c.source, true, 2);
    ASSERT_TRUE(plain.finished && optimised.finished) << plain.diagnostic << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    EXPECT_GT(callsTo(plain.assembly, "callee"), 0);
    if (c.copied)
        EXPECT_EQ(callsTo(optimised.assembly, "callee"), 0) << optimised.assembly;
    else
        EXPECT_GT(callsTo(optimised.assembly, "callee"), 0) << optimised.assembly;
}

INSTANTIATE_TEST_SUITE_P(Inlining, InlineCaseTest, ::testing::ValuesIn(kInlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A function whose address is taken is still there to be called through the pointer.
TEST(Inlining, KeepsAFunctionWhoseAddressIsTaken) {
    const ProgramRun run = runProgram("static int twice(int x) { return 2 * x; }\n"
                                      "int (*volatile keep)(int) = twice;\n"
                                      "int main(void) { return keep(5) + twice(1); }\n");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    EXPECT_EQ(run.exitValue, 12);
    EXPECT_NE(run.assembly.find("twice:"), std::string::npos);
}

// The calls reach the program's own definition of a function the runtime's headers define, also
// those made before that definition, where the headers' body is known.
TEST(Inlining, CallsReachTheProgramsOwnDefinitionOfAHeadersFunction) {
    const char* source = "#include <ctype.h>\nint f(int c) { return isdigit(c) + 1; }\n"
                         "int isdigit(int c) { return c == 'x'; }\n"
                         "int main(void) { return f('x') * 10 + isdigit('1'); }\n";
    for (int level : {0, 2}) {
        const ProgramRun run = runProgram(source, false, level);
        ASSERT_TRUE(run.finished) << run.diagnostic;
        EXPECT_EQ(run.exitValue, 20) << "at -O" << level;
    }
}

// Copies nested as deep as the parser allows stay within what the code generator takes.
TEST(Inlining, DeeplyNestedCallsStillCompile) {
    std::string nested = "x";
    for (int i = 0; i < 34; ++i)
        nested = "step(" + nested + ")";
    const std::string source = "static unsigned step(unsigned v) { unsigned t = v * 3u; return "
                               "(((t ^ (t >> 7)) + 1u) * 5u) ^ 0x9E37u; }\n"
                               "int main(void) { unsigned x = 12345; return (int)(" +
                               nested + " & 0xFFFF); }\n";
    const ProgramRun plain = runProgram(source, true, 0);
    const ProgramRun optimised = runProgram(source, true, 2);
    ASSERT_TRUE(plain.finished && optimised.finished) << plain.diagnostic << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    EXPECT_LT(callsTo(optimised.assembly, "step"), 34);
}

} // namespace
} // namespace corvida::testing

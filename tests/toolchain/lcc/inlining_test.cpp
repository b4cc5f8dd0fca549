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
    // The whole program's assembly is scanned, whichever function a line belongs to, so a call
    // that `name` makes to itself counts as well. The count is of call instructions in the text,
    // not of calls made at run time: one call in a loop of ten trips counts once.
    std::istringstream lines(assembly);
    std::string line;
    int calls = 0;
    // The space in "jal " keeps jalr, a call through a register, out of the count. A prefixed
    // label has to end in a dot and the name, so "jal m1.recallee" is no call to `callee`. The
    // length test comes before the comparison because it keeps the subtraction from wrapping below
    // zero on a short line. For "jal m1.callee", 13 characters long, 13 > 6 + 5 holds and the
    // comparison starts at 13 - 6 - 1 = 6, the dot.
    while (std::getline(lines, line))
        if (line.rfind("jal ", 0) == 0 &&
            (line == "jal " + name ||
             (line.size() > name.size() + 5 &&
              line.compare(line.size() - name.size() - 1, std::string::npos, "." + name) == 0)))
            ++calls;
    return calls;
}

// One row of the table: a complete C program and what the optimiser is expected to do with its
// function `callee`. A row holds no expected number, since that comes from running the same
// program without optimisation.
struct InlineCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // The function has to be spelled `callee`, the name the test searches for, and must be called
    // directly at least once, or the check on the unoptimised code fails.
    const char* source; // calls `callee`; main returns a value that checks the result
    // False asks only that at least one call be left somewhere in the program; it does not say
    // that none was copied.
    bool copied;        // whether every call to `callee` becomes its body
};

// Some rows differ in one condition: a loop in `callee` is copied where the call is the whole
// returned value (ALoop) and left where two such calls are operands of a sum
// (LoopsInsideAnExpressionStayCalls). Weights keep partial results apart: TwoReturns gives 2 + 3 *
// 10 = 32, but 23 if the two were swapped. OperandsEvaluatedOnlyWhenCSaysSo also counts its calls:
// only callee(0), callee(5) and callee(0) again may run, so it returns 10 + 100 + 10000 + 3 *
// 100000 = 310110, and a call too many would add another 100000.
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
     true},
    {"TwoReturns",
     "static int callee(int n) { if (n > 3) return 3; return n; }\n"
     "int main(void) { return callee(2) + callee(9) * 10; }\n",
     true},
    {"EarlyReturnsInAChain",
     "static int callee(int v, int lo, int hi) { if (v < lo) return lo; if (v > hi) return hi; "
     "return v; }\n"
     "int main(void) { int s = 0; for (int i = -3; i < 12; i++) s = s * 3 + callee(i, 0, 8); "
     "return s & 0x7fff; }\n",
     true},
    {"ReturnInTheElseBranch",
     "static int callee(int v) { if (v & 1) v = v * 3 + 1; else return v / 2; v += 100; "
     "return v; }\n"
     "int main(void) { return callee(7) * 1000 + callee(10); }\n",
     true},
    {"ReturnInABranchThatCanAlsoFallThrough",
     "static int calls;\n"
     "static int callee(int v, int w) { if (v > 5) { if (w) return 1; calls++; } v *= 2; "
     "return v + w; }\n"
     "int main(void) { int a = callee(9, 1), b = callee(9, 0), c = callee(2, 3); "
     "return a * 10000 + b * 100 + c + calls * 1000000; }\n",
     true},
    {"IfElseThatModifiesItsParameter",
     "static int callee(int v) { if (v < 0) v = -v; else v = v + 1; return v; }\n"
     "int main(void) { int a = -5; int r = callee(a); return r * 100 + a * 10 + callee(3); }\n",
     true},
    {"LoopThatModifiesItsParameter",
     "static int callee(int v) { while (v > 10) v -= 7; return v; }\n"
     "int main(void) { int a = 50; callee(a); return a * 100 + callee(a); }\n",
     true},
    {"BreakAndContinueOfItsOwnLoops",
     "static int callee(const int* v, int n) { int s = 0; for (int i = 0; i < n; i++) { "
     "if (v[i] < 0) continue; if (v[i] > 50) break; s += v[i]; } return s; }\n"
     "int main(void) { int v[6] = {3, -4, 7, 9, 60, 5}; int a = callee(v, 6); "
     "int b = callee(v + 5, 1); return a + b * 100; }\n",
     true},
    {"LoopsInsideAnExpressionStayCalls",
     "static int callee(const int* v, int n) { int s = 0; for (int i = 0; i < n; i++) s += v[i]; "
     "return s; }\n"
     "int main(void) { int v[3] = {3, 4, 5}; return callee(v, 3) + callee(v + 1, 2) * 100; }\n",
     false},
    {"DoWhileLoop",
     "static unsigned callee(unsigned v) { unsigned bits = 0; do { bits++; v >>= 1; } while (v); "
     "return bits; }\n"
     "int main(void) { unsigned a = callee(0), b = callee(1), c = callee(300); "
     "return a + b * 10 + c * 100; }\n",
     true},
    {"VoidFunctionWithAnEarlyReturn",
     "static void callee(int* p, int v) { if (v < 0) return; *p += v; }\n"
     "int main(void) { int t = 1; callee(&t, 4); callee(&t, -9); callee(&t, 20); return t; }\n",
     true},
    {"LoopCalledInACallersLoop",
     "static void callee(const int* v, int n, int* lo, int* hi) { *lo = *hi = v[0]; "
     "for (int i = 1; i < n; i++) { if (v[i] < *lo) *lo = v[i]; if (v[i] > *hi) *hi = v[i]; } }\n"
     "int main(void) { int v[5] = {4, 9, 1, 7, 3}; int s = 0; for (int k = 0; k < 4; k++) { "
     "int lo, hi; callee(v + k, 5 - k, &lo, &hi); s = s * 10 + hi - lo; } return s; }\n",
     true},
    {"LocalWrittenByItsLoopAndReadOnEachCall",
     "static int callee(int n) { int last; for (int i = 0; i < n; i++) last = i * i + n; "
     "return n > 0 ? last : -1; }\n"
     "int main(void) { int s = 0; for (int k = 3; k >= 0; k--) s = s * 50 + callee(k) + 1; "
     "return s; }\n",
     true},
    {"CopiesOfOneLoopTwiceInAFunctionThatKeepsTheCallee",
     "static int callee(int n) { int s = 0; for (int i = 0; i < n; i++) s += i; return s; }\n"
     "int main(void) { int (*p)(int) = callee; int a = callee(4); int b = callee(5); "
     "return a * 1000 + b * 10 + p(3); }\n",
     true},
    {"CallsOfCopiedFunctionsInside",
     "static int clamp(int v) { if (v < 0) return 0; if (v > 9) return 9; return v; }\n"
     "static int callee(const int* v, int n) { int s = 0; for (int i = 0; i < n; i++) "
     "s += clamp(v[i]); return s; }\n"
     "int main(void) { int v[4] = {-3, 4, 12, 8}; int s = callee(v, 4); "
     "return s * 10 + clamp(-1) + clamp(5); }\n",
     true},
    {"ArgumentsOfAnotherCall",
     "static int callee(int v) { if (v < 0) return -v; return v * 2; }\n"
     "static int g(int a, int b) { return a * 100 + b; }\n"
     "int main(void) { int x = -7, y = 4; return g(callee(x), callee(y)) + callee(g(x, y)); }\n",
     true},
    {"OperandsEvaluatedOnlyWhenCSaysSo",
     "static int calls;\n"
     "static int callee(int v) { calls++; if (v > 2) return 0; return v + 1; }\n"
     "int main(void) { int a = 0, b = 5; int r = (a && callee(1)) + (b || callee(2)) * 10 + "
     "(a ? callee(3) : callee(0)) * 100 + (callee(b) && callee(9)) * 1000 + "
     "(callee(0) || callee(1)) * 10000; return r + calls * 100000; }\n",
     true},
    {"InConditionsOfTheCaller",
     "static int callee(int v) { if (v % 3 == 0) return 1; return 0; }\n"
     "int main(void) { int s = 0; for (int i = 0; i < 10; i++) { if (callee(i)) s += i; "
     "while (callee(s)) s++; } return s; }\n",
     true},
    {"EveryWayThroughMakesACall",
     "#include <stdio.h>\n"
     "static int callee(int v) { if (v < 0) return printf(\"-%d\", -v); return printf(\"%d\", v); "
     "}\n"
     "int main(void) { return callee(-12) * 10 + callee(7); }\n",
     false},
    {"ACallOnOneWayOnly",
     "#include <string.h>\n"
     "static int callee(const char* s) { if (!s[0]) return -1; return (int)strlen(s); }\n"
     "int main(void) { int a = callee(\"\"); int b = callee(\"four\"); return a * 100 + b; }\n",
     true},
    {"RecursiveWithBranches",
     "static int callee(int n) { if (n <= 1) return 1; return n * callee(n - 1); }\n"
     "int main(void) { return callee(5); }\n",
     false},
    {"MutuallyRecursiveWithLoops",
     "static int odd(int);\n"
     "static int callee(int n) { for (int i = 0; i < 1; i++) if (n == 0) n = 1; "
     "if (n == 1) return 1; return odd(n - 1); }\n"
     "static int odd(int n) { while (n > 20) n -= 2; if (n == 0) return 0; return callee(n - 1); "
     "}\n"
     "int main(void) { return callee(10) * 10 + odd(7); }\n",
     false},
    {"ReturnInsideALoop",
     "static int callee(const int* v, int n, int x) { for (int i = 0; i < n; i++) if (v[i] == x) "
     "return i; return -1; }\n"
     "int main(void) { int v[4] = {5, 8, 2, 8}; return callee(v, 4, 8) * 10 + callee(v, 4, 3) + 2; "
     "}\n",
     false},
    {"ALabel",
     "static int callee(int n) { int s = 0; again: s += n; if (--n > 0) goto again; return s; }\n"
     "int main(void) { return callee(4) + callee(2) * 100; }\n",
     false},
    {"ASwitch",
     "static int callee(int n) { switch (n) { case 1: return 10; case 2: n = 7; break; default: "
     "n++; } return n; }\n"
     "int main(void) { return callee(1) + callee(2) * 100 + callee(5) * 1000; }\n",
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

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// one that holds InlineCase. Without it, a failing test would show its parameter as raw bytes.
void PrintTo(const InlineCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row runs as a test of its own, so a row that fails does not keep the others from being
// checked.
class InlineCaseTest : public ::testing::TestWithParam<InlineCase> {};

// Builds the row's program at levels 0 and 2 and holds the second against the first. Both checks
// are needed: the returned value alone cannot tell a copied call from a kept one, and the number
// of calls alone would not notice a body that was copied wrongly.
TEST_P(InlineCaseTest, CopiesOnlyWhatQualifiesAndComputesWhatTheCallsCompute) {
    const InlineCase& c = GetParam();
    // Both builds get <corvida.h> in front of the source, which leaves the level as the one
    // difference between them.
    const ProgramRun plain = runProgram(c.source, true, 0);
    const ProgramRun optimised = runProgram(c.source, true, 2);
    // The values and counts below mean something only once both programs have run to their end.
    // Both diagnostics are printed because either build may be the one that failed.
    ASSERT_TRUE(plain.finished && optimised.finished) << plain.diagnostic << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    // Gives the zero expected below its meaning: if callsTo did not recognise the label, it would
    // count 0 in both builds, and a copied row would pass without showing anything.
    EXPECT_GT(callsTo(plain.assembly, "callee"), 0);
    // The search covers the code of `callee` too, if that is still there. In CallsItself the
    // recursive call in the body is therefore enough for the second check, whatever becomes of the
    // call in main.
    if (c.copied)
        EXPECT_EQ(callsTo(optimised.assembly, "callee"), 0) << optimised.assembly;
    else
        EXPECT_GT(callsTo(optimised.assembly, "callee"), 0) << optimised.assembly;
}

// The returned text ends the test's full name, so a single row can be picked with a filter such as
// *ALoop.
INSTANTIATE_TEST_SUITE_P(Inlining, InlineCaseTest, ::testing::ValuesIn(kInlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A function whose address is taken is still there to be called through the pointer.
TEST(Inlining, KeepsAFunctionWhoseAddressIsTaken) {
    // The pointer is volatile, so its value must be loaded at run time and the compiler may not
    // conclude that it still holds `twice`. The direct call beside it may be copied, which would
    // leave the pointer as the only use of the function.
    const ProgramRun run = runProgram("static int twice(int x) { return 2 * x; }\n"
                                      "int (*volatile keep)(int) = twice;\n"
                                      "int main(void) { return keep(5) + twice(1); }\n");
    ASSERT_TRUE(run.finished) << run.diagnostic;
    // keep(5) gives 10 and twice(1) gives 2.
    EXPECT_EQ(run.exitValue, 12);
    // A label with a prefix, such as "m1.twice:", is found as well.
    EXPECT_NE(run.assembly.find("twice:"), std::string::npos);
}

// The calls reach the program's own definition of a function the runtime's headers define, also
// those made before that definition, where the headers' body is known.
TEST(Inlining, CallsReachTheProgramsOwnDefinitionOfAHeadersFunction) {
    // The program's isdigit disagrees with the header's on both characters used. With the
    // program's own, f('x') is 1 + 1 = 2 and isdigit('1') is 0, so main returns 2 * 10 + 0 = 20.
    // If the call in f took the header's meaning, f would return 1 and the total would be 10; if
    // the call in main did, '1' would add a nonzero value.
    const char* source = "#include <ctype.h>\nint f(int c) { return isdigit(c) + 1; }\n"
                         "int isdigit(int c) { return c == 'x'; }\n"
                         "int main(void) { return f('x') * 10 + isdigit('1'); }\n";
    // The right definition has to be reached whether or not calls are copied, so both levels are
    // tried. A run that does not finish at level 0 ends the test before level 2.
    for (int level : {0, 2}) {
        // `false` leaves <corvida.h> out, so the source starts with its own include of <ctype.h>.
        const ProgramRun run = runProgram(source, false, level);
        ASSERT_TRUE(run.finished) << run.diagnostic;
        EXPECT_EQ(run.exitValue, 20) << "at -O" << level;
    }
}

// Copies nested as deep as the parser allows stay within what the code generator takes.
TEST(Inlining, DeeplyNestedCallsStillCompile) {
    // Each pass wraps the text in one more call: two passes give step(step(x)), and the full loop
    // gives 34 calls, each the argument of the next one out.
    std::string nested = "x";
    for (int i = 0; i < 34; ++i)
        nested = "step(" + nested + ")";
    // The body reads t twice, so writing out t's expression at each read would double the argument
    // at every level, up to 2^34 copies of x. Unsigned arithmetic wraps, which keeps the result
    // defined at any depth, and the mask holds it within 0 to 65535, where the cast to int
    // preserves it.
    const std::string source = "static unsigned step(unsigned v) { unsigned t = v * 3u; return "
                               "(((t ^ (t >> 7)) + 1u) * 5u) ^ 0x9E37u; }\n"
                               "int main(void) { unsigned x = 12345; return (int)(" +
                               nested + " & 0xFFFF); }\n";
    const ProgramRun plain = runProgram(source, true, 0);
    const ProgramRun optimised = runProgram(source, true, 2);
    ASSERT_TRUE(plain.finished && optimised.finished) << plain.diagnostic << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    // The source makes 34 calls, so fewer than 34 means that at least one was copied. The bound
    // leaves open how many, since copying may stop part of the way through the nest.
    EXPECT_LT(callsTo(optimised.assembly, "step"), 34);
}

} // namespace
} // namespace corvida::testing

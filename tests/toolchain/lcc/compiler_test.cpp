// The compiler on whole programs: what the generated code may not contain, and the diagnostics
// for broken programs. What whole programs print is checked against the host by the differential
// suite (tests/toolchain/programs).

#include "compiler.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

// A loop's cost per iteration: the records one more iteration adds, from two runs of the same
// loop 100 and 300 times.
struct LoopCost {
    const char* name;
    const char* head;      // the source before the loop's count
    const char* tail;      // after it, up to the end of main
    unsigned perIteration; // the records an iteration may take at most
    // Shown when the limit is exceeded: what the allowed records are spent on.
    const char* why;
};

// Each head breaks off where the loop's count belongs. The arrays must be large enough for the
// longer run of 300 iterations: b[k * 4] reaches index 1196 of 1600. A loop that left early would
// make the difference between the runs cover fewer than 200 iterations and the cost look lower
// than it is.
const LoopCost kLoopCosts[] = {
    {"Summing", "int a[400];\nint main(void) {\n    int i, s = 0, n = ",
     ";\n    for (i = 0; i < n; i++) s += a[i];\n    return s;\n}\n", 6,
     "the load, the sum, the counter's step and test"},
    {"MultiplyAccumulate",
     "int a[400], b[1600];\nint main(void) {\n    int s = 0;\n    for (int k = 0; k < ",
     "; k++) s += a[k] * b[k * 4];\n    return s;\n}\n", 8,
     "two loads, the multiply (two records) and the sum; two pointer steps and the test of one "
     "of them: the counter is gone"},
    {"ConstantsLoadedOnceBeforeTheLoop",
     "int a[400];\nint main(void) {\n    unsigned h = 0;\n    for (int i = 0; i < ",
     "; i++) {\n        a[i] = 100000;\n        h = h * 16777619u + i;\n"
     "        if (h == 0x9E3779B9u) break;\n    }\n    return a[5] + (int)h;\n}\n",
     9,
     "the index and the store, the multiply (two records) and the sum, the comparison with the "
     "large constant, the counter's step and test: loading the three constants on every "
     "iteration would take twelve"},
};

void PrintTo(const LoopCost& c, std::ostream* os) {
    *os << c.name;
}

class LoopCostTest : public ::testing::TestWithParam<LoopCost> {};

// Start-up, the code around the loop and the exit cost the same in both runs, so subtracting them
// leaves the 200 extra iterations. For Summing the limit is 6 * 200 = 1200 records. It is an upper
// bound, so faster code passes without a change to the table.
TEST_P(LoopCostTest, IterationCostsAtMostItsRecords) {
    const LoopCost& c = GetParam();
    auto source = [&](int n) { return c.head + std::to_string(n) + c.tail; };
    ProgramRun small = runProgram(source(100));
    ProgramRun large = runProgram(source(300));
    ASSERT_TRUE(small.finished && large.finished) << small.diagnostic << large.diagnostic;
    EXPECT_LE(large.executed - small.executed, c.perIteration * 200u) << c.why;
}

INSTANTIATE_TEST_SUITE_P(CompilerCode, LoopCostTest, ::testing::ValuesIn(kLoopCosts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompilerCode, LoopTestedOnAPointerRunsItsFullCountWhenThePointerStepWraps) {
    // The pointer advances by 2^30 bytes: after four steps it is back where it began, so only a
    // loop of at most four iterations may end on it; with eight the counter must stay.
    for (const char* trips : {"4u", "8u"}) {
        // The offsets are 0, 2^30, -2^31 and -2^30 as 32-bit signed values, which the shift by 28
        // turns into 0, 4, -8 and -4. Every four iterations therefore add -8 to s, while n counts
        // the iterations separately.
        const std::string source =
            std::string("static char bytes[16];\nint main(void) {\n    int s = 0, n = 0;\n"
                        "    for (unsigned u = 0; u < ") +
            trips +
            "; u++) {\n        s += (int)((bytes + u * 0x40000000u) - bytes) >> 28;\n"
            "        n++;\n    }\n    return s * 100 + n;\n}\n";
        ProgramRun straight = runProgram(source, true, 0);
        ProgramRun optimised = runProgram(source, true, 2);
        ASSERT_TRUE(straight.finished && optimised.finished)
            << straight.diagnostic << optimised.diagnostic;
        // Four iterations give -8 * 100 + 4 = -796 and eight give -16 * 100 + 8 = -1592. A loop of
        // eight that ended when the pointer came back to its start would stop after four and
        // return -796.
        EXPECT_EQ(straight.exitValue, std::string(trips) == "4u" ? -800 + 4 : -1600 + 8) << trips;
        EXPECT_EQ(optimised.exitValue, straight.exitValue) << trips;
    }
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
    // All four comparisons hold, so r is 15, and the product is the smallest int, giving
    // -2147483633. The operands sit at the edges: a - b overflows, so its sign would give the
    // wrong order, and c is negative when read as signed, so a signed comparison would lose the
    // bits 4 and 8.
    EXPECT_EQ(run.exitValue, static_cast<int32_t>((1 | 2 | 4 | 8) + 0x80000000u));
    std::istringstream lines(run.assembly);
    std::string line;
    // The space after the optional u keeps the branches that compare with zero, such as bgez and
    // blez, out of the match.
    const std::regex compound("^(bge|bgt|ble|blt)u? ");
    const std::regex readsHi("^mfhi ");
    // Lists instructions whose first operand is the destination. Stores are left out because in
    // "sw $0," register 0 is the source, which is a normal way to store a zero.
    const std::regex writesZero("^(addu|subu|and|or|xor|sll|sra|srl|la|move|lw|lb|lbu|lh|lhu|"
                                "slt|sltu|slti|sltiu|mul|div|divu|rem|remu|not|negu) \\$0,");
    while (std::getline(lines, line)) {
        EXPECT_FALSE(std::regex_search(line, compound)) << line;
        EXPECT_FALSE(std::regex_search(line, readsHi)) << line;
        EXPECT_FALSE(std::regex_search(line, writesZero)) << line;
        // Every line has to start in its first column. The patterns above are anchored there, so
        // an indented instruction would slip past them.
        EXPECT_FALSE(line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#') << line;
    }
}

// helper is called from main as well as from unused, so only unused may go. The inner L hides the
// global one: the result is 3 + 1 = 4, while reading the global L, which is zero, would give 1.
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

// The call through null has to count as a normal end of the run, with the output written before it
// kept and nothing after it executed.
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
    // A lexical error is reported before a syntax error earlier in the file.
    {"StrayCharacterAfterASyntaxError", "int x = ;\nint main(void) { return 1 @ 2; }\n",
     "prog.c:3:27: error: stray character in program (code 64)"},
    {"CaseInsideAnEarlierRange",
     "int main(void) {\n    int x = 3;\n    switch (x) { case 10 ... 20: case 1: case 15: return "
     "1; }\n"
     "}\n",
     "prog.c:4:47: error: duplicate case value"},
    {"RangeOverAnEarlierCase",
     "int main(void) {\n    int x = 3;\n    switch (x) { case 7: case 30: case 1 ... 8: return 1; "
     "}\n"
     "}\n",
     "prog.c:4:40: error: duplicate case value"},
};

class DiagnosticTest : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(DiagnosticTest, ReportsTheUsersFileLineAndColumn) {
    const DiagnosticCase& c = GetParam();
    // The include of corvida.h is line 1 of prog.c, so the source proper starts on line 2.
    ProgramRun run = runProgram(c.source);
    EXPECT_FALSE(run.compiled);
    std::string diag = run.diagnostic;
    // Drops the folder in front of prog.c. The search for the slash starts at the first colon,
    // where the path ends, so a slash in the message itself is not taken for part of the path.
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
    // Deep nesting, long operator chains, incomplete types, odd line markers and raw bytes. The
    // chains of ~, +x and * break no grammar rule but define no main, and they must be refused as
    // well. Strings holding a zero byte need their length given, since construction from a literal
    // stops at the first one; the 46 of the last entry must follow any edit to its text.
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
            // Builds a chain of typedefs, each a pointer to the one before, so that T2999 is int
            // behind 2999 pointers.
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
        // The diagnostic must stay on one line even when a line marker puts a newline or a zero
        // byte into the file name. The length 2 keeps the zero byte in the set searched for.
        EXPECT_EQ(r.diagnostic.find_first_of(std::string("\n\0", 2)), std::string::npos)
            << r.diagnostic;
    }
}

} // namespace
} // namespace corvida::testing

// Constants carried through locals and folded, branches that became constant, dead assignments
// and unreachable statements: what the optimised code of a small function keeps and what it
// drops, and the locals the passes must leave alone. Whole programs that check the values
// against the host are the differential suite's.

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace corvida::testing {
namespace {

// The instructions of function `name` (up to the next function's label), local labels left out
// and the labels they name made alike, so that two functions' code can be compared.
std::vector<std::string> instructionsOf(const std::string& assembly, const std::string& name) {
    std::istringstream lines(assembly);
    std::string line;
    bool inside = false;
    std::vector<std::string> out;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ':') {
            if (line.find(".L.") == std::string::npos) inside = line == name + ":";
            continue;
        }
        if (!inside || line.empty() || line[0] == '.') continue;
        const size_t local = line.find(".L.");
        if (local != std::string::npos) line = line.substr(0, line.rfind(',', local) + 1) + "L";
        out.push_back(line);
    }
    return out;
}

int countOf(const std::vector<std::string>& code, const std::string& mnemonic) {
    int n = 0;
    for (const std::string& line : code)
        n += line.rfind(mnemonic + " ", 0) == 0;
    return n;
}

struct FoldCase {
    const char* name;
    const char* body;   // of `int f(int p)`, called with p = 3
    const char* folded; // the body that f's optimised code must equal, or null
    int result;
};

void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << c.name;
}

std::string program(const FoldCase& c) {
    std::string s = "int g;\nint f(int p) {\n" + std::string(c.body) + "\n}\n";
    if (!c.folded) return s + "int main(void) { return f(3); }\n";
    // e must be emitted, and give the same value
    return s + "int e(int p) {\n" + c.folded + "\n}\n" +
           "int main(void) { int r = f(3); return e(3) == r ? r : -1000; }\n";
}

class ConstantPropagation : public ::testing::TestWithParam<FoldCase> {};

TEST_P(ConstantPropagation, FoldsWhatIsKnownAndKeepsTheRest) {
    const FoldCase& c = GetParam();
    const std::string source = program(c);
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic << optimised.assembly;
    EXPECT_EQ(plain.exitValue, c.result);
    EXPECT_EQ(optimised.exitValue, c.result);
    if (c.folded) {
        EXPECT_EQ(instructionsOf(optimised.assembly, "f"), instructionsOf(optimised.assembly, "e"))
            << optimised.assembly;
    }
}

const FoldCase kFoldCases[] = {
    // straight-line code, with C's conversions and 32-bit wrapping
    {"Arithmetic", "int a = 6, b = 7; int c = a * b; return c - 2 + (c >> 1) % 5;", "return 41;",
     41},
    {"UnsignedWraps", "unsigned a = 0xffffffffu; unsigned b = a + 3u; return (int)(b * 5u);",
     "return 10;", 10},
    {"NarrowConversions",
     "int a = 200; signed char d = a; short s = 70000; unsigned char u = -1;\n"
     "return d + s + u;",
     "return 4663;", 4663},
    {"ComparisonsAndLogic", "int a = 4, b = -1; return (a > b) + 2 * (a && !b) + 4 * (b < 0u);",
     "return 1;", 1},
    // a branch whose condition became constant goes, and the value known after it too
    {"ConstantBranch", "int a = 1, x; if (a) x = 4; else { g = 9; x = 9; } return x + 1;",
     "return 5;", 5},
    {"JoinOfEqualValues", "int x; if (p) { g = 1; x = 7; } else { g = 2; x = 7; } return x * 2;",
     "if (p) g = 1; else g = 2; return 14;", 14},
    {"LoopThatNeverRuns", "int n = 0; while (n) g++; return n;", "return 0;", 0},
    {"AfterLoopThatLeavesItAlone", "int k = 5; for (int i = 0; i < p; i++) g += i; return k * 3;",
     "for (int i = 0; i < p; i++) g += i; return 15;", 15},
    {"UnreachableAfterReturn", "int k = 2; return k; g = 5; k = 7;", "return 2;", 2},
    // a copy of a local reads the original while it is unchanged, and the copy goes
    {"CopyOfLocal", "int a = p + 1; int b = a; return b * 2;", "int a = p + 1; return a * 2;", 8},
    {"CopyOfDouble", "double d = p; double c = d; return (int)(c * 2.5);",
     "double d = p; return (int)(d * 2.5);", 7},
    // what stays for run time
    {"DivisionByZeroStays", "int a = 1, b = 0; if (p == 4) return a / b; return 8;",
     "if (p == 4) return 1 / 0; return 8;", 8},
    {"ShiftByThirtyTwoStays", "int s = 32; if (p == 4) return p << s; return 9;",
     "if (p == 4) return p << 32; return 9;", 9},

    // locals it must not follow: their values come from elsewhere
    {"AddressTaken", "int x = 5; int *q = &x; *q = 7; return x;", nullptr, 7},
    {"Volatile", "volatile int x = 5; int *q = (int *)&g; *q = 1; x = x + g; return x;", nullptr,
     6},
    {"AssignedInLoop",
     "int x = 1, t = 0; for (int i = 0; i < p; i++) { t += x; x = 10; } return t;", nullptr, 21},
    {"AssignedInDoWhile", "int x = 1, t = 0; do { t += x; x += 5; } while (t < 10); return t;",
     nullptr, 18},
    {"ChangedInOneBranch", "int x = 1; if (p == 3) x = 2; return x;", nullptr, 2},
    {"SwitchCases",
     "int x = 1; switch (p) { case 1: x = 5; case 3: g = x; break; default: x = 9; } return x;",
     nullptr, 1},
    {"GotoLabel", "int x = 1; goto later; back: return x; later: x = 2; goto back;", nullptr, 2},
    {"LabelInsideLoop",
     "int x = 4, t = 0; goto in; for (x = 0; x < 3; x++) { in: t += x; } return t * 10 + x;",
     nullptr, 45},
    {"BreakCarriesItsValue",
     "int x = 1; for (;;) { if (p == 3) { x = 6; break; } x = 2; break; } return x;", nullptr, 6},
    {"CopyWhoseSourceChanges", "int a = p; int b = a; a = 7; return b * 10 + a;", nullptr, 37},
    {"Swap", "int a = p, b = 1; int t = a; a = b; b = t; return a * 10 + b;", nullptr, 13},
    {"AssignedInsideExpression", "int x = 1; int y = (x = p) + 1; return x * 10 + y;", nullptr, 34},
    {"StatementExpression", "int x = 1; int y = ({ x = p; x + 1; }); return x * 10 + y;", nullptr,
     34},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConstantPropagation, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dead locals assigned from a named object, through a pointer or from a call keep the load and
// the call, though the locals and the constants they held are gone.
TEST(DeadAssignments, KeepEveryAccessToMemoryAndEveryCall) {
    const std::string source = "int table[4] = {1, 2, 3, 4};\n"
                               "int calls;\n"
                               "int side(void) { return ++calls; }\n"
                               "int f(int *q) {\n"
                               "    int x = calls, a = q[2], b = side(), c = 12;\n"
                               "    a = 0; b = 0; x = 3;\n"
                               "    return c + a + b + x;\n"
                               "}\n"
                               "int main(void) { return f(table) * 100 + calls; }\n";
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(plain.exitValue, 1501);
    EXPECT_EQ(optimised.exitValue, 1501);
    const std::vector<std::string> code = instructionsOf(optimised.assembly, "f");
    int loadsOfCalls = 0, loadsThroughQ = 0;
    for (const std::string& line : code) {
        loadsOfCalls += line.rfind("lw ", 0) == 0 && line.find(",calls") != std::string::npos;
        loadsThroughQ += line.rfind("lw ", 0) == 0 && line.find("8($") != std::string::npos &&
                         line.find("($sp)") == std::string::npos;
    }
    EXPECT_EQ(loadsOfCalls, 1) << optimised.assembly;
    EXPECT_EQ(loadsThroughQ, 1) << optimised.assembly;
    EXPECT_EQ(countOf(code, "jal"), 1);
    // the sum is folded: 12 + 3, with no addition left
    for (const std::string& line : code)
        EXPECT_TRUE(line.rfind("addu ", 0) != 0 || line.find("$sp") != std::string::npos) << line;
}

} // namespace
} // namespace corvida::testing

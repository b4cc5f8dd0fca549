// Expressions that straight-line code computes twice: which of them the optimised code
// computes once, and that the function computes the same either way. What whole programs
// print against the host is the differential suite's
// (tests/toolchain/programs/common_subexpressions.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace corvida::testing {
namespace {

struct SharingCase {
    const char* name;
    const char* declarations; // before f
    const char* stretch;      // statements in a loop of f over i, j and s (the result)
    const char* mnemonic;     // the instruction of the expression computed twice
    int plainCount;           // how many of them the code of f has at -O0
    int optimisedCount;       // and at the default level
};

void PrintTo(const SharingCase& c, std::ostream* os) {
    *os << c.name;
}

// Inside a loop, where a register for the new local pays on every iteration; i changes from
// one iteration to the next, so the expressions are not the loop's invariants.
const SharingCase kSharingCases[] = {
    {"AddressesInOneStatement", "int a[2000], b[2000];\n",
     "a[i * 9 + j] = b[i * 9 + j] + 1; s += a[i * 9 + j - 1];", "mul", 3, 1},
    {"AcrossStatementsAndADeclaration", "",
     "int x = (i * 9 + j) << 3; int y = (i * 9 + j) ^ 5; s += x - y;", "mul", 2, 1},
    {"FirstUseUnderACondition", "", // computed before the statement: it cannot trap
     "int x = j > 0 ? (i * 9 + j) >> 1 : 0; s += x + ((i * 9 + j) & 6);", "mul", 2, 1},
    {"DivisionByAConstant", "", "int x = i / 7 + j; int y = (i / 7) * j; s += x ^ y;", "div", 2, 1},
    {"IntoTheConditionOfAnIf", "", "s += (i * 9 + j) << 2; if (((i * 9 + j) & 3) == 1) s++;", "mul",
     2, 1},
    {"OperandAssignedBetween", "",
     "int x = (i * 9 + j) << 3; i = x & 1023; int y = (i * 9 + j) ^ 5; s += x - y;", "mul", 2, 2},
    {"CallBetween", "int g;\nvoid h(void) { g++; }\n",
     "int x = (i * 9 + j) << 3; h(); int y = (i * 9 + j) ^ 5; s += x - y;", "mul", 2, 2},
    {"LabelBetween", "",
     "int x = (i * 9 + j) << 3; int y = 0;\nagain: y += (i * 9 + j) ^ 5; if (y < 100) goto again; "
     "s += x - y;",
     "mul", 2, 2},
    {"AddressTaken", "",
     "int* p = &i; int x = (i * 9 + j) << 3; *p += 4; int y = (i * 9 + j) ^ 5; s += x - y;", "mul",
     2, 2},
    {"Volatile", "",
     "volatile int v = i; int x = (v * 9 + j) << 3; int y = (v * 9 + j) ^ 5; s += x - y;", "mul", 2,
     2},
    {"DivisionByAVariable", "", // a division by a variable is never computed elsewhere
     "int x = i / j + 1; int y = (i / j) * 3; s += x ^ y;", "div", 2, 2},
};

class CommonSubexpressions : public ::testing::TestWithParam<SharingCase> {};

TEST_P(CommonSubexpressions, ComputesOnceOnlyWhatCannotChangeAndComputesTheSame) {
    const SharingCase& c = GetParam();
    const std::string source = std::string(c.declarations) +
                               "int f(int i, int j) {\n    int s = 0;\n"
                               "    for (int r = 0; r < 3; r++) {\n        " +
                               c.stretch +
                               "\n        i = (i ^ s) & 1023;\n    }\n    return s;\n}\n"
                               "int main(void) { return f(5, 3) * 7 + f(-123457, 11) + "
                               "f(2000000000, 1); }\n";
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    EXPECT_EQ(countInFunction(plain.assembly, "f", c.mnemonic), c.plainCount);
    EXPECT_EQ(countInFunction(optimised.assembly, "f", c.mnemonic), c.optimisedCount)
        << optimised.assembly;
}

INSTANTIATE_TEST_SUITE_P(Stretches, CommonSubexpressions, ::testing::ValuesIn(kSharingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing

// Expressions a loop never changes: which of them the optimised code computes before the loop,
// and that the function computes the same either way. What whole programs print against the
// host is the differential suite's (tests/toolchain/programs/loop_invariants.c).

#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

// Where instruction `mnemonic` stands in the code of function `name` (up to the next
// function's label): +1 when every one of them comes before the function's first code label
// (the loop's head: computed once, before the loop), -1 when one comes after it, 0 when the
// function has none.
int placeOf(const std::string& assembly, const std::string& name, const std::string& mnemonic) {
    std::istringstream lines(assembly);
    std::string line;
    bool inside = false;
    bool pastLabel = false;
    int place = 0;
    while (std::getline(lines, line)) {
        const bool label = !line.empty() && line.back() == ':';
        if (label && line.find("L.") == std::string::npos) {
            inside = line == name + ":" || (line.size() > name.size() + 1 &&
                                            line.compare(line.size() - name.size() - 2,
                                                         std::string::npos, "." + name + ":") == 0);
            pastLabel = false;
        } else if (inside && label) {
            pastLabel = true;
        } else if (inside && line.rfind(mnemonic + " ", 0) == 0) {
            if (pastLabel) return -1;
            place = 1;
        }
    }
    return place;
}

struct InvariantCase {
    const char* name;
    const char* function; // `int f(int n, int k)` with one loop
    const char* mnemonic; // the instruction of the expression that may move
    bool hoisted;         // whether it moves before the loop
};

void PrintTo(const InvariantCase& c, std::ostream* os) {
    *os << c.name;
}

const InvariantCase kInvariantCases[] = {
    {"ProductOfAParameter",
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s += k * 37 + i; return s; }",
     "mul", true},
    {"DivisionByAConstant",
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s += k / 7 - i; return s; }",
     "div", true},
    {"RemainderByAConstant",
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s ^= k % 10 + i; return s; }",
     "rem", true},
    {"GlobalElementAtAFixedIndex",
     "int g[40];\n"
     "int f(int n, int k) { for (int i = 0; i < n; i++) g[(k & 7) * 5] += i; "
     "return g[5] - g[35]; }",
     "mul", true},
    {"CallInTheLoop", // a call cannot change a local whose address is never taken
     "void h(void) {}\n"
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) { s += k * 37; h(); } "
     "return s; }",
     "mul", true},
    {"AssignedInTheLoop",
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) { s += k * 37; "
     "if (i == 2) k = 3; } return s; }",
     "mul", false},
    {"IncrementedInAnInnerLoop",
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) { s += k * 37; "
     "for (int j = 0; j < 2; j++) k++; } return s; }",
     "mul", false},
    {"AddressTaken",
     "int f(int n, int k) { int* p = &k; int s = 0; for (int i = 0; i < n; i++) { s += k * 37; "
     "*p += 1; } return s; }",
     "mul", false},
    {"Volatile",
     "int f(int n, int k) { volatile int v = k; int s = 0; for (int i = 0; i < n; i++) "
     "s += v * 37; return s; }",
     "mul", false},
    {"GlobalThatACallChanges",
     "int g;\nvoid h(void) { g++; }\n"
     "int f(int n, int k) { int s = 0; g = k; for (int i = 0; i < n; i++) { s += g * 37; h(); } "
     "return s; }",
     "mul", false},
    {"DivisionByAVariable", // would trap for k == 0 in a loop that runs no times
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s += 1000 / k + i; return s; "
     "}",
     "div", false},
    {"DivisionByMinusOne", // INT_MIN / -1 traps
     "int f(int n, int k) { int s = 0; for (int i = 0; i < n; i++) s += k / -1 + k % -1 + i; "
     "return s; }",
     "rem", false},
};

class LoopInvariants : public ::testing::TestWithParam<InvariantCase> {};

TEST_P(LoopInvariants, MovesOnlyWhatTheLoopCannotChangeAndComputesTheSame) {
    const InvariantCase& c = GetParam();
    // f run for a few trips and for none (with a zero divisor, which must not be divided by)
    const std::string source = std::string(c.function) +
                               "\nint main(void) { return f(6, 1234567) * 3 + f(0, 0) + "
                               "f(3, -1999999999); }\n";
    const ProgramRun plain = runProgram(source, false, 0);
    const ProgramRun optimised = runProgram(source, false, 2);
    ASSERT_TRUE(plain.finished) << plain.diagnostic;
    ASSERT_TRUE(optimised.finished) << optimised.diagnostic;
    EXPECT_EQ(optimised.exitValue, plain.exitValue);
    // the straightforward code computes it where the source does
    EXPECT_EQ(placeOf(plain.assembly, "f", c.mnemonic), -1);
    EXPECT_EQ(placeOf(optimised.assembly, "f", c.mnemonic), c.hoisted ? 1 : -1)
        << optimised.assembly;
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopInvariants, ::testing::ValuesIn(kInvariantCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvida::testing

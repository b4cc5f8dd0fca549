// long long and unsigned long long on the simulated platform: division by zero, the code's cost
// and its contract with the simulator. What long long programs print is checked against the host
// by the differential suite (tests/toolchain/programs).

#include "run_program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

namespace corvida::testing {
namespace {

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
    ProgramRun run = runProgram(readFile(CORVIDA_TEST_PROGRAMS "/long_long_edge_values.c"));
    ASSERT_TRUE(run.finished) << run.diagnostic;
    std::istringstream lines(run.assembly);
    std::string line;
    const std::regex forbidden("^((bge|bgt|ble|blt)u? |mfhi |mult|multu )");
    while (std::getline(lines, line))
        EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
}

} // namespace
} // namespace corvida::testing

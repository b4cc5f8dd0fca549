// Floating point in the compiler: the cost of a floating loop. What floating programs print is
// checked against the host by the differential suite (tests/toolchain/programs).

#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {
namespace {

TEST(FloatingCode, DotProductCostsAtMostNineRecordsPerIteration) {
    auto source = [](int n) {
        return "double a[400], b[400];\nint main(void) {\n    int i, n = " + std::to_string(n) +
               ";\n    double s = 0;\n    for (i = 0; i < n; i++) s += a[i] * b[i];\n"
               "    return (int)s;\n}\n";
    };
    ProgramRun small = runProgram(source(100));
    ProgramRun large = runProgram(source(300));
    ASSERT_TRUE(small.finished && large.finished) << small.diagnostic << large.diagnostic;
    EXPECT_LE(large.executed - small.executed, 9u * 200u);
}

} // namespace
} // namespace corvida::testing

// Each program prints its results; every way of building it must print the same bytes.

#include "captured_run.h"
#include "first_difference.h"
#include "tests/support/scratch_folder.h"
#ifdef CORVIDA_HAVE_SIMULATED_SIDE
#include "simulated_run.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

namespace corvida::testing {
namespace {

namespace fs = std::filesystem;

struct DiffProgram {
    const char* name;
    const char* source;
    const char* withHostLibrary;
    const char* withRuntimeHeaders;
};

// Test names and messages show the program's name, not the bytes of the record.
void PrintTo(const DiffProgram& program, std::ostream* os) {
    *os << program.name;
}

const DiffProgram kPrograms[] = {
#include "diff_programs.inc"
};

class DifferentialTest : public ::testing::TestWithParam<DiffProgram> {
  protected:
    // The output of the build with the host's library, which the others must reproduce.
    std::string referenceOutput() {
        const CapturedRun run = runCaptured(GetParam().withHostLibrary, {}, dir / "reference.txt");
        EXPECT_EQ(run.status, 0) << "the reference build failed to run";
        EXPECT_FALSE(run.output.empty());
        return run.output;
    }

    ScratchFolder scratch;
    const fs::path& dir = scratch.path();
};

TEST_P(DifferentialTest, RuntimeHeadersMatchTheHostLibrary) {
    const std::string reference = referenceOutput();
    const CapturedRun run = runCaptured(GetParam().withRuntimeHeaders, {}, dir / "runtime.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == reference) << firstDifference(reference, run.output);
}

// Both the optimised code (the compiler's default) and the straightforward code of -O0.
TEST_P(DifferentialTest, SimulatedBuildMatchesTheHost) {
#ifdef CORVIDA_HAVE_SIMULATED_SIDE
    const std::string reference = referenceOutput();
    for (const char* level : {"-O0", "-O2"}) {
        SCOPED_TRACE(level);
        const SimulatedRun run = buildAndSimulate(GetParam().source, dir, 30, {level});
        ASSERT_EQ(run.failure, "");
        EXPECT_TRUE(run.output == reference) << firstDifference(reference, run.output);
        RecordProperty(std::string("executed_records") + level,
                       std::to_string(run.executedRecords));
        std::printf("%s %s: %llu executed records\n", GetParam().name, level,
                    static_cast<unsigned long long>(run.executedRecords));
    }
#else
    GTEST_SKIP() << "the compiler and the simulator are not part of this build yet";
#endif
}

#ifdef CORVIDA_HAVE_SIMULATED_SIDE
// A failed assertion names the file, line and expression on the output and ends the run; with
// NDEBUG the check disappears.
TEST(RuntimeOnThePlatform, AssertReportsAndEndsTheRun) {
    const ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    struct Case {
        const char* prelude;
        std::string expectedEnd;
    };
    for (const Case& c : {Case{"", ":6: assertion failed: x == 3\n"},
                          Case{"#define NDEBUG\n", "before\nafter\n"}}) {
        SCOPED_TRACE(c.prelude);
        const fs::path source = dir / "check.c";
        std::ofstream(source) << c.prelude << (*c.prelude ? "" : "\n")
                              << "#include <assert.h>\n#include <stdio.h>\n"
                                 "int main(void) {\n    int x = 2; printf(\"before\\n\");\n"
                                 "    assert(x == 3);\n    printf(\"after\\n\");\n"
                                 "    return 0;\n}\n";
        const SimulatedRun run = buildAndSimulate(source, dir);
        ASSERT_EQ(run.failure, "");
        EXPECT_EQ(run.output.rfind("before\n", 0), 0u) << run.output;
        ASSERT_GE(run.output.size(), c.expectedEnd.size());
        EXPECT_EQ(run.output.substr(run.output.size() - c.expectedEnd.size()), c.expectedEnd);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, DifferentialTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<DiffProgram>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace corvida::testing

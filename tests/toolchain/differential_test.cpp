// Each program prints its results; every way of building it must print the same bytes.

#include "captured_run.h"
#ifdef CORVIDA_HAVE_SIMULATED_SIDE
#include "simulated_run.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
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
void PrintTo(const DiffProgram& program, std::ostream* os) { *os << program.name; }

const DiffProgram kPrograms[] = {
#include "diff_programs.inc"
};

// The first line where two outputs part, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        at++;
    const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    auto lineOf = [from](const std::string& text) {
        if (from >= text.size()) return std::string("<end of output>");
        return text.substr(from, text.find('\n', from) - from);
    };
    return "at byte " + std::to_string(at) + "\n  expected: " + lineOf(expected) +
           "\n  actual:   " + lineOf(actual);
}

class DifferentialTest : public ::testing::TestWithParam<DiffProgram> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("corvida_diff_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The output of the build with the host's library, which the others must reproduce.
    std::string referenceOutput() {
        const CapturedRun run = runCaptured(GetParam().withHostLibrary, {}, dir / "reference.txt");
        EXPECT_EQ(run.status, 0) << "the reference build failed to run";
        EXPECT_FALSE(run.output.empty());
        return run.output;
    }

    fs::path dir;
};

TEST_P(DifferentialTest, RuntimeHeadersMatchTheHostLibrary) {
    const std::string reference = referenceOutput();
    const CapturedRun run = runCaptured(GetParam().withRuntimeHeaders, {}, dir / "runtime.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == reference) << firstDifference(reference, run.output);
}

TEST_P(DifferentialTest, SimulatedBuildMatchesTheHost) {
#ifdef CORVIDA_HAVE_SIMULATED_SIDE
    const std::string reference = referenceOutput();
    const SimulatedRun run = buildAndSimulate(GetParam().source, dir);
    ASSERT_EQ(run.failure, "");
    EXPECT_TRUE(run.output == reference) << firstDifference(reference, run.output);
    RecordProperty("executed_records", std::to_string(run.executedRecords));
    std::printf("%s: %llu executed records\n", GetParam().name,
                static_cast<unsigned long long>(run.executedRecords));
#else
    GTEST_SKIP() << "the compiler and the simulator are not part of this build yet";
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, DifferentialTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<DiffProgram>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace corvida::testing

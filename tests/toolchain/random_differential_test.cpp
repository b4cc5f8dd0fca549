// Random programs from fixed seeds: gcc's build prints the reference, ours must print the same
// bytes at -O0 and at the default level. The generator writes only defined C; the reference is
// built with the undefined-behaviour checks on, so a program that strays fails here instead of
// passing by luck.
//
// CORVIDA_RANDOM_SEEDS=FIRST:COUNT runs other seeds (the default is 1:40), for long runs outside
// the suite: run this binary directly with it set.

#include "captured_run.h"
#include "first_difference.h"
#include "simulated_run.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corvida::testing {
namespace {

namespace fs = std::filesystem;

std::vector<int> seedsToRun() {
    int first = 1;
    int count = 40;
    if (const char* range = std::getenv("CORVIDA_RANDOM_SEEDS")) {
        const std::string text(range);
        const std::size_t colon = text.find(':');
        first = std::atoi(text.substr(0, colon).c_str());
        if (colon != std::string::npos) count = std::atoi(text.substr(colon + 1).c_str());
    }
    std::vector<int> seeds;
    for (int i = 0; i < count; ++i)
        seeds.push_back(first + i);
    return seeds;
}

class RandomProgram : public ::testing::TestWithParam<int> {};

TEST_P(RandomProgram, SimulatedBuildMatchesGcc) {
    const ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    const std::string seed = std::to_string(GetParam());
    const fs::path source = dir / ("random_" + seed + ".c");

    const CapturedRun generated = runCaptured(
        CORVIDA_PYTHON3, {CORVIDA_RANDOM_GENERATOR, seed, source.string()}, dir / "gen.txt");
    ASSERT_EQ(generated.status, 0) << "the generator failed";

    // No -fwrapv: the program must be defined without it, which the sanitizer checks.
    const fs::path host = dir / "host";
    const CapturedRun built =
        runCaptured(CORVIDA_HOST_CC,
                    {"-std=gnu11", "-O1", "-w", "-ffp-contract=off", "-fsanitize=undefined",
                     "-fno-sanitize-recover=all", source.string(), "-o", host.string()},
                    dir / "cc.txt");
    ASSERT_EQ(built.status, 0) << "gcc refused the program";
    const CapturedRun reference = runCaptured(host, {}, dir / "reference.txt");
    ASSERT_EQ(reference.status, 0) << "gcc's build did not run cleanly (undefined behaviour?)";
    ASSERT_NE(reference.output.find("checksum "), std::string::npos);

    for (const char* level : {"-O0", "-O2"}) {
        SCOPED_TRACE(level);
        const SimulatedRun run = buildAndSimulate(source, dir, 60, {level});
        ASSERT_EQ(run.failure, "");
        EXPECT_TRUE(run.output == reference.output)
            << "the program is " CORVIDA_RANDOM_GENERATOR " " << seed << "\n"
            << firstDifference(reference.output, run.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomProgram, ::testing::ValuesIn(seedsToRun()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

} // namespace
} // namespace corvida::testing

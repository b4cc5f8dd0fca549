// The shard manifest: what is written reads back the same, and what is not a manifest of this
// version is refused with a reason instead of being half read.
#include "core/shard_manifest.h"
#include "core/shard_merge.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace corvida {
namespace {

// A filled-in manifest for both tests. All voltages are selected and the other parameters keep
// their single default, so the sweep has the 32 configurations given as total. Shard numbers count
// from 1, as in the file names, and the range is half open: {5, 9} means configurations 5 to 8.
ShardManifest sample() {
    ShardManifest m;
    m.command = "simulate";
    m.name = "fir.c";
    m.sources = {{"../examples/fir.c", std::string(64, 'a')}};
    SelectionGrid grid;
    grid.selectAll(SupplyVoltage);
    m.selection = selectionLabels(grid);
    m.toolchain = toolchainVersion();
    m.compilerFlags = {"-O0"};
    m.shard = {2, 7};
    m.total = 32;
    m.range = {5, 9};
    m.outcome = ShardOutcome::LeftCode;
    m.files = {{"out", "fir.c.shard-2-of-7.out.txt", 12, std::string(64, 'b')},
               {"rep", "fir.c.shard-2-of-7.rep.txt", 1234, std::string(64, 'c')},
               {"par", "fir.c.shard-2-of-7.par.txt", 197, std::string(64, 'd')}};
    return m;
}

TEST(ShardManifest, ReadsBackWhatItWrites) {
    const ShardManifest m = sample();
    const std::string text = manifestToJson(m);
    ShardManifest r;
    std::string error;
    ASSERT_TRUE(manifestFromJson(text, r, error)) << error;
    // Writing the parsed manifest again exposes a field that is written but not read back. A field
    // missing from the text altogether would go unnoticed here, so the main ones are also checked
    // directly below.
    EXPECT_EQ(manifestToJson(r), text);
    EXPECT_EQ(r.selection[SupplyVoltage].size(), 32u);
    EXPECT_EQ(r.selection[ICacheSize], std::vector<std::string>{"32K"});
    EXPECT_EQ(r.shard, (ShardSpec{2, 7}));
    EXPECT_EQ(r.range, (EnumerationRange{5, 9}));
    EXPECT_EQ(r.outcome, ShardOutcome::LeftCode);
    EXPECT_NE(r.toolchain.find("corvida "), std::string::npos) << r.toolchain;
    EXPECT_EQ(r.compilerFlags, std::vector<std::string>{"-O0"});
}

TEST(ShardManifest, RefusesWhatIsNotAManifestOfThisVersion) {
    const std::string good = manifestToJson(sample());
    // Changes the first match in a copy of the good text. If the pattern is absent the test fails,
    // so a change in the JSON layout cannot quietly turn a case into the unaltered manifest. The
    // patterns include the space after the colon.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Each case has a single defect and the part of the message it must produce. "[1, 2]" is
    // well-formed JSON but no object, and gets the same message as cut-off text. A wrong version
    // or format name is reported as a version problem, a renamed key or a number given as a string
    // as a malformed manifest.
    const std::pair<std::string, const char*> cases[] = {
        {"", "not valid JSON"},
        {"[1, 2]", "not valid JSON"},
        {good.substr(0, good.size() / 2), "not valid JSON"},
        {replaced("\"version\": 1", "\"version\": 2"), "format version 1"},
        {replaced("corvida-shard-manifest", "something-else"), "format version 1"},
        {replaced("\"command\"", "\"kommand\""), "malformed manifest"},
        {replaced("\"index\": 2", "\"index\": \"2\""), "malformed manifest"},
        {replaced("\"SupplyVoltage\"", "\"Voltage\""), "malformed manifest"},
        {replaced("\"left-code\"", "\"finished\""), "unknown outcome 'finished'"},
    };
    for (const auto& [text, message] : cases) {
        ShardManifest r;
        std::string error;
        EXPECT_FALSE(manifestFromJson(text, r, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A merge replaces its result files all together or not at all: when one cannot take its name,
// the ones already renamed get their old contents back, and no temporary is left.
TEST(ReplaceFilesTogether, AllOrNothing) {
    testing::ScratchFolder dir;
    const std::vector<std::string> finals = {dir / "a.out.txt", dir / "a.rep.txt",
                                             dir / "a.par.txt"};
    // The temporaries sit beside their final files, because a rename cannot cross file systems.
    const std::vector<std::string> temporaries = {finals[0] + ".tmp", finals[1] + ".tmp",
                                                  finals[2] + ".tmp"};
    // The starting state needs both kinds of undo: a.out.txt has old contents to restore, while
    // a.rep.txt did not exist and must be removed again.
    testing::writeFile(finals[0], "old out\n");
    testing::writeFile(finals[2], "old par\n"); // no rep file before
    testing::writeFile(temporaries[0], "new out\n");
    testing::writeFile(temporaries[1], "new rep\n");
    // The third temporary is missing: its rename fails after two succeeded.
    std::string error;
    EXPECT_FALSE(replaceFilesTogether(temporaries, finals, error));
    EXPECT_NE(error.find("left as they were"), std::string::npos) << error;
    EXPECT_EQ(testing::readFile(finals[0]), "old out\n");
    EXPECT_FALSE(std::filesystem::exists(finals[1]));
    EXPECT_EQ(testing::readFile(finals[2]), "old par\n");
    // Counting directory entries finds a leftover backup whatever its name is.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u); // the two old files, nothing kept aside, no temporary

    // The failed call left no temporaries, so all three are written afresh.
    testing::writeFile(temporaries[0], "new out\n");
    testing::writeFile(temporaries[1], "new rep\n");
    testing::writeFile(temporaries[2], "new par\n");
    ASSERT_TRUE(replaceFilesTogether(temporaries, finals, error)) << error;
    EXPECT_EQ(testing::readFile(finals[0]), "new out\n");
    EXPECT_EQ(testing::readFile(finals[1]), "new rep\n");
    EXPECT_EQ(testing::readFile(finals[2]), "new par\n");
    files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Just the three results: the old contents set aside during the swap must be gone after
    // success too.
    EXPECT_EQ(files, 3u);
}

} // namespace
} // namespace corvida

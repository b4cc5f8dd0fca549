// The command line's conventions through the real executable: help and version, every form of
// an option, the output folder, quiet runs and the status line after loading.
#include "cli_fixture.h"
#include "core/report_format.h"

#include <regex>
#include <string>
#include <vector>

namespace corvida {
namespace {

using testing::CliTest;
using testing::readFile;
using testing::readLines;
using testing::Result;

// Help can be asked for by flag, by command or after a source name, and it must win over the work
// itself: the row with prog.s expects help although this test writes no such program. The first
// argument of a row labels its failures.
TEST_F(CliTest, HelpAndVersionGoToStdoutAndSucceed) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> mentions;
    } const cases[] = {
        {{"--help"}, {"Usage: corvida", "simulate", "explore", "run", "Exit status:", "130"}},
        {{"-h"}, {"Usage: corvida", "Exit status:"}},
        {{"help"}, {"Usage: corvida", "Exit status:"}},
        {{"help", "simulate"}, {"corvida simulate", "--set", "--output-dir", "--csv", "SOURCE"}},
        {{"simulate", "--help"}, {"corvida simulate", "--set", "Exit status:"}},
        {{"explore", "-h"}, {"corvida explore", "--quiet"}},
        {{"run", "--help"}, {"corvida run", "--set"}},
        {{"simulate", "prog.s", "--help"}, {"corvida simulate"}},
        {{"--version"}, {"corvida 1."}},
    };
    for (const Case& c : cases) {
        const Result r = corvida(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
        EXPECT_EQ(r.err, "") << c.args[0];
        for (const char* mention : c.mentions)
            EXPECT_NE(r.out.find(mention), std::string::npos)
                << c.args[0] << ": " << mention << "\n"
                << r.out;
    }
    // Only the run help lacks the result-file options.
    EXPECT_EQ(corvida({"help", "run"}).out.find("Also write NAME.rep.csv"), std::string::npos);
}

TEST_F(CliTest, EveryOptionFormSelectsTheSameConfigurations) {
    program(testing::kStubProgram);
    using Args = std::vector<std::string>;
    const Args forms[] = {
        {"simulate", "prog.s", "--set", "ICacheSize=1K,2K", "--set", "SupplyVoltage=3.3"},
        {"simulate", "--set", "ICacheSize=1K,2K", "--set", "SupplyVoltage=3.3", "prog.s"},
        {"simulate", "--set", "ICacheSize", "1K,2K", "prog.s", "--set", "SupplyVoltage", "3.3"},
        {"simulate", "--set=ICacheSize=1k,2k", "prog.s", "--set=SupplyVoltage", "3.30"},
        {"simulate", "prog.s", "--set", "icachesize=1024,2048", "--set", "supplyvoltage=3.3"},
        // The last --set of a parameter wins.
        {"simulate", "prog.s", "--set", "ICacheSize=all", "--set", "ICacheSize=2K,1K", "--set",
         "SupplyVoltage=3.3"},
        // The number of threads changes nothing in the results.
        {"simulate", "prog.s", "--jobs", "1", "--set", "ICacheSize=1K,2K", "--set",
         "SupplyVoltage=3.3"},
        {"simulate", "-j", "3", "prog.s", "--set", "ICacheSize=1K,2K", "--set",
         "SupplyVoltage=3.3"},
    };
    std::string expected;
    for (const Args& args : forms) {
        const Result r = corvida(args);
        // The run must succeed before its report is read. The forms share one folder, so a failed
        // run would leave the previous form's report in place and the comparison below would pass
        // on it.
        ASSERT_EQ(r.status, 0) << args[1] << r.err;
        const std::string rep = readFile(dir_ / "prog.s.rep.txt");
        // The first form sets the reference, and its values are checked outright so that the forms
        // cannot merely agree on a wrong report. Columns are 14 characters wide and right-aligned:
        // 1K shows as 1024 in the first, and the tenth, from character 9 * 14 = 126, holds the
        // voltage.
        if (expected.empty()) {
            expected = rep;
            const std::vector<std::string> lines = readLines(dir_ / "prog.s.rep.txt");
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[1].substr(0, 14), "          1024");
            EXPECT_EQ(lines[2].substr(0, 14), "          2048");
            EXPECT_EQ(lines[1].substr(9 * 14, 14), "           3.3");
        }
        // Comparing the whole text means the spelling must leave no trace: 2K,1K still lists 1024
        // first, and 3.30 still prints as 3.3.
        EXPECT_EQ(rep, expected) << args[1] << " " << args[2];
    }
    // The forms above already ran prog.s with good thread counts, so status 2 can only come from
    // the value given here.
    for (const char* jobs : {"0", "-1", "x", "1025"})
        EXPECT_EQ(corvida({"simulate", "prog.s", "--jobs", jobs}).status, 2) << jobs;
}

TEST_F(CliTest, OutputFolderQuietAndStatusLine) {
    program(testing::kHelloProgram);
    // The status line of a load, as the workbench's status bar shows it.
    const Result loud = corvida({"simulate", "prog.s"});
    ASSERT_EQ(loud.status, 0) << loud.err;
    // The two sizes may be any decimal numbers; the text around them and the line end are fixed.
    EXPECT_TRUE(
        std::regex_search(loud.err, std::regex(R"(^code/data=\d+/\d+ \(byte\) - prog\.s\n)")))
        << loud.err;

    for (const char* option : {"--output-dir", "-o"}) {
        // Neither level of results/deep exists when a pass begins, so the option has to create
        // both. The removal at the end of the pass keeps the second spelling from succeeding on
        // the files of the first.
        const Result r = corvida({"explore", "--quiet", "prog.s", option, "results/deep", "--csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << option; // quiet: no status line, no progress
        const std::string out = (dir_.path() / "results/deep/prog.s").string();
        // The files are named one per line, text before CSV, under the scratch folder's path
        // although the option was relative.
        EXPECT_EQ(r.out, out + ".out.txt\n" + out + ".rep.txt\n" + out + ".par.txt\n" + out +
                             ".rep.csv\n" + out + ".par.csv\n");
        EXPECT_EQ(readFile(out + ".out.txt").substr(0, 4), "hihi");
        EXPECT_EQ(readLines(out + ".par.txt").size(), 2u);
        EXPECT_EQ(readLines(out + ".par.csv").size(), 2u);
        std::filesystem::remove_all(dir_.path() / "results");
    }

    // An output folder that cannot be made.
    testing::writeFile(dir_ / "file", "");
    // A plain file stands where the parent folder should be, so the folder cannot be made. That is
    // a failed run, status 1, and not a misuse of the command line, status 2.
    const Result bad = corvida({"simulate", "prog.s", "--output-dir", "file/sub"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot use file/sub as the output folder"), std::string::npos)
        << bad.err;
}

} // namespace
} // namespace corvida

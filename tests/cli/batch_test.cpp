// Batch use through the real executable: jobs at once in one folder, fresh diagnostics per build,
// and the exit status of every kind of ending.
#include "cli_fixture.h"
#include "core/report_format.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvida {
namespace {

using testing::CliTest;
using testing::readFile;
using testing::Result;
using testing::writeFile;

// Looks for the preprocessor and the compiler beside the corvida executable. Tests that build C
// sources skip themselves when either is absent.
bool toolchainBuilt() {
    const std::filesystem::path bin = std::filesystem::path(CORVIDA_CLI_PATH).parent_path();
    return std::filesystem::exists(bin / "cpp") && std::filesystem::exists(bin / "lcc");
}

// Records what each source produces alone, then starts nine processes together, three per source,
// and demands the same results. Files shared by accident between jobs would show up as a
// difference, a failed status or a leftover.
TEST_F(CliTest, ConcurrentJobsOnDifferentSourcesInOneFolderNeverMix) {
    if (!toolchainBuilt()) GTEST_SKIP() << "the C toolchain is not built";
    const std::vector<std::string> sources = {"fir.c", "crc32.c", "isort.c"};
    for (const std::string& s : sources)
        std::filesystem::copy_file(std::filesystem::path(CORVIDA_EXAMPLES_DIR) / s, dir_ / s);
    const std::vector<std::string> selection = {"--set", "SupplyVoltage=2.8,3.3"};

    // Each source alone first: what every concurrent job must reproduce.
    std::map<std::string, std::string> soloRun, soloRep, soloOut;
    for (const std::string& s : sources) {
        const Result run = corvida({"run", s});
        ASSERT_EQ(run.status, 0) << s << run.err;
        // Keeps stdout and only the part of stderr from "exit value" on; the concurrent runs are
        // cut at the same place before they are compared.
        soloRun[s] = run.out + run.err.substr(run.err.find("exit value"));
        std::vector<std::string> args = {"simulate", s};
        args.insert(args.end(), selection.begin(), selection.end());
        ASSERT_EQ(corvida(args).status, 0) << s;
        soloRep[s] = readFile(dir_ / (s + ".rep.txt"));
        soloOut[s] = readFile(dir_ / (s + ".out.txt"));
        // The solo results must go, or the comparison at the end could pass on old files even if
        // the concurrent simulations wrote nothing.
        std::filesystem::remove(dir_ / (s + ".rep.txt"));
        std::filesystem::remove(dir_ / (s + ".out.txt"));
    }

    // Then a simulation and two runs of every source, all at once in the same folder.
    std::vector<std::pair<pid_t, std::string>> jobs;
    for (const std::string& s : sources) {
        std::vector<std::string> args = {"simulate", s};
        args.insert(args.end(), selection.begin(), selection.end());
        // The tag gives each process its own stdout and stderr files, and finish needs the same
        // tag to read them back. The two run rounds also put one source through two builds at
        // once.
        jobs.emplace_back(start(args, "-sim-" + s), "-sim-" + s);
        for (const char* round : {"-a-", "-b-"})
            jobs.emplace_back(start({"run", s}, round + s), round + s);
    }
    for (const auto& [pid, tag] : jobs) {
        const Result r = finish(pid, tag);
        EXPECT_EQ(r.status, 0) << tag << "\n" << r.err;
        // The source name follows the last dash: "-sim-fir.c" and "-a-fir.c" both give "fir.c". A
        // source with a dash in its name would break this.
        const std::string source = tag.substr(tag.rfind('-') + 1);
        // Simulations are judged by their result files, which are read only after this loop has
        // waited for the jobs.
        if (tag.starts_with("-sim-")) continue;
        // Checked before use, because substr throws when given npos.
        const size_t exitLine = r.err.find("exit value");
        ASSERT_NE(exitLine, std::string::npos) << tag << r.err;
        EXPECT_EQ(r.out + r.err.substr(exitLine), soloRun[source]) << tag;
    }
    for (const std::string& s : sources) {
        EXPECT_EQ(readFile(dir_ / (s + ".rep.txt")), soloRep[s]) << s;
        EXPECT_EQ(readFile(dir_ / (s + ".out.txt")), soloOut[s]) << s;
    }
    // Fixed names like these would be shared by jobs in one folder, so none may be left there.
    for (const char* name : {"cpp.o", "lcc.o", "error.txt", "err.txt"})
        EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
}

// The two builds fail at different stages, the first in the compiler and the second in the
// preprocessor. A message carried over from the first build would therefore be recognisable in the
// second.
TEST_F(CliTest, EachBuildShowsOnlyItsOwnDiagnostics) {
    if (!toolchainBuilt()) GTEST_SKIP() << "the C toolchain is not built";
    writeFile(dir_ / "undeclared.c", "#include <corvida.h>\nint main(void) { return s; }\n");
    writeFile(dir_ / "header.c", "#include <nosuch.h>\nint main(void) { return 0; }\n");
    const Result first = corvida({"run", "undeclared.c"});
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.err.find("C compiler failed on input! (see /"), std::string::npos) << first.err;
    // The undeclared name stands on the second line of the source, after the include, so the
    // diagnostic must count lines in the user's file.
    EXPECT_NE(first.err.find("undeclared.c:2:"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("undeclared identifier 's'"), std::string::npos) << first.err;

    const Result second = corvida({"run", "header.c"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("C preprocessor failed on input!"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("nosuch.h"), std::string::npos) << second.err;
    // This is the check for leftovers: the word belongs to the first build's error and file name.
    EXPECT_EQ(second.err.find("undeclared"), std::string::npos) << second.err;
}

// Status 0 is success, 1 a program that cannot be assembled or that leaves its code, 2 an unusable
// option, and 3 a valid request that leaves nothing to evaluate. Refused combinations belong to 3,
// not 2, since each option is acceptable by itself. The inputs are assembly files, so there is no
// toolchain check.
TEST_F(CliTest, ExitStatusOfEveryEnding) {
    program(testing::kStubProgram);
    program("not an instruction\n", "bad.s");
    program(testing::kRunawayProgram, "runaway.s");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mention;
    } const cases[] = {
        {{"simulate", "prog.s"}, 0, ""},
        {{"explore", "prog.s"}, 0, ""},
        {{"run", "prog.s"}, 0, "exit value"},
        {{"simulate", "bad.s"}, 1, "Assembler failed"},
        {{"explore", "runaway.s"}, 1, "outside its code"},
        {{"simulate", "prog.s", "--set", "Volts=1"}, 2, "unknown parameter"},
        {{"run", "prog.s", "--set", "SupplyVoltage=all"}, 2, "exactly one value"},
        // Nothing to evaluate: an empty row, or every configuration refused.
        {{"simulate", "prog.s", "--set", "MemBusCode=none"}, 3, "no selected value"},
        {{"explore", "prog.s", "--set", "ICacheLine=none"}, 3, "no selected value"},
        {{"simulate", "prog.s", "--set", "ICacheSize=128", "--set", "ICacheLine=64", "--set",
          "ICacheAssoc=4"},
         3,
         "every configuration was refused"},
        {{"explore", "prog.s", "--set", "ICacheSize=128", "--set", "ICacheLine=64", "--set",
          "ICacheAssoc=4"},
         3,
         "every configuration was refused"},
        {{"run", "prog.s", "--set", "DCacheSize=128", "--set", "DCacheAssoc=16"}, 3, "refused"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails. To add an ending, add
    // a row with its arguments, status and a piece of its stderr text.
    for (const Case& c : cases) {
        const Result r = corvida(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.size() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace corvida

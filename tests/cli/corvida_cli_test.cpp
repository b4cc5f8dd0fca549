// The `corvida` executable end to end: real processes in a scratch working directory.
#include "cli_fixture.h"
#include "core/report_format.h"

#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace corvida {
namespace {

using namespace std::chrono_literals;
using testing::CliTest;
using testing::readFile;
using testing::readLines;
using testing::Result;
using testing::writeFile;

// The expected 17 follows from the cost formula used in the next test, 13 + m + 3p: one voltage (m
// = 1) and one front row (p = 1) give 13 + 1 + 3.
TEST_F(CliTest, DefaultExplorationEvaluatesSeventeenTimes) {
    program(testing::kStubProgram);
    const Result r = corvida({"explore", "prog.s"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rows("prog.s.rep.txt", repHeader()), 17u);
    EXPECT_EQ(rows("prog.s.par.txt", parHeader()), 1u);
    // The pair is evaluations done and evaluations planned, so equal halves mean that the job ran
    // to its end and that its forecast was right.
    EXPECT_EQ(finalProgress(r.err), std::make_pair(17L, 17L));
    const std::string d = dir_.path().string();
    // Standard output carries nothing but the result paths, one per line with the scratch folder
    // in front, in the order out, rep, par; a script that reads them depends on this order.
    EXPECT_EQ(r.out, d + "/prog.s.out.txt\n" + d + "/prog.s.rep.txt\n" + d + "/prog.s.par.txt\n");
}

// The front end's smoke test of the exploration's cost; the explorer's own tests hold the table
// of voltage rows and survivors.
TEST_F(CliTest, VoltageOnlyExplorationCost) {
    program(testing::kStubProgram);
    const Result r = corvida({"explore", "prog.s", "--set", "SupplyVoltage=1.0,2.0,3.3,4.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // m is the number of voltages passed to --set above, so the two must change together.
    const long m = 4;
    // The front's size p is read from the result rather than fixed, because the total depends on
    // it: with m = 4, one front row makes 13 + 4 + 3 = 20 evaluations and two make 23.
    const long p = static_cast<long>(rows("prog.s.par.txt", parHeader()));
    // An empty front would leave the order check at the end with nothing to compare, so it must
    // fail here.
    EXPECT_GE(p, 1);
    EXPECT_EQ(finalProgress(r.err), std::make_pair(13 + m + 3 * p, 13 + m + 3 * p));
    EXPECT_EQ(static_cast<long>(rows("prog.s.rep.txt", repHeader())), 13 + m + 3 * p);
    // The front in ascending time and descending power (time, power: the last two fields).
    const std::vector<std::string> par = readLines(dir_ / "prog.s.par.txt");
    // Fields are 14 characters wide and counted from zero, so field 10 starts at column 140 and
    // field 11 at column 154. std::stod skips the padding in front of the number, and throws if
    // the field holds none.
    const auto number = [](const std::string& line, size_t field) {
        return std::stod(line.substr(field * 14, 14));
    };
    for (size_t i = 2; i < par.size(); ++i) {
        // Neighbours may tie in field 11 as printed, but field 10 must drop strictly, so a
        // repeated row fails the second check.
        EXPECT_LE(number(par[i - 1], 11), number(par[i], 11)) << par[i];
        EXPECT_GT(number(par[i - 1], 10), number(par[i], 10)) << par[i];
    }
}

// The value "none" leaves one parameter without a choice, which makes the whole product of choices
// empty. That outcome has a status of its own, 3, apart from 2 for a bad command line and 1 for a
// failed job.
TEST_F(CliTest, EmptyRowLeavesHeadersOnlyAndIsNamed) {
    program(testing::kHelloProgram);
    for (const char* command : {"simulate", "explore"}) {
        // The results of an earlier job are replaced, not left behind.
        ASSERT_EQ(corvida({command, "prog.s"}).status, 0) << command;
        // Shows that the first job did leave output; without this the later check for an empty
        // file would prove nothing about replacing it.
        ASSERT_NE(readFile(dir_ / "prog.s.out.txt"), "") << command;
        const Result r = corvida({command, "prog.s", "--set", "CpuDBusAddrWidth=none"});
        ASSERT_EQ(r.status, 3) << command << r.err;
        EXPECT_EQ(rows("prog.s.rep.txt", repHeader()), 0u) << command;
        EXPECT_EQ(rows("prog.s.par.txt", parHeader()), 0u) << command;
        EXPECT_EQ(readFile(dir_ / "prog.s.out.txt"), "") << command;
        // An empty selection still reports its progress, as 0 of 0, unlike a job refused at the
        // start, for which the same helper gives -1 and -1.
        EXPECT_EQ(finalProgress(r.err), std::make_pair(0L, 0L)) << command;
        EXPECT_NE(r.err.find("CpuDBusAddrWidth"), std::string::npos) << command << r.err;
    }
}

// A cache needs at least one line in each way, so its size must reach line size times
// associativity. Combinations below that still count as progress but leave no row in the report.
TEST_F(CliTest, RefusedCachesAreCountedNotReported) {
    program(testing::kStubProgram);
    const std::vector<std::string> caches = {
        "--set", "ICacheSize=128,256", "--set", "ICacheLine=64", "--set", "ICacheAssoc=4"};
    // The shared settings go in right after the command and the source, so args must hold at least
    // those two. Settings that a caller appends stay behind them and therefore override them.
    const auto with = [&caches](std::vector<std::string> args) {
        args.insert(args.begin() + 2, caches.begin(), caches.end()); // a later --set wins
        return args;
    };
    // The later ICacheAssoc=4,8 replaces the shared 4, which gives 2 sizes x 1 line size x 2
    // associativities = 4 configurations. Four ways of 64 bytes need 256 bytes and eight need 512,
    // so three of the four are refused.
    const Result r = corvida(with({"simulate", "prog.s", "--set", "ICacheAssoc=4,8"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(finalProgress(r.err), std::make_pair(4L, 4L));
    // Only 256 bytes with four 64-byte ways can be built.
    const std::vector<std::string> lines = readLines(dir_ / "prog.s.rep.txt");
    ASSERT_EQ(lines.size(), 2u);
    // 42 characters are the first three 14-character fields: size, line size and associativity.
    EXPECT_EQ(lines[1].substr(0, 42), "           256            64             4");

    // Explored, the instruction cache's cluster reports the one it can build; every merge has an
    // empty side, so no configuration reaches the front, and the job says so in its status.
    const Result explored = corvida(with({"explore", "prog.s"}));
    // The job fails although it wrote a report row, so a status of 1 does not mean that the result
    // files are empty.
    EXPECT_EQ(explored.status, 1) << explored.err;
    EXPECT_NE(explored.err.find("cannot be built together"), std::string::npos) << explored.err;
    EXPECT_NE(explored.err.find("failed an internal check"), std::string::npos) << explored.err;
    const std::vector<std::string> rep = readLines(dir_ / "prog.s.rep.txt");
    ASSERT_EQ(rep.size(), 2u);
    EXPECT_EQ(rep[1].substr(0, 42), "           256            64             4");
    EXPECT_EQ(rows("prog.s.par.txt", parHeader()), 0u);
    const std::pair<long, long> progress = finalProgress(explored.err);
    // Only equality is checked: refused configurations must be counted too, or the progress would
    // stop short of its total.
    EXPECT_EQ(progress.first, progress.second);
}

// A run keeps the program's own output apart from what corvida says about it: the first goes to
// standard output, the exit value and the figures to standard error. The program's 7 is only
// reported; the command itself still ends with 0.
TEST_F(CliTest, RunPrintsTheProgramOutputAndItsExitValue) {
    program(testing::kHelloProgram);
    const Result r = corvida({"run", "prog.s", "--set", "SupplyVoltage=3.3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hi");
    EXPECT_NE(r.err.find("exit value: 7\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Voltage      3.3\n"), std::string::npos) << r.err;
    // A run prints its figures and leaves no report file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "prog.s.rep.txt"));

    // A run takes exactly one configuration, so two voltages are refused as a usage error and not
    // run one after the other.
    const Result many = corvida({"run", "prog.s", "--set", "SupplyVoltage=2.8,3.3"});
    EXPECT_EQ(many.status, 2);
    EXPECT_NE(many.err.find("SupplyVoltage has 2"), std::string::npos) << many.err;
}

// Mistakes in the command line end with 2, while a source that cannot be read or assembled ends
// with 1, so a caller can tell the two apart by the status alone.
TEST_F(CliTest, UsageAndLoadFailures) {
    program("not an instruction\n", "bad.s");
    program(testing::kStubProgram);
    // The mention is a fragment that standard error must contain. It often checks that the message
    // helps the user on: the unknown name Volts has to bring up SupplyVoltage, and the voltage 5.0
    // has to bring up 4.1.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mention;
    } const cases[] = {
        {{}, 2, "Usage: corvida"},
        {{"simulate"}, 2, "SOURCE is required"},
        {{"frobnicate", "prog.s"}, 2, "unknown command 'frobnicate'"},
        {{"simulate", "prog.s", "--set"}, 2, "--set"},
        {{"simulate", "prog.s", "--bogus"}, 2, "--bogus"},
        {{"run", "prog.s", "--csv"}, 2, "--csv"},
        {{"help", "frobnicate"}, 2, "no help for 'frobnicate'"},
        {{"simulate", "prog.s", "other.s"}, 2, "is an assembly program"},
        {{"simulate", "prog.s", "--set", "ICacheSize", "1000"}, 2, "64K"},
        {{"simulate", "prog.s", "--set", "Volts=2.8"}, 2, "SupplyVoltage"},
        {{"simulate", "prog.s", "--set", "SupplyVoltage=5.0"}, 2, "4.1"},
        {{"run", "prog.s", "--cflags=-O3"}, 2, "--cflags takes -O0, -O1, -O2 or -O, not '-O3'"},
        {{"simulate", "bad.s"}, 1, "Assembler failed on input!"},
        {{"run", "missing.s"}, 1, "missing.s: No such file or directory"},
    };
    for (const Case& c : cases) {
        const Result r = corvida(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, LoadFailureShowsTheErrorFile) {
    // A working directory with a toolchain of its own that fails in the compiler.
    writeFile(dir_ / "cpp", "#!/bin/sh\ncp \"$1\" \"$2\"\n", true);
    // The second argument has the form -errout=PATH, and the shell expansion strips the prefix to
    // leave the path. The stub puts its message only in that file, so the text can reach standard
    // error only if corvida reads the file and shows it.
    writeFile(dir_ / "lcc",
              "#!/bin/sh\necho 'prog.c:1:1: error: no good' > \"${2#-errout=}\"\nexit 1\n", true);
    writeFile(dir_ / "prog.c", "int main(void) { return 0; }\n");
    const Result r = corvida({"simulate", "prog.c"});
    EXPECT_EQ(r.status, 1);
    // The match stops at the opening of the bracket because the path of the error file is not
    // fixed.
    EXPECT_NE(r.err.find("C compiler failed on input! (see "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("prog.c:1:1: error: no good"), std::string::npos) << r.err;
}

TEST_F(CliTest, UnwritableResultFileIsReportedBeforeAnyWork) {
    program(testing::kHelloProgram);
    // A folder in the place of the report makes opening it for writing fail for every user, root
    // included, which taking away write permission would not do.
    std::filesystem::create_directories(dir_.path() / "prog.s.rep.txt");
    const Result r = corvida({"simulate", "prog.s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + (dir_ / "prog.s.rep.txt") + ": Is a directory"),
              std::string::npos)
        << r.err;
    // Refused before the first run.
    EXPECT_EQ(readFile(dir_ / "prog.s.out.txt"), "");
    // No progress was reported at all, which differs from the 0 of 0 of an empty selection.
    EXPECT_EQ(finalProgress(r.err), std::make_pair(-1L, -1L));
}

TEST_F(CliTest, InterruptStopsAnEndlessSimulation) {
    program(testing::kEndlessProgram);
    // start returns while the process is still running, which leaves room to signal it; finish
    // then has to collect it. "all" selects 32 voltages, the total expected at the end.
    const pid_t pid = start({"simulate", "prog.s", "--set", "SupplyVoltage=all"});
    // Wait until the job has written its headers, then give it time inside the endless run.
    for (int i = 0; i < 500 && readFile(dir_ / "prog.s.par.txt").empty(); ++i)
        std::this_thread::sleep_for(10ms);
    // The headers are written before the first run begins, so a signal sent as soon as they appear
    // could arrive before there is a simulation to interrupt.
    std::this_thread::sleep_for(100ms);
    kill(pid, SIGINT);
    const Result r = finish(pid);
    // 130 is 128 plus 2, the number of SIGINT, as a shell reports a process ended by that signal.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(rows("prog.s.rep.txt", repHeader()), 0u);
    // A stopped job does not say "Done!", and the interrupted configuration is not counted.
    EXPECT_EQ(r.err.find("Done!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Stopped!"), std::string::npos) << r.err;
    EXPECT_EQ(finalProgress(r.err), std::make_pair(0L, 32L));
}

// Pins one complete report row as text, so a change in a figure, in the column widths or in the
// three-digit exponents shows up here.
TEST_F(CliTest, StartUpConfigurationRowThroughTheCommandLine) {
    program(testing::kStubProgram);
    const Result r = corvida({"simulate", "prog.s", "--set", "ICacheSize=16K", "--set",
                              "DCacheSize=16K", "--set", "SupplyVoltage=3.3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = readLines(dir_ / "prog.s.rep.txt");
    ASSERT_EQ(lines.size(), 2u);
    // The report has 31 columns of 14 characters, 434 in all; the front's file, checked at the
    // end, has 14 columns, 196 characters.
    EXPECT_EQ(lines[0].size(), 434u);
    // The last figures depend on each other, which helps when the row has to be updated: 65 /
    // 189.4 million = 3.432e-007, 0.05595 x 3.432e-007 = 1.92e-008, and that times 3.432e-007
    // again = 6.59e-015. A change in one of them should move the others.
    EXPECT_EQ(lines[1],
              "         16384            16             1         16384            16             1"
              "   32(0)/32(0)   32(0)/32(0)   32(0)/32(0)           3.3       0.02437       0.01046"
              "             0      0.004062             0      0.004062         0.013             7"
              "             2             0             0             0             0             8"
              "             0         189.4            65       0.05595    3.432e-007     1.92e-008"
              "     6.59e-015");
    EXPECT_EQ(readLines(dir_ / "prog.s.par.txt").at(0).size(), 196u);
}

TEST_F(CliTest, ProgramLeavingItsCodeFailsTheJob) {
    program(testing::kRunawayProgram);
    for (const char* command : {"simulate", "explore", "run"}) {
        const Result r = corvida({command, "prog.s"});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("jumped outside its code"), std::string::npos) << command << r.err;
    }
    // "run" comes last and writes no report, so this reads the file that "explore" left: the
    // failed configuration must not appear as a row.
    EXPECT_EQ(rows("prog.s.rep.txt", repHeader()), 0u);
}

TEST_F(CliTest, CSourceBuildsWithTheToolchainBesideTheExecutable) {
    // The toolchain is looked for beside the executable under test, and the test is skipped unless
    // both cpp and lcc are there.
    const std::filesystem::path bin = std::filesystem::path(CORVIDA_CLI_PATH).parent_path();
    if (!std::filesystem::exists(bin / "cpp") || !std::filesystem::exists(bin / "lcc"))
        GTEST_SKIP() << "the C toolchain is not built";
    std::filesystem::create_directories(dir_.path() / "src");
    // The header lies beside the source and not in the working directory, so the build succeeds
    // only if quoted includes are resolved from the source's own folder.
    writeFile(dir_ / "src/sum.h", "#define SUM (2 + 3)\n");
    writeFile(dir_ / "src/hello.c", "#include <stdio.h>\n#include \"sum.h\"\n"
                                    "int main(void) { printf(\"sum=%d\\n\", SUM); return 9; }\n");
    const Result r = corvida({"run", "src/hello.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sum=5\n");
    EXPECT_NE(r.err.find("exit value: 9\n"), std::string::npos) << r.err;
    // Intermediate files go to a private folder: neither here nor beside the source.
    for (const char* name : {"cpp.o", "lcc.o", "error.txt", "src/cpp.o", "src/lcc.o"})
        EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
}

// Both files define a static n, which must stay separate in the joined program. The sum shows it:
// 1 from main.c plus 20 from lib/other.c prints 21, while a shared n or a shared header would give
// another number.
TEST_F(CliTest, SeveralCSourcesAreOneProgram) {
    const std::filesystem::path bin = std::filesystem::path(CORVIDA_CLI_PATH).parent_path();
    if (!std::filesystem::exists(bin / "cpp") || !std::filesystem::exists(bin / "lcc"))
        GTEST_SKIP() << "the C toolchain is not built";
    // each file is preprocessed in its own folder, so each finds its own "part.h"
    std::filesystem::create_directories(dir_.path() / "lib");
    writeFile(dir_ / "part.h", "#define PART 1\n");
    writeFile(dir_ / "lib/part.h", "#define PART 20\n");
    writeFile(dir_ / "main.c", "#include <stdio.h>\n#include \"part.h\"\nstatic int n = PART;\n"
                               "int other(void);\n"
                               "int main(void) { printf(\"%d\\n\", n + other()); return 0; }\n");
    writeFile(dir_ / "lib/other.c", "#include \"part.h\"\nstatic int n = PART;\n"
                                    "int other(void) { return n; }\n");
    Result r = corvida({"run", "main.c", "lib/other.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "21\n");
    r = corvida({"simulate", "main.c", "lib/other.c", "--set", "SupplyVoltage=2.8"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first source named gives the result files their name, and the other sources get none of
    // their own.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "main.c.rep.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "other.c.rep.txt"));

    writeFile(dir_ / "twice.c", "int other(void) { return 2; }\n");
    r = corvida({"run", "main.c", "lib/other.c", "twice.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("twice.c:1:5: error: 'other' is defined twice: here and at other.c:3:5"),
              std::string::npos)
        << r.err;
}

// The optimisation level changes the program's code, not what it prints.
TEST_F(CliTest, CompilerFlagsChooseTheOptimisationLevel) {
    const std::filesystem::path bin = std::filesystem::path(CORVIDA_CLI_PATH).parent_path();
    if (!std::filesystem::exists(bin / "cpp") || !std::filesystem::exists(bin / "lcc"))
        GTEST_SKIP() << "the C toolchain is not built";
    // The expected sum can be checked by hand. Each term is (ij - 3)((8 - i)(6 - j) - 3). The
    // products add up to 84 x 35 = 2940, the cross terms to -3 x (756 + 756) = -4536 and the
    // constants to 9 x 63 = 567, which together make -1029.
    writeFile(dir_ / "grid.c",
              "#include <stdio.h>\nstatic int g[9][7];\nint main(void) {\n"
              "    int s = 0;\n    for (int i = 0; i < 9; i++)\n"
              "        for (int j = 0; j < 7; j++) g[i][j] = i * j - 3;\n"
              "    for (int i = 0; i < 9; i++)\n"
              "        for (int j = 0; j < 7; j++) s += g[i][j] * g[8 - i][6 - j];\n"
              "    printf(\"s=%d\\n\", s);\n    return 0;\n}\n");
    const Result optimised = corvida({"simulate", "grid.c", "--set", "SupplyVoltage=3.3"});
    ASSERT_EQ(optimised.status, 0) << optimised.err;
    // Both jobs write to the same report path, so the first report has to be read before the
    // second job replaces it.
    const std::string optimisedRows = readFile(dir_ / "grid.c.rep.txt");
    EXPECT_EQ(readFile(dir_ / "grid.c.out.txt"), "s=-1029\n");
    const Result straightforward =
        corvida({"simulate", "grid.c", "--set", "SupplyVoltage=3.3", "--cflags=-O0"});
    ASSERT_EQ(straightforward.status, 0) << straightforward.err;
    EXPECT_EQ(readFile(dir_ / "grid.c.out.txt"), "s=-1029\n");
    // If the first report were empty, the comparison below would pass without showing any
    // difference in the code.
    EXPECT_FALSE(optimisedRows.empty());
    EXPECT_NE(readFile(dir_ / "grid.c.rep.txt"), optimisedRows);
}

TEST_F(CliTest, UnbuildableFirstCacheIsWarnedBeforeExploring) {
    program(testing::kStubProgram);
    // Four ways of 64 bytes need 256 bytes, so 128 cannot be built while 1K can. The order of the
    // sizes matters: 128 has to come first, because the warning is about the first value selected
    // for each parameter.
    const Result r = corvida({"explore", "prog.s", "--set", "DCacheSize=128,1K", "--set",
                              "DCacheLine=64", "--set", "DCacheAssoc=4"});
    // Some configurations ran, but the front could not be formed: the failed check fails the job.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("internal check failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: the first selected size, line size and associativity of the "
                         "data cache (128, 64, 4)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(rows("prog.s.par.txt", parHeader()), 0u);
}

TEST_F(CliTest, HugeSpaceIsCountedInSixtyFourBitsAndProgressShown) {
    program(testing::kStubProgram);
    std::vector<std::string> args = {"simulate", "prog.s"};
    // Selecting every value of every parameter makes a space far too large to finish, so the job
    // is certain to be still running when the signal is sent.
    for (int p = 0; p < kParameterCount; ++p) {
        args.push_back("--set");
        args.push_back(std::string(parameterIdentifier(p)) + "=all");
    }
    const pid_t pid = start(args);
    // Wait for the first once-a-second progress line, then interrupt.
    for (int i = 0;
         i < 500 && readFile(dir_ / "stderr.txt").find("Simulating 1 sec") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(10ms);
    kill(pid, SIGINT);
    const Result r = finish(pid);
    EXPECT_EQ(r.status, 130) << r.err;
    // 10*5*5*10*5*5 * (4*3)^6 * 32 configurations; the progress total holds it modulo 2^32.
    const uint64_t size = 62500ull * 2985984ull * 32ull;
    EXPECT_NE(r.err.find("spans " + std::to_string(size) + " configurations"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("more than 4294967295"), std::string::npos) << r.err;
    std::smatch m;
    // Group 1 is the count done and group 2 the total. This must be an ASSERT, since both groups
    // are read below and hold nothing without a match.
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex(R"(Simulating 1 sec  (\d+)/(\d+)  )")))
        << r.err;
    // 5971968000000 is 1390 times 4294967296 with 1963458560 left over, and that remainder is the
    // total the progress line shows.
    EXPECT_EQ(std::stoull(m[2]), size % (1ull << 32));
    EXPECT_GT(std::stoull(m[1]), 0u);
}

} // namespace
} // namespace corvida

namespace corvida {
namespace {

using testing::CliTest;
using testing::readFile;
using testing::Result;

TEST_F(CliTest, FrontWritesItsFileAndComparesAnExploration) {
    program(testing::kHelloProgram);
    // Both commands get the same selection; otherwise the explored front and the exact one would
    // describe different spaces and the comparison would mean nothing.
    const std::vector<std::string> selection = {"--set", "SupplyVoltage=1.0,2.0,3.3", "--set",
                                                "MemBusCode=all"};
    std::vector<std::string> args = {"explore", "prog.s"};
    args.insert(args.end(), selection.begin(), selection.end());
    ASSERT_EQ(corvida(args).status, 0);
    // Kept so that the check below can show that "front" only reads the explored front and puts
    // its own result in prog.s.front.txt.
    const std::string par = readFile(dir_ / "prog.s.par.txt");

    args = {"front", "prog.s", "--compare", "prog.s.par.txt"};
    args.insert(args.end(), selection.begin(), selection.end());
    const Result r = corvida(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string d = dir_.path().string();
    EXPECT_EQ(r.out, d + "/prog.s.out.txt\n" + d + "/prog.s.front.txt\n");
    EXPECT_EQ(readFile(dir_ / "prog.s.par.txt"), par); // left alone
    // The runs made one by one print: the first (from a fresh state) and the one that shows the
    // state settled; the shared runs that follow are muted.
    EXPECT_EQ(readFile(dir_ / "prog.s.out.txt"), "hihi");
    // Each voltage is a point of its own: the fastest is the most power-hungry.
    const size_t points = rows("prog.s.front.txt", parHeader());
    EXPECT_GE(points, 3u);
    // The number of points in the message must equal the rows counted in the file. The other
    // counts are left open, and the optional plural endings let the pattern match a count of one.
    const std::regex line(
        "prog\\.s\\.par\\.txt: \\d+ rows?, \\d+ on the exact front; the exact front "
        "has " +
        std::to_string(points) + " points?, \\d+ missed; hypervolume ratio [01]\\.\\d{6}\n");
    EXPECT_TRUE(std::regex_search(r.err, line)) << r.err;
}

TEST_F(CliTest, FrontErrors) {
    program(testing::kStubProgram);
    const Result missing = corvida({"front", "prog.s", "--compare", "none.par.txt"});
    // A missing file for --compare counts as a usage error, 2, unlike a missing source, which ends
    // with 1.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.par.txt"), std::string::npos) << missing.err;
    // The only configuration selected needs 4 x 64 = 256 bytes but has 128. With nothing to
    // evaluate, the status is 3, as for an empty selection, and the front file has no rows.
    const Result refused = corvida({"front", "prog.s", "--set", "ICacheSize=128", "--set",
                                    "ICacheLine=64", "--set", "ICacheAssoc=4"});
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_EQ(rows("prog.s.front.txt", parHeader()), 0u);
}

} // namespace
} // namespace corvida

/*
 * Drives Loader through real files in a scratch folder and checks paths, messages and file
 * contents. A load names the result files after the source, openReports() then creates them, and
 * what is written to them is read back from disk. Build tests put shell scripts in place of cpp
 * and lcc, so that each stage can be made to fail or to record its arguments. The last two tests
 * use the shipped tools and are skipped where these are absent.
 */
#include "core/loader.h"
#include "core/report_format.h"
#include "mipsasm/mips_assembler.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#ifndef CORVIDA_TOOLCHAIN_DIR
#define CORVIDA_TOOLCHAIN_DIR ""
#endif

namespace corvida {
namespace {

using testing::readFile;
using testing::writeFile;

// Before a load there is no source to name files after, so only the working directory is set. The
// first load attempt fills in the rest, even when it fails.
TEST(Loader, PathsFollowTheWorkingDirectoryAndTheSourceName) {
    testing::ScratchFolder dir;
    const std::string d = dir.path().string();
    Loader loader(d);
    EXPECT_EQ(loader.directory(), d);
    EXPECT_EQ(loader.errorPath(), "");
    EXPECT_EQ(loader.outPath(), "");
    EXPECT_EQ(loader.repPath(), "");
    EXPECT_EQ(loader.parPath(), "");
    EXPECT_EQ(loader.total.load(), 0u);
    EXPECT_EQ(loader.platform().icache.size, 16384u);
    EXPECT_EQ(loader.assembler().szDataSeg(), 0xFFFFFu);
    EXPECT_EQ(loader.assembler().szCodeSeg(), 0x7FFFu);

    // A failed load names the new source already; "%" passes through untouched.
    std::filesystem::create_directories(dir.path() / "src");
    const std::string source = dir / "src/100%s%n.s";
    writeFile(source, "this is no assembly\n");
    std::string message;
    EXPECT_FALSE(loader.loadAssembly(source, message));
    EXPECT_EQ(message, "Assembler failed on input!");
    // The source's folder is dropped and its extension kept: src/100%s%n.s gives 100%s%n.s.out.txt
    // directly under the working directory.
    EXPECT_EQ(loader.outPath(), d + "/100%s%n.s.out.txt");
    EXPECT_EQ(loader.repPath(), d + "/100%s%n.s.rep.txt");
    EXPECT_EQ(loader.parPath(), d + "/100%s%n.s.par.txt");
    // The error file has to hold the assembler's complaint already when loadAssembly() returns
    // false.
    EXPECT_FALSE(readFile(loader.errorPath()).empty());
    // The intermediate files live in a private folder, not in the working directory.
    const std::filesystem::path privateFolder =
        std::filesystem::path(loader.errorPath()).parent_path();
    EXPECT_EQ(loader.preprocessedPath(), (privateFolder / "cpp.o").string());
    EXPECT_EQ(loader.compiledPath(), (privateFolder / "lcc.o").string());
    EXPECT_NE(privateFolder, dir.path());
    EXPECT_FALSE(std::filesystem::exists(dir / "error.txt"));
}

// Two loaders share one working directory and one source here, so only the private folders keep
// their intermediate files apart.
TEST(Loader, PrivateFoldersAreSeparateAndRemovedWithTheLoader) {
    testing::ScratchFolder dir;
    writeFile(dir / "p.s", testing::kStubProgram);
    // Declared outside the block because it is checked after both loaders are destroyed.
    std::filesystem::path first;
    {
        Loader a(dir.path().string()), b(dir.path().string());
        std::string message;
        ASSERT_TRUE(a.loadAssembly(dir / "p.s", message));
        ASSERT_TRUE(b.loadAssembly(dir / "p.s", message));
        EXPECT_NE(a.errorPath(), b.errorPath());
        first = std::filesystem::path(a.errorPath()).parent_path();
        EXPECT_TRUE(std::filesystem::is_directory(first));
        // Loading again keeps the folder.
        ASSERT_TRUE(a.loadAssembly(dir / "p.s", message));
        // Paths handed out earlier stay valid across loads, as the folder belongs to the loader
        // and not to a single load.
        EXPECT_EQ(std::filesystem::path(a.errorPath()).parent_path(), first);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(Loader, LongPathsAreKeptWhole) {
    testing::ScratchFolder dir;
    std::string deep = dir.path().string();
    // Ten names of 28 characters and two of 29, slashes included, add 338 characters to the
    // scratch path. A fixed buffer of 256 characters would cut this off.
    for (int i = 0; i < 12; ++i)
        deep += "/a-rather-long-folder-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    Loader loader(deep);
    // The name has 202 characters and grows to 210 with ".rep.txt", which still fits the usual
    // limit of 255 for a single file name while the whole path is far longer.
    const std::string name = std::string(200, 'x') + ".s";
    writeFile(deep + "/" + name, testing::kStubProgram);
    std::string message;
    ASSERT_TRUE(loader.loadAssembly(deep + "/" + name, message));
    EXPECT_EQ(loader.repPath(), deep + "/" + name + ".rep.txt");
    loader.openReports();
    EXPECT_FALSE(loader.repFailed());
    // openReports() writes the header line itself, and it is readable at once, without a run or
    // endOfRun().
    EXPECT_EQ(readFile(loader.repPath()), std::string(repHeader()) + "\n");
}

// Loads choose the file names and openReports() opens them, so each job calls them in that order.
// Two sources are used to show that switching leaves the first one's results alone.
TEST(Loader, ReportsAreReopenedPerJobAndPerSource) {
    testing::ScratchFolder dir;
    Loader loader(dir.path().string());
    std::string message;
    writeFile(dir / "b.s", testing::kStubProgram);
    writeFile(dir / "a.s", testing::kStubProgram);
    ASSERT_TRUE(loader.loadAssembly(dir / "b.s", message));
    loader.openReports();
    loader.putOutputChar('x');
    loader.endOfRun();
    // Written after endOfRun(), so the row has to reach the disk without another call to it.
    loader.writeParetoRow(defaultConfiguration(), 1.0, 2.0);
    // Visible on disk once a run ends, while the files stay open.
    EXPECT_EQ(readFile(dir / "b.s.out.txt"), "x");
    // Two lines are the header and the one row.
    EXPECT_EQ(testing::readLines(dir / "b.s.par.txt").size(), 2u);

    // From here on the loader's names point to a.s. The checks below prove that the output goes
    // there and that b.s keeps its "x" and its row.
    ASSERT_TRUE(loader.loadAssembly(dir / "a.s", message));
    loader.openReports();
    loader.putOutputChar('y');
    loader.endOfRun();
    EXPECT_EQ(readFile(dir / "a.s.out.txt"), "y");
    EXPECT_EQ(readFile(dir / "a.s.par.txt"), std::string(parHeader()) + "\n");
    EXPECT_EQ(readFile(dir / "b.s.out.txt"), "x");
    EXPECT_EQ(testing::readLines(dir / "b.s.par.txt").size(), 2u);

    // A new job for the same source truncates its files.
    loader.openReports();
    EXPECT_EQ(readFile(dir / "a.s.out.txt"), "");
}

// Each result file has its own failure flag. One that cannot be opened must not stop the other two
// from being written.
TEST(Loader, UnwritableResultFileIsFlaggedAndItsWritesDropped) {
    testing::ScratchFolder dir;
    Loader loader(dir.path().string());
    std::string message;
    writeFile(dir / "p.s", testing::kStubProgram);
    ASSERT_TRUE(loader.loadAssembly(dir / "p.s", message));
    std::filesystem::create_directories(dir / "p.s.rep.txt"); // a folder where the file goes
    loader.openReports();
    EXPECT_FALSE(loader.outFailed());
    EXPECT_TRUE(loader.repFailed());
    EXPECT_FALSE(loader.parFailed());
    loader.writeReportRow(); // dropped, no crash
    loader.putOutputChar('z');
    loader.endOfRun();
    // The character written after the dropped row still arrives, so the failure stays limited to
    // the one file.
    EXPECT_EQ(readFile(dir / "p.s.out.txt"), "z");

    // With the obstacle gone the same loader recovers, because openReports() sets the flag anew on
    // each call.
    std::filesystem::remove(dir / "p.s.rep.txt");
    loader.openReports();
    EXPECT_FALSE(loader.repFailed());
}

// Writes a stand-in `cpp` and `lcc` into `folder`; each script is a shell body.
void standInToolchain(const std::string& folder, const std::string& cpp, const std::string& lcc) {
    // The body runs under /bin/sh and sees the loader's arguments as $1, $2 and so on, so the
    // tests can check or use them by position.
    writeFile(folder + "/cpp", "#!/bin/sh\n" + cpp + "\n", true);
    writeFile(folder + "/lcc", "#!/bin/sh\n" + lcc + "\n", true);
}

// Keeps sources, tools and working directory in separate folders, so a test can tell where a file
// was looked for or left behind.
class BuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "work");
        std::filesystem::create_directories(dir_.path() / "tools");
        std::filesystem::create_directories(dir_.path() / "src");
        writeFile(dir_ / "src/fir.c", "int main(void) { return 0; }\n");
        // Kept outside work/, since some tests require that folder to be empty after a build.
        writeFile(dir_ / "stub.s", testing::kStubProgram);
    }
    std::string work() const { return dir_ / "work"; }
    std::string tools() const { return dir_ / "tools"; }

    // GoogleTest creates a new fixture object for each test, so no test sees another's files.
    testing::ScratchFolder dir_;
};

TEST_F(BuildTest, EachFailingStageHasItsMessage) {
    // The stages run in the order cpp, lcc, assembler, and the first failure decides the message.
    // In the third case both tools succeed, but lcc writes garbage to its fourth argument, the
    // output file, so the assembler is the one to fail.
    struct Case {
        const char* cpp;
        // The expression ${2#-errout=} strips the prefix from the second argument:
        // "-errout=/a/error.txt" becomes "/a/error.txt", the file the diagnostic belongs in.
        const char* lcc;
        // ERRFILE stands for the error file's path, which is known only once the loader has chosen
        // its private folder.
        const char* message;
    } const cases[] = {
        {"exit 1", "exit 0", "C preprocessor failed on input! (cpp exited with status 1)"},
        {"exit 0", "echo 'x:1:1: error: bad' > \"${2#-errout=}\"; exit 1",
         "C compiler failed on input! (see ERRFILE)"},
        {"exit 0", "echo garbage > \"$4\"", "Assembler failed on input!"},
    };
    for (const Case& c : cases) {
        standInToolchain(tools(), c.cpp, c.lcc);
        Loader loader(work());
        loader.setToolchainDirectory(tools());
        std::string message;
        // A cpp script that just exits with 0 writes no output file, yet the build goes on to lcc:
        // the exit status decides whether the stage passed.
        EXPECT_FALSE(loader.build(dir_ / "src/fir.c", message)) << c.message;
        EXPECT_EQ(message,
                  std::regex_replace(c.message, std::regex("ERRFILE"), loader.errorPath()));
        EXPECT_EQ(loader.outPath(), work() + "/fir.c.out.txt");
        // The assembler rewrites the error file with its own message.
        if (std::string_view(c.message).starts_with("Assembler")) {
            EXPECT_NE(readFile(loader.errorPath()).find_first_not_of(" \n"), std::string::npos);
        }
    }
}

TEST_F(BuildTest, EachBuildStartsWithAFreshErrorFile) {
    // The compiler fails with a diagnostic; then the preprocessor fails, saying why on stderr.
    standInToolchain(tools(), "exit 0", "echo 'x:1:1: error: old' > \"${2#-errout=}\"; exit 1");
    // One loader serves both builds, as a new one would get a new folder and could not show stale
    // text.
    Loader loader(work());
    loader.setToolchainDirectory(tools());
    std::string message;
    EXPECT_FALSE(loader.build(dir_ / "src/fir.c", message));
    EXPECT_EQ(message, "C compiler failed on input! (see " + loader.errorPath() + ")");
    EXPECT_EQ(readFile(loader.errorPath()), "x:1:1: error: old\n");
    // This cpp gets no error file argument and writes to stderr, so the loader has to send that
    // stream to the error file.
    standInToolchain(tools(), "echo 'fir.c:1: nosuch.h: missing' >&2; exit 1", "exit 1");
    EXPECT_FALSE(loader.build(dir_ / "src/fir.c", message));
    EXPECT_EQ(message, "C preprocessor failed on input! (cpp exited with status 1)");
    // Full equality, not a search: any remainder of the first build's diagnostic would fail here.
    EXPECT_EQ(readFile(loader.errorPath()), "fir.c:1: nosuch.h: missing\n");
    EXPECT_FALSE(std::filesystem::exists(loader.compiledPath()));
    // Result files are named by the build but not created until openReports(), so even the working
    // directory stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(work()));
}

TEST_F(BuildTest, ArgumentsWorkingDirectoryAndSuccess) {
    // cpp records its arguments and folder; lcc records its own and hands over a real program.
    standInToolchain(tools(),
                     "printf '%s\\n' \"$0\" \"$@\" \"$(pwd)\" > '" + (dir_ / "cpp.args") +
                         "'; cat \"$1\" > \"$2\"",
                     "printf '%s\\n' \"$@\" > '" + (dir_ / "lcc.args") + "'; cp '" +
                         (dir_ / "stub.s") + "' \"$4\"");
    Loader loader(work());
    loader.setToolchainDirectory(tools());
    std::string message;
    ASSERT_TRUE(loader.build(dir_ / "src/fir.c", message)) << message;
    // cpp is given the bare name fir.c and runs in the source's own folder, which is the last line
    // recorded by pwd.
    EXPECT_EQ(readFile(dir_ / "cpp.args"),
              tools() + "/cpp\nfir.c\n" + loader.preprocessedPath() + "\n" + (dir_ / "src") + "\n");
    // Without extra flags the compiled file is the fourth argument, which is why the script above
    // copies to "$4".
    EXPECT_EQ(readFile(dir_ / "lcc.args"), "-target=mips-ultrix\n-errout=" + loader.errorPath() +
                                               "\n" + loader.preprocessedPath() + "\n" +
                                               loader.compiledPath() + "\n");
    // The cpp script copies its input unchanged, so equal contents show that it read the source
    // and wrote where the loader expects.
    EXPECT_EQ(readFile(loader.preprocessedPath()), readFile(dir_ / "src/fir.c"));
    EXPECT_EQ(loader.assembler().nextCode(), 7u);
    EXPECT_EQ(readFile(loader.errorPath()), "");
    EXPECT_TRUE(std::filesystem::is_empty(work()));
}

// An extra flag moves the output from fourth to fifth place, so this lcc script loops over its
// arguments and keeps the last one as the target.
TEST_F(BuildTest, CompilerFlagsGoToLccBeforeItsFiles) {
    standInToolchain(tools(), "cat \"$1\" > \"$2\"",
                     "printf '%s\\n' \"$@\" > '" + (dir_ / "lcc.args") +
                         "'; for a; do out=$a; done; cp '" + (dir_ / "stub.s") + "' \"$out\"");
    Loader loader(work());
    loader.setToolchainDirectory(tools());
    loader.setCompilerFlags({"-O0"});
    std::string message;
    ASSERT_TRUE(loader.build(dir_ / "src/fir.c", message)) << message;
    EXPECT_EQ(readFile(dir_ / "lcc.args"),
              "-target=mips-ultrix\n-O0\n-errout=" + loader.errorPath() + "\n" +
                  loader.preprocessedPath() + "\n" + loader.compiledPath() + "\n");
}

// No toolchain directory is set in this test, which leaves the search to the loader. A marker file
// outside work/ shows whether the local cpp was started.
TEST_F(BuildTest, ToolchainInTheWorkingDirectoryIsPreferred) {
    standInToolchain(work(), "touch '" + (dir_ / "local-cpp-ran") + "'; exit 1", "exit 1");
    Loader loader(work());
    std::string message;
    EXPECT_FALSE(loader.build(dir_ / "src/fir.c", message));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "local-cpp-ran"));

    // Half a toolchain does not count: the one beside the executable is used instead.
    std::filesystem::remove(work() + "/lcc");
    // The marker from the first build must go, or its absence after the second one could not be
    // tested.
    std::filesystem::remove(dir_ / "local-cpp-ran");
    EXPECT_FALSE(loader.build(dir_ / "src/fir.c", message));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "local-cpp-ran"));
    // This test program has no toolchain beside it: the error file says where it looked.
    EXPECT_EQ(message, "C preprocessor failed on input!");
    EXPECT_NE(readFile(loader.errorPath()).find("no C toolchain (cpp and lcc) found in: " + work()),
              std::string::npos)
        << readFile(loader.errorPath());
}

TEST_F(BuildTest, ShippedToolchainBuildsAndRunsACProgram) {
    const std::string shipped = CORVIDA_TOOLCHAIN_DIR;
    if (shipped.empty() || !std::filesystem::exists(shipped + "/cpp") ||
        !std::filesystem::exists(shipped + "/lcc"))
        GTEST_SKIP() << "the C toolchain is not built";
    writeFile(dir_ / "src/hello.c", "#include <stdio.h>\n"
                                    "int main(void) { putchar('o'); putchar('k'); return 3; }\n");
    Loader loader(work());
    loader.setToolchainDirectory(shipped);
    std::string message;
    ASSERT_TRUE(loader.build(dir_ / "src/hello.c", message)) << message << "\n"
                                                             << readFile(loader.errorPath());
    // The files must be open before the run, or the program's characters would have nowhere to go.
    loader.openReports();
    ASSERT_TRUE(configurePlatform(loader.platform(), defaultConfiguration()));
    ASSERT_EQ(loader.platform().run(), RunOutcome::Finished);
    // The test does not call endOfRun(), so the run has to make its output visible by itself.
    EXPECT_EQ(readFile(loader.outPath()), "ok");
    // Register 2 holds a function's return value in the MIPS calling convention, here the 3
    // returned by main.
    EXPECT_EQ(loader.platform().reg(2), 3u);
}

// Mistakes users make in C, through the shipped toolchain: each stops the load at the stage that
// finds it, with that stage's message, and leaves the diagnostic in the error file.
TEST_F(BuildTest, ShippedToolchainReportsSourceMistakes) {
    const std::string shipped = CORVIDA_TOOLCHAIN_DIR;
    if (shipped.empty() || !std::filesystem::exists(shipped + "/cpp") ||
        !std::filesystem::exists(shipped + "/lcc"))
        GTEST_SKIP() << "the C toolchain is not built";
    struct Case {
        const char* name;
        const char* source;
        const char* message;
        const char* errorText;
    } const cases[] = {
        {"syntax", "#include <corvida.h>\nint main(void) { return 0 }\n",
         "C compiler failed on input! (see ERRFILE)", "bad.c:2:27: error: expected ';'"},
        {"undeclared", "#include <corvida.h>\nint main(void) { return y; }\n",
         "C compiler failed on input! (see ERRFILE)",
         "bad.c:2:25: error: use of undeclared identifier 'y'"},
        {"type",
         "#include <corvida.h>\nstruct s { int a; };\nint main(void) { struct s v; return v * 2; "
         "}\n",
         "C compiler failed on input! (see ERRFILE)", "bad.c:3:"},
        {"no main", "#include <corvida.h>\nint f(void) { return 1; }\n",
         "C compiler failed on input! (see ERRFILE)", "no 'main' function"},
        {"undefined", "int f(void);\nint main(void) { return f(); }\n",
         "C compiler failed on input! (see ERRFILE)",
         "bad.c:1:5: error: undefined reference to 'f'"},
        {"missing header", "#include <nosuch.h>\nint main(void) { return 0; }\n",
         "C preprocessor failed on input!", "nosuch.h"},
    };
    for (const Case& c : cases) {
        writeFile(dir_ / "src/bad.c", c.source);
        Loader loader(work());
        loader.setToolchainDirectory(shipped);
        std::string message;
        EXPECT_FALSE(loader.build(dir_ / "src/bad.c", message)) << c.name;
        // The preprocessor's failure carries its reason after the stage's message.
        const std::string expected =
            std::regex_replace(c.message, std::regex("ERRFILE"), loader.errorPath());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that allows further text after the message.
        EXPECT_EQ(message.rfind(expected, 0), 0u) << c.name << ": " << message;
        const std::string errors = readFile(loader.errorPath());
        EXPECT_NE(errors.find(c.errorText), std::string::npos) << c.name << ": " << errors;
    }
}

} // namespace
} // namespace corvida

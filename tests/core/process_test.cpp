/*
 * Runs small shell scripts from a scratch folder through runProgram and checks its verdict, the
 * arguments and the working directory the child sees. The scripts answer by redirecting into files
 * of that folder, which the tests read as soon as runProgram returns, so the child must have
 * finished by then. The last test tries the executable checks on fixed system paths.
 */
#include "core/process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvida {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
  protected:
    std::string script(const std::string& name, const std::string& body, bool executable = true) {
        return folder_.write(name, "#!/bin/sh\n" + body + "\n", executable).string();
    }
    std::string read(const std::string& name) { return testing::readFile(dir_ / name); }

    testing::ScratchFolder folder_;
    // Must stay below folder_: members are initialised in declaration order.
    const fs::path& dir_ = folder_.path();
};

TEST_F(ProcessTest, ExitStatusDecidesSuccess) {
    EXPECT_TRUE(runProgram(script("ok", "exit 0"), {"ok"}));
    EXPECT_FALSE(runProgram(script("fail", "exit 1"), {"fail"}));
    // $$ is the script's own shell, which dies by a signal and leaves no exit status.
    EXPECT_FALSE(runProgram(script("killed", "kill -9 $$"), {"killed"}));
    EXPECT_FALSE(runProgram((dir_ / "missing").string(), {"missing"}));
    EXPECT_FALSE(runProgram(script("plain", "exit 0", false), {"plain"}));
}

TEST_F(ProcessTest, ArgumentsArriveVerbatimWithoutAShell) {
    const std::string out = (dir_ / "args.txt").string();
    const std::string prog =
        script("echoargs", "for a in \"$0\" \"$@\"; do echo \"[$a]\"; done > '" + out + "'");
    ASSERT_TRUE(runProgram(prog, {"first", "100%s%n.c", "two words", "$HOME", "-errout=x"}));
    // For a "#!" script the kernel passes the script's path as $0, so "first", given as argv[0],
    // does not appear.
    EXPECT_EQ(read("args.txt"), "[" + prog + "]\n[100%s%n.c]\n[two words]\n[$HOME]\n[-errout=x]\n");
}

TEST_F(ProcessTest, RunsInTheGivenWorkingDirectory) {
    fs::create_directories(dir_ / "sub");
    const std::string out = (dir_ / "pwd.txt").string();
    ASSERT_TRUE(
        runProgram(script("where", "pwd > '" + out + "'"), {"where"}, (dir_ / "sub").string()));
    EXPECT_EQ(read("pwd.txt"), (dir_ / "sub").string() + "\n");
    // The script alone would succeed; the missing directory must fail the run.
    EXPECT_FALSE(runProgram(script("where2", "exit 0"), {"where2"}, (dir_ / "nope").string()));
}

TEST(Process, ExecutableChecks) {
    EXPECT_TRUE(isExecutableFile("/bin/sh"));
    EXPECT_FALSE(isExecutableFile("/"));
    EXPECT_FALSE(isExecutableFile("/etc/passwd"));
    EXPECT_FALSE(executableDirectory().empty());
    EXPECT_TRUE(fs::exists(fs::path(executableDirectory()) / "core_tests"));
}

} // namespace
} // namespace corvida

// The preprocessor wrapper run as a separate program, on real files.

#include "cpp_command.h"
#include "runtime_dir.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace corvida {
namespace {

namespace fs = std::filesystem;

// Googletest builds a new fixture for each test, so no test sees files left by another.
class CppWrapperTest : public ::testing::Test {
  protected:
    fs::path write(const std::string& name, const std::string& text) {
        return folder.write(name, text);
    }
    static std::string read(const fs::path& path) { return testing::readFile(path); }

    // Supplies argv[0] itself, so callers pass only what follows the program name; the tests
    // compare the result as an exit status.
    static int runCpp(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"cpp"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(CORVIDA_CPP_EXECUTABLE, argv);
    }

    // Members are initialised in declaration order, so folder must stay above dir, which refers to
    // the path held inside it.
    testing::ScratchFolder folder;
    const fs::path& dir = folder.path();
};

TEST_F(CppWrapperTest, DefinesTheTargetAndNothingOfTheHost) {
    // Each bare word survives preprocessing only if its condition holds: target needs all three
    // macros, while a single host macro is enough to let host through. The searches below are
    // case-sensitive, so Target and Host in the folder's name, taken from this test's name, do not
    // match if a line marker shows the path.
    const fs::path src = write("m.c", "#if defined(__mips__) && defined(__MIPSEL__) && "
                                      "defined(__CORVIDA__)\ntarget\n#endif\n"
                                      "#if defined(__x86_64__) || defined(__linux__) || "
                                      "defined(__unix__) || defined(__GNUC__)\nhost\n#endif\n");
    ASSERT_EQ(runCpp({src.string(), (dir / "m.i").string()}), 0);
    const std::string out = read(dir / "m.i");
    EXPECT_NE(out.find("target"), std::string::npos) << out;
    EXPECT_EQ(out.find("host"), std::string::npos) << out;
}

// The runtime's headers are system headers: the compiler reads their definitions as the
// library's.
TEST_F(CppWrapperTest, EveryStandardHeaderComesFromTheRuntimeAsASystemHeader) {
    // Every pass overwrites the same h.c and h.i, so the trace is what tells which header failed.
    for (const char* header :
         {"corvida.h", "Corvida.h", "stdio.h", "stdlib.h", "string.h", "ctype.h", "stdint.h",
          "stddef.h", "stdbool.h", "stdarg.h", "limits.h", "assert.h"}) {
        SCOPED_TRACE(header);
        const fs::path src = write("h.c", std::string("#include <") + header + ">\n");
        ASSERT_EQ(runCpp({src.string(), (dir / "h.i").string()}), 0);
        const std::string out = read(dir / "h.i");
        const size_t marker = out.find(CORVIDA_RUNTIME_HEADERS);
        // Has to be fatal: substr throws when given npos as its start.
        ASSERT_NE(marker, std::string::npos) << "line markers should name the runtime's own header";
        const std::string line = out.substr(marker, out.find('\n', marker) - marker);
        // A GNU line marker looks like # 1 "dir/stdio.h" 1 3, where flag 1 means a file is being
        // entered and 3 that it is a system header. The leading quote in the pattern ties the
        // flags to the end of the file name.
        EXPECT_NE(line.find("\" 1 3"), std::string::npos) << line;
    }
}

TEST_F(CppWrapperTest, HostHeadersAreNotOnTheSearchPath) {
    const fs::path src = write("s.c", "#include <sys/types.h>\n");
    // A zero status here would mean that the header was found somewhere outside the runtime's own
    // set.
    EXPECT_NE(runCpp({src.string(), (dir / "s.i").string()}), 0);
}

TEST_F(CppWrapperTest, FailuresOfTheRunPassThroughAsItsStatus) {
    const fs::path bad = write("e.c", "#error stop here\n");
    EXPECT_EQ(runCpp({bad.string(), (dir / "e.i").string()}), 1);
    EXPECT_NE(runCpp({(dir / "missing.c").string(), (dir / "x.i").string()}), 0);
    // The output may be absent or empty, but must not hold text. The exists check comes first
    // because file_size throws for a missing file.
    EXPECT_FALSE(fs::exists(dir / "x.i") && fs::file_size(dir / "x.i") > 0);
    EXPECT_EQ(runCpp({bad.string()}), 2) << "SOURCE and OUTPUT are both required";
    // One argument too many gets the same status 2 as one too few, which keeps wrong usage apart
    // from the 1 of a failed preprocessing run.
    EXPECT_EQ(runCpp({bad.string(), "a", "b"}), 2);
}

TEST_F(CppWrapperTest, SourceNamesAreTakenLiterally) {
    // Percent signs, spaces and a leading dash are parts of a file name, never a format or an
    // option; the line markers carry the name so that diagnostics name the user's file.
    for (const char* name : {"100% sure %s.c", "-rf.c", "my prog.c"}) {
        SCOPED_TRACE(name);
        write(name, "int value = 7;\n");
        const fs::path previous = fs::current_path();
        // The name has to be passed bare, since a full path would begin with a slash and hide the
        // leading dash of -rf.c. That works only with the scratch folder as the working directory.
        fs::current_path(dir);
        const int status = runCpp({name, "out.i"});
        // Restored before the assertion, which returns from the test on failure and would
        // otherwise leave later tests in a folder that has been removed.
        fs::current_path(previous);
        ASSERT_EQ(status, 0);
        const std::string out = read(dir / "out.i");
        EXPECT_NE(out.find("int value = 7;"), std::string::npos);
        EXPECT_NE(out.find(name), std::string::npos) << out;
    }
}

TEST(RuntimeDirTest, FallsBackToATreeBesideTheExecutable) {
    const testing::ScratchFolder folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "bin");
    fs::create_directories(root / "runtime" / "include");
    std::ofstream(root / "runtime" / "include" / "corvida.h") << "\n";
    const std::string exe = (root / "bin" / "cpp").string();

    // A configured directory that exists wins, even with a usable tree beside the executable.
    EXPECT_EQ(findRuntimeIncludeDir(CORVIDA_RUNTIME_HEADERS, exe), CORVIDA_RUNTIME_HEADERS);
    // The gone directory is never created, so the lookup goes from bin up to root and down into
    // runtime/include. Comparing as fs::path ignores differences such as doubled separators.
    EXPECT_EQ(fs::path(findRuntimeIncludeDir((root / "gone").string(), exe)),
              (root / "runtime" / "include").lexically_normal());
    EXPECT_EQ(findRuntimeIncludeDir((root / "gone").string(), "/nonexistent/bin/cpp"), "");
}

// The reverse of the order above: here the configured directory exists too, yet the headers under
// the prefix are chosen.
TEST(RuntimeDirTest, AnInstalledPrefixUsesItsOwnHeaders) {
    const testing::ScratchFolder folder;
    const fs::path& prefix = folder.path();
    fs::create_directories(prefix / "libexec" / "corvida");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "corvida" / "include");
    std::ofstream(prefix / "share" / "corvida" / "include" / "corvida.h") << "\n";
    const fs::path installed = (prefix / "share" / "corvida" / "include").lexically_normal();
    // Even while the source tree the program was built from is still there.
    EXPECT_EQ(fs::path(findRuntimeIncludeDir(CORVIDA_RUNTIME_HEADERS,
                                             (prefix / "libexec" / "corvida" / "cpp").string())),
              installed);
    // The executable may sit one level below the prefix, in bin, or two, in libexec/corvida; both
    // must lead to the same share/corvida/include.
    EXPECT_EQ(fs::path(findRuntimeIncludeDir("", (prefix / "bin" / "cpp").string())), installed);
}

} // namespace
} // namespace corvida

// The `corvida` executable against careless and hostile input, faults and load: real processes in
// a scratch working directory, real links, FIFOs, devices, locks and signals.
#include "core/report_format.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace corvida {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::readFile;
using testing::readLines;
using testing::writeFile;

struct Result {
    int status = -1; // exit status, or 128 + signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Reads a 64-bit counter of its own.
constexpr const char* kOutsideAccessProgram = ".text\n"
                                              "__initialize__:\n"
                                              "j $31\n"
                                              "main:\n"
                                              "la $8,0x200000\n"
                                              "lw $9,0($8)\n"
                                              "sw $9,4($8)\n"
                                              "la $8,-1\n"
                                              "la $9,104\n"
                                              "sb $9,0($8)\n"
                                              "j $31\n";

// Prints "abc" without a newline, then never returns.
constexpr const char* kPrintThenLoopProgram = ".text\n"
                                              "__initialize__:\n"
                                              "j $31\n"
                                              "main:\n"
                                              "la $8,-1\n"
                                              "la $9,97\n"
                                              "sb $9,0($8)\n"
                                              "la $9,98\n"
                                              "sb $9,0($8)\n"
                                              "la $9,99\n"
                                              "sb $9,0($8)\n"
                                              "L.1:\n"
                                              "b L.1\n";

struct Options {
    std::vector<std::string> env; // replaces the environment when not empty
    std::string stdoutPath;       // default: stdout.txt in the scratch folder
    std::string stderrPath;       // default: stderr.txt in the scratch folder
    std::string program = CORVIDA_CLI_PATH;
};

class Hardening : public ::testing::Test {
  protected:
    pid_t start(const std::vector<std::string>& args, const Options& o = {}) {
        std::vector<std::string> argv = {fs::path(o.program).filename().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        std::vector<std::string> env = o.env;
        std::vector<char*> rawEnv;
        for (std::string& e : env)
            rawEnv.push_back(e.data());
        rawEnv.push_back(nullptr);
        const std::string out = o.stdoutPath.empty() ? dir_ / "stdout.txt" : o.stdoutPath;
        const std::string err = o.stderrPath.empty() ? dir_ / "stderr.txt" : o.stderrPath;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, o.program.c_str(), &actions, nullptr, raw.data(),
                              env.empty() ? environ : rawEnv.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Waits at most `limit`; a process still running then is killed and reported as timed out.
    Result finish(pid_t pid, std::chrono::milliseconds limit = 60s) {
        Result r;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                r.timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
        r.out = readFile(dir_ / "stdout.txt");
        r.err = readFile(dir_ / "stderr.txt");
        return r;
    }
    Result corvida(const std::vector<std::string>& args, const Options& o = {},
                   std::chrono::milliseconds limit = 60s) {
        return finish(start(args, o), limit);
    }
    // Waits until `path` exists and is not empty.
    bool waitForContent(const std::string& path, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            if (fs::file_size(path, ec) > 0 && !ec) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    static fs::path binDir() { return fs::path(CORVIDA_CLI_PATH).parent_path(); }
    static bool toolchainBuilt() {
        return fs::exists(binDir() / "cpp") && fs::exists(binDir() / "lcc");
    }
    void helloC(const std::string& name = "hello.c") {
        writeFile(dir_ / name,
                  "#include <stdio.h>\nint main(void) { puts(\"hello\"); return 3; }\n");
    }

    testing::ScratchFolder dir_;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Planted links at the result paths are refused, never followed; the intermediate files live in
// a private folder, so links at their old names in the working folder are never touched.
TEST_F(Hardening, LinksPlantedAtPathsTheJobWritesAreRefused) {
    const bool c = toolchainBuilt();
    struct Case {
        const char* planted;
        const char* source;
        bool refused;
    } const cases[] = {
        {"prog.s.out.txt", "prog.s", true}, {"prog.s.rep.txt", "prog.s", true},
        {"prog.s.par.txt", "prog.s", true}, {"prog.s.rep.csv", "prog.s", true},
        {"error.txt", "prog.s", false},     {"cpp.o", "hello.c", false},
        {"lcc.o", "hello.c", false},        {"error.txt", "hello.c", false},
    };
    writeFile(dir_ / "prog.s", testing::kHelloProgram);
    helloC();
    for (const Case& k : cases) {
        if (!c && std::string(k.source) == "hello.c") continue;
        SCOPED_TRACE(std::string(k.planted) + " " + k.source);
        writeFile(dir_ / "victim.txt", "precious\n");
        fs::remove(dir_ / k.planted);
        fs::create_symlink(dir_ / "victim.txt", dir_ / k.planted);
        const Result r = corvida({"explore", "--csv", k.source});
        if (k.refused) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(contains(r.err, dir_ / k.planted)) << r.err;
            EXPECT_TRUE(contains(r.err, "symbolic link")) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(readFile(dir_ / "victim.txt"), "precious\n");
        fs::remove(dir_ / k.planted);
    }
    // A hard link to another file would overwrite it as well.
    writeFile(dir_ / "victim.txt", "precious\n");
    fs::remove(dir_ / "prog.s.rep.txt");
    fs::create_hard_link(dir_ / "victim.txt", dir_ / "prog.s.rep.txt");
    const Result r = corvida({"simulate", "prog.s"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "hard links")) << r.err;
    EXPECT_EQ(readFile(dir_ / "victim.txt"), "precious\n");
}

// A second job on the same source is refused while the first holds its result files.
TEST_F(Hardening, SecondJobOnTheSameSourceIsRefused) {
    writeFile(dir_ / "prog.s", testing::kEndlessProgram);
    writeFile(dir_ / "other.s", testing::kStubProgram);
    Options first;
    first.stdoutPath = dir_ / "first.out";
    first.stderrPath = dir_ / "first.err";
    const pid_t pid = start({"simulate", "prog.s"}, first);
    ASSERT_TRUE(waitForContent(dir_ / "prog.s.rep.txt"));
    for (const char* command : {"simulate", "explore"}) {
        const Result second = corvida({command, "prog.s", "--set", "SupplyVoltage=2.8"});
        EXPECT_EQ(second.status, 1) << second.err;
        EXPECT_TRUE(contains(second.err, "another job")) << second.err;
        EXPECT_TRUE(contains(second.err, "--output-dir")) << second.err;
    }
    // Another source in the same folder is not held up, nor the same one in another folder.
    const Result other = corvida({"simulate", "other.s"});
    EXPECT_EQ(other.status, 0) << other.err;
    const Result elsewhere = corvida({"simulate", "prog.s", "--output-dir", "elsewhere"}, {}, 2s);
    EXPECT_TRUE(elsewhere.timedOut); // the endless program runs there too, unrefused
    EXPECT_TRUE(waitForContent(dir_ / "elsewhere/prog.s.rep.txt", 1s));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(readLines(dir_ / "prog.s.rep.txt").at(0), repHeader());
}

// Anything but a regular file of a sane size is refused at once, naming the path and the reason.
TEST_F(Hardening, SourcesThatAreNotRegularFilesAreRefused) {
    fs::create_directories(dir_.path() / "folder");
    fs::create_directories(dir_.path() / "x.c");
    fs::create_directories(dir_.path() / "d.s");
    ASSERT_EQ(mkfifo((dir_ / "fifo.c").c_str(), 0644), 0);
    { std::ofstream big(dir_ / "big.c"); }
    fs::resize_file(dir_ / "big.c", (uint64_t{64} << 20) + 1);
    struct Case {
        std::string source;
        const char* reason;
    } const cases[] = {
        {"", "name is empty"},
        {"folder/", "a folder"},
        {"x.c", "a folder"},
        {"d.s", "a folder"},
        {"fifo.c", "a FIFO"},
        {"/dev/zero", "character device"},
        {"big.c", "more than the 64 MiB"},
        {"missing.c", "No such file"},
        {std::string(5000, 'a') + ".c", "File name too long"},
    };
    for (const char* command : {"run", "simulate"})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(command) + " '" + k.source.substr(0, 40) + "'");
            const Result r = corvida({command, k.source}, {}, 20s);
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(contains(r.err, k.reason)) << r.err;
            if (!k.source.empty()) {
                EXPECT_TRUE(contains(r.err, k.source.substr(0, 100))) << r.err;
            }
        }
    // Nothing was written for the refused sources, hidden files included.
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path()))
        EXPECT_FALSE(contains(e.path().filename().string(), ".out.txt")) << e.path();
}

// Generated sources of a few hundred KiB to a few MiB, each of a shape the compiler once refused
// for the memory it took (a long constant expression, many small functions, a large table), are
// compiled and run within the compiler's memory budget.
TEST_F(Hardening, LargeGeneratedSourcesCompile) {
    if (!toolchainBuilt()) GTEST_SKIP() << "the C toolchain is not built";
    const std::string head = "#include <stdio.h>\n";
    std::string sum = "0";
    for (int i = 0; i < 1000000; ++i)
        sum += "+1";
    auto manyFunctions = [](size_t bytes) {
        std::string functions;
        for (int i = 0; functions.size() < bytes; ++i)
            functions += "int f" + std::to_string(i) + "(int a, int b) { int c = a * " +
                         std::to_string(i % 97) + " + b; if (c > 7) c -= b; return c; }\n";
        return functions;
    };
    const std::string functions = manyFunctions(size_t{3} << 20);
    // past what the memory budget allowed while every function's tree waited for the file's end
    const std::string moreFunctions = manyFunctions(size_t{10} << 20);
    std::string table = "unsigned char t[] = {"; // its bytes stay within the data segment
    for (int i = 0; i < 325000; ++i)
        table += std::to_string(i % 10) + ",";
    struct Case {
        const char* name;
        std::string source;
        const char* output;
    } const cases[] = {
        {"sum.c", head + "int main(void) { printf(\"%d\", " + sum + "); return 0; }\n", "1000000"},
        {"functions.c",
         head + functions + "int main(void) { printf(\"%d\", f50(2, 3)); return 0; }\n", "100"},
        {"more_functions.c",
         head + moreFunctions + "int main(void) { printf(\"%d\", f96(2, 3)); return 0; }\n", "192"},
        {"table.c",
         head + table +
             "7};\nint main(void) { printf(\"%d %d\", t[300001], t[325000]); return 0; }\n",
         "1 7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeFile(dir_ / k.name, k.source);
        const Result r = corvida({"run", k.name}, {}, 300s);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, k.output);
    }
}

// ".S" is an assembly file as ".s" is, not C.
TEST_F(Hardening, UpperCaseDotSIsAssembled) {
    writeFile(dir_ / "prog.S", testing::kHelloProgram);
    const Result r = corvida({"run", "prog.S"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hi");
}

// Neither PATH, the source's folder nor the variables that redirect GNU cpp decide which parts
// of the preprocessor run.
TEST_F(Hardening, PreprocessorIgnoresPlantedPartsAndRedirectingVariables) {
    if (!toolchainBuilt()) GTEST_SKIP() << "the C toolchain is not built";
    const std::string marker = dir_ / "planted-ran";
    const std::string plant = "#!/bin/sh\ntouch " + marker + "\nexit 1\n";
    // A cpp and its compiler proper beside the source, found through "." on PATH (a lone cpp
    // without lcc is not a dropped-in toolchain).
    for (const char* name : {"cpp", "cc1"})
        writeFile(dir_ / name, plant, true);
    // The compiler proper where GCC_EXEC_PREFIX and COMPILER_PATH would send GNU cpp.
    fs::create_directories(dir_.path() / "evil/include");
    writeFile(dir_ / "evil/cc1", plant, true);
    for (const char* root : {"/usr/lib/gcc", "/usr/libexec/gcc"}) {
        std::error_code ec;
        for (const fs::directory_entry& machine : fs::directory_iterator(root, ec))
            for (const fs::directory_entry& version : fs::directory_iterator(machine.path(), ec)) {
                const fs::path mirror =
                    dir_.path() / "evil" / machine.path().filename() / version.path().filename();
                fs::create_directories(mirror);
                writeFile(mirror / "cc1", plant, true);
            }
    }
    writeFile(dir_ / "evil/include/stdio.h", "#error planted header\n");
    helloC();
    Options o;
    o.env = {"PATH=.:/usr/bin:/bin",
             "GCC_EXEC_PREFIX=" + (dir_ / "evil/"),
             "COMPILER_PATH=" + (dir_ / "evil"),
             "LIBRARY_PATH=" + (dir_ / "evil"),
             "CPATH=" + (dir_ / "evil/include"),
             "C_INCLUDE_PATH=" + (dir_ / "evil/include")};
    const Result r = corvida({"run", "hello.c"}, o);
    EXPECT_EQ(r.status, 0) << r.err << readFile(dir_ / "error.txt");
    EXPECT_EQ(r.out, "hello\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(contains(r.err, "working folder")) << r.err;
}

// The cpp and lcc pair in the working folder is still used, and said so.
TEST_F(Hardening, WorkingFolderToolchainIsAnnounced) {
    writeFile(dir_ / "cpp", "#!/bin/sh\ncp \"$1\" \"$2\"\n", true);
    writeFile(dir_ / "lcc",
              "#!/bin/sh\nprintf '.text\\n__initialize__:\\nj $31\\nmain:\\nj $31\\n' > \"$4\"\n",
              true);
    helloC();
    const Result r = corvida({"run", "hello.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "using the cpp and lcc found in the working folder")) << r.err;
}

// Lost output is a failure: standard output, standard error and the result files.
TEST_F(Hardening, OutputThatCannotBeWrittenFailsTheJob) {
    writeFile(dir_ / "prog.s", testing::kHelloProgram);
    struct Case {
        std::vector<std::string> args;
        bool stdoutFull;
        const char* mention; // on standard error, when it is writable
    } const cases[] = {
        {{"run", "prog.s"}, true, "standard output: No space left on device"},
        {{"simulate", "prog.s"}, true, "standard output: No space left on device"},
        {{"explore", "prog.s"}, true, "standard output: No space left on device"},
        {{"run", "prog.s"}, false, nullptr},
        {{"simulate", "prog.s"}, false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args[0] + (k.stdoutFull ? " > /dev/full" : " 2> /dev/full"));
        Options o;
        (k.stdoutFull ? o.stdoutPath : o.stderrPath) = "/dev/full";
        const Result r = corvida(k.args, o);
        EXPECT_EQ(r.status, 1) << r.err;
        if (k.mention) {
            EXPECT_TRUE(contains(r.err, k.mention)) << r.err;
        }
    }
    // A result file that fills up (a file size limit stands in for a full disk).
    const std::string script = "trap '' XFSZ; ulimit -f 4; exec '" CORVIDA_CLI_PATH
                               "' simulate prog.s --set SupplyVoltage=all";
    Options sh;
    sh.program = "/bin/sh";
    const Result r = corvida({"-c", script}, sh);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, "cannot write " + (dir_ / "prog.s.rep.txt") + ": File too large"))
        << r.err;
}

// Loads and stores outside the data segment are counted and warned about; the port is not.
TEST_F(Hardening, AccessesOutsideTheDataSegmentAreWarned) {
    writeFile(dir_ / "stray.s", kOutsideAccessProgram);
    writeFile(dir_ / "prog.s", testing::kHelloProgram);
    for (const char* command : {"run", "simulate", "explore"}) {
        SCOPED_TRACE(command);
        const Result r = corvida({command, "stray.s"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.err, "outside its data segment 2 times (first at 0x00200000)"))
            << r.err;
        const Result clean = corvida({command, "prog.s"});
        EXPECT_EQ(clean.status, 0) << clean.err;
        EXPECT_FALSE(contains(clean.err, "outside its data segment")) << clean.err;
    }
}

// The command line's job runs at the caller's priority.
TEST_F(Hardening, BatchJobKeepsTheCallersPriority) {
    writeFile(dir_ / "prog.s", testing::kEndlessProgram);
    const pid_t pid = start({"simulate", "prog.s"});
    ASSERT_TRUE(waitForContent(dir_ / "prog.s.rep.txt"));
    std::this_thread::sleep_for(50ms);
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    int threads = 0;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        // Field 19 of stat is the nice value; the command name (field 2) holds no spaces here.
        std::ifstream stat(task.path() / "stat");
        std::string field;
        for (int i = 1; i <= 19 && stat >> field; ++i) {
        }
        EXPECT_EQ(std::stoi(field), ownNice) << task.path();
        ++threads;
    }
    EXPECT_GE(threads, 2); // the job runs on a thread of its own
    kill(pid, SIGINT);
    finish(pid);
}

// Output written without a newline becomes visible while the run goes on.
TEST_F(Hardening, ProgramOutputIsVisibleDuringTheRun) {
    writeFile(dir_ / "prog.s", kPrintThenLoopProgram);
    for (const char* command : {"run", "simulate"}) {
        SCOPED_TRACE(command);
        const pid_t pid = start({command, "prog.s"});
        const std::string visible =
            std::string(command) == "run" ? dir_ / "stdout.txt" : dir_ / "prog.s.out.txt";
        EXPECT_TRUE(waitForContent(visible, 5s));
        EXPECT_EQ(readFile(visible), "abc");
        kill(pid, SIGINT);
        const Result r = finish(pid);
        EXPECT_EQ(r.status, 130) << r.err;
    }
}

// SIGTERM and SIGHUP stop a job like Ctrl-C: what was printed is kept, the exit status names
// the signal.
TEST_F(Hardening, TerminationSignalsStopLikeAnInterrupt) {
    writeFile(dir_ / "prog.s", kPrintThenLoopProgram);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const char* command : {"run", "simulate"}) {
            SCOPED_TRACE(std::string(command) + " " + strsignal(signal));
            const std::string printed =
                std::string(command) == "run" ? dir_ / "stdout.txt" : dir_ / "prog.s.out.txt";
            fs::remove(printed);
            const pid_t pid = start({command, "prog.s"});
            ASSERT_TRUE(waitForContent(printed, 5s));
            kill(pid, signal);
            const Result r = finish(pid, 10s);
            EXPECT_EQ(r.status, 128 + signal) << r.err;
            EXPECT_EQ(readFile(printed), "abc");
            EXPECT_TRUE(contains(r.err, "stopped")) << r.err;
            EXPECT_FALSE(contains(r.err, "Done!")) << r.err;
        }
}

// A stop during the build ends the preprocessor and whatever it started.
TEST_F(Hardening, StopDuringTheBuildEndsTheToolchain) {
    writeFile(dir_ / "cpp", "#!/bin/sh\nsleep 60 &\necho $! > sleeper.pid\nwait\n", true);
    writeFile(dir_ / "lcc", "#!/bin/sh\nexit 1\n", true);
    helloC();
    const pid_t pid = start({"run", "hello.c"});
    ASSERT_TRUE(waitForContent(dir_ / "sleeper.pid"));
    const pid_t sleeper = std::stoi(readFile(dir_ / "sleeper.pid"));
    kill(pid, SIGTERM);
    const Result r = finish(pid, 10s);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = kill(sleeper, 0) != 0;
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the preprocessor's child " << sleeper << " still runs";
    if (!gone) kill(sleeper, SIGKILL);
}

// Messages that name the real cause.
TEST_F(Hardening, MessagesNameTheRealCause) {
    writeFile(dir_ / "prog.s", testing::kStubProgram);
    writeFile(dir_ / "nohead.c", "#include <nosuch.h>\nint main(void) { return 0; }\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mention;
        bool needsToolchain;
    } const cases[] = {
        {{"simulate", "prog.s", "--set", "ICacheSize"}, 2, "needs values", false},
        {{"simulate", "prog.s", "--set", "ICacheSize=all,none"}, 2, "'all' stands alone", false},
        {{"simulate", "prog.s", "--set", "ICacheSize=1K", "--set", "ICacheSize=2K"},
         0,
         "ICacheSize is set more than once; the last --set (ICacheSize=2K) holds",
         false},
        {{"run", "nohead.c"}, 1, "nosuch.h", true},
        {{"run", "nohead.c"},
         1,
         "C preprocessor failed on input! (cpp exited with status 1)",
         true},
    };
    for (const Case& k : cases) {
        if (k.needsToolchain && !toolchainBuilt()) continue;
        SCOPED_TRACE(k.mention);
        const Result r = corvida(k.args);
        EXPECT_EQ(r.status, k.status) << r.err;
        EXPECT_TRUE(contains(r.err, k.mention)) << r.err;
    }
}

} // namespace
} // namespace corvida

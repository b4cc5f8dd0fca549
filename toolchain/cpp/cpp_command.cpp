#include "cpp_command.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

extern char** environ;

namespace corvida {

std::string gnuCppPath() {
    return CORVIDA_GNU_CPP;
}

bool isRedirectingVariable(std::string_view entry) {
    // Each of these makes GNU cpp look for its parts, headers or dependency output elsewhere.
    static constexpr std::string_view kNames[] = {"GCC_EXEC_PREFIX",
                                                  "COMPILER_PATH",
                                                  "LIBRARY_PATH",
                                                  "CPATH",
                                                  "C_INCLUDE_PATH",
                                                  "CPLUS_INCLUDE_PATH",
                                                  "OBJC_INCLUDE_PATH",
                                                  "OBJCPLUS_INCLUDE_PATH",
                                                  "DEPENDENCIES_OUTPUT",
                                                  "SUNPRO_DEPENDENCIES",
                                                  "GCC_COMPARE_DEBUG",
                                                  "GCC_ROOT",
                                                  "GCC_EXTRA_DIAGNOSTIC_OUTPUT",
                                                  "PATH"};
    const std::string_view name = entry.substr(0, entry.find('='));
    for (std::string_view redirecting : kNames)
        if (name == redirecting) return true;
    return false;
}

std::vector<std::string> preprocessorEnvironment(char** inherited) {
    std::vector<std::string> env;
    for (char** e = inherited; e && *e; ++e)
        if (!isRedirectingVariable(*e)) env.emplace_back(*e);
    // A fixed search path, so that nothing in the caller's (not even ".") stands in for a part.
    env.emplace_back("PATH=/usr/bin:/bin");
    return env;
}

std::vector<std::string> preprocessorArguments(const std::string& runtimeIncludeDir,
                                               const std::string& source,
                                               const std::string& output) {
    // A name that starts with '-' would be read as an option; "./" keeps it a file name.
    std::string input = source;
    if (!input.empty() && input[0] == '-') input = "./" + input;
    // argv[0] is the absolute path: GNU cpp finds its compiler proper relative to argv[0], and a
    // bare name would make it search PATH for itself first.
    return {gnuCppPath(),   "-nostdinc",       "-undef",       "-x",         "c",
            "-I",           runtimeIncludeDir, "-D__mips__=1", "-D__mips=1", "-D__MIPSEL__=1",
            "-D__MIPSEL=1", "-D__CORVIDA__=1", input,          "-o",         output};
}

namespace {

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& argv) {
    return runProgram(program, argv, std::vector<std::string>());
}

int runProgram(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& environment) {
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> env = pointersTo(environment);
    char** envp = environment.empty() ? environ : env.data();

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), envp) != 0) return 127;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

} // namespace corvida

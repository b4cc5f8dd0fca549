#include "cpp_command.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace corvida {

std::string gnuCppPath() {
    return CORVIDA_GNU_CPP;
}

std::vector<std::string> preprocessorArguments(const std::string& runtimeIncludeDir,
                                               const std::string& source,
                                               const std::string& output) {
    // A name that starts with '-' would be read as an option; "./" keeps it a file name.
    std::string input = source;
    if (!input.empty() && input[0] == '-') input = "./" + input;
    return {"cpp",          "-nostdinc",       "-undef",       "-x",         "c",
            "-I",           runtimeIncludeDir, "-D__mips__=1", "-D__mips=1", "-D__MIPSEL__=1",
            "-D__MIPSEL=1", "-D__CORVIDA__=1", input,          "-o",         output};
}

int runProgram(const std::string& program, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) return 127;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

} // namespace corvida

#include "cpp_command.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

extern char** environ;

namespace corvida {

namespace {

// The target's own macros, and those gcc predefines for a 32-bit little-endian target that
// programs test (-undef removed the host's).
constexpr const char* kTargetMacros[] = {
    "__mips__=1",
    "__mips=1",
    "__MIPSEL__=1",
    "__MIPSEL=1",
    "__CORVIDA__=1",
    "__ILP32__=1",
    "_ILP32=1",
    "__CHAR_BIT__=8",
    "__SCHAR_MAX__=0x7f",
    "__SHRT_MAX__=0x7fff",
    "__INT_MAX__=0x7fffffff",
    "__LONG_MAX__=0x7fffffffL",
    "__LONG_LONG_MAX__=0x7fffffffffffffffLL",
    "__WCHAR_MAX__=0x7fffffff",
    "__WCHAR_MIN__=(-__WCHAR_MAX__-1)",
    "__SIZE_MAX__=0xffffffffU",
    "__PTRDIFF_MAX__=0x7fffffff",
    "__INTMAX_MAX__=0x7fffffffffffffffLL",
    "__UINTMAX_MAX__=0xffffffffffffffffULL",
    "__SIZEOF_SHORT__=2",
    "__SIZEOF_INT__=4",
    "__SIZEOF_LONG__=4",
    "__SIZEOF_LONG_LONG__=8",
    "__SIZEOF_POINTER__=4",
    "__SIZEOF_FLOAT__=4",
    "__SIZEOF_DOUBLE__=8",
    "__SIZEOF_LONG_DOUBLE__=8",
    "__SIZEOF_SIZE_T__=4",
    "__SIZEOF_WCHAR_T__=4",
    "__SIZEOF_WINT_T__=4",
    "__SIZEOF_PTRDIFF_T__=4",
    "__SIZE_TYPE__=unsigned int",
    "__PTRDIFF_TYPE__=int",
    "__WCHAR_TYPE__=int",
    "__WINT_TYPE__=unsigned int",
    "__INTMAX_TYPE__=long long int",
    "__UINTMAX_TYPE__=long long unsigned int",
    "__INTPTR_TYPE__=int",
    "__UINTPTR_TYPE__=unsigned int",
    "__ORDER_LITTLE_ENDIAN__=1234",
    "__ORDER_BIG_ENDIAN__=4321",
    "__ORDER_PDP_ENDIAN__=3412",
    "__BYTE_ORDER__=__ORDER_LITTLE_ENDIAN__",
    "__FLOAT_WORD_ORDER__=__ORDER_LITTLE_ENDIAN__",
    "__BIGGEST_ALIGNMENT__=8",
    "__USER_LABEL_PREFIX__=",
};

} // namespace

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
    // bare name would make it search PATH for itself first. The runtime headers are system
    // headers: the line markers say so, which tells lcc their definitions are the library's.
    std::vector<std::string> args = {gnuCppPath(), "-nostdinc", "-undef",         "-x",
                                     "c",          "-isystem",  runtimeIncludeDir};
    for (const char* macro : kTargetMacros)
        args.push_back(std::string("-D") + macro);
    for (const char* last : {input.c_str(), "-o", output.c_str()})
        args.emplace_back(last);
    return args;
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

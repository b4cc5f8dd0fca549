#include "cpp_command.h"

#include <cerrno>
#include <spawn.h>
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

std::vector<std::string> preprocessorArguments(const std::string& runtimeIncludeDir,
                                               const std::string& source,
                                               const std::string& output) {
    // A name that starts with '-' would be read as an option; "./" keeps it a file name.
    std::string input = source;
    if (!input.empty() && input[0] == '-') input = "./" + input;
    std::vector<std::string> args = {"cpp", "-nostdinc", "-undef",         "-x",
                                     "c",   "-I",        runtimeIncludeDir};
    for (const char* macro : kTargetMacros)
        args.push_back(std::string("-D") + macro);
    for (const char* last : {input.c_str(), "-o", output.c_str()})
        args.emplace_back(last);
    return args;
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

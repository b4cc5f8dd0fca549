// cpp SOURCE OUTPUT: preprocesses a C program for the simulated platform with GNU cpp, using the
// runtime headers only. GNU cpp's exit status is this program's.

#include "cpp_command.h"
#include "runtime_dir.h"

#include <cstdio>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: cpp SOURCE OUTPUT\n", stderr);
        return 2;
    }
    const std::string includeDir = corvida::findRuntimeIncludeDir(
        corvida::builtInRuntimeIncludeDir(), corvida::currentExecutablePath());
    if (includeDir.empty()) {
        std::fputs("cpp: the runtime headers (runtime/include) were not found\n", stderr);
        return 1;
    }
    const std::string gnuCpp = corvida::gnuCppPath();
    const int status =
        corvida::runProgram(gnuCpp, corvida::preprocessorArguments(includeDir, argv[1], argv[2]),
                            corvida::preprocessorEnvironment(environ));
    if (status == 127) std::fprintf(stderr, "cpp: cannot run %s\n", gnuCpp.c_str());
    return status;
}

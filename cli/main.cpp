#include "commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    int status = corvida::cli::runCommandLine(argc, argv);
    // Output that could not be written is a failure, whatever the job did.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "corvida: could not write to standard output: %s\n",
                     std::strerror(errno));
        status = corvida::cli::kExitFailed;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = corvida::cli::kExitFailed;
    return status;
}

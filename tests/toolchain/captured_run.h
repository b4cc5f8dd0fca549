#pragma once
// Runs a program with its standard output captured in a file.

#include "tests/support/temporary_folder.h" // readFile, for the callers

#include <filesystem>
#include <string>
#include <vector>

namespace corvida::testing {

struct CapturedRun {
    int status = -1; // exit status, 128 + signal, or 127 when it could not start
    std::string output;
};

// Starts `program` with `args` (argv[0] is the program's path), no shell, standard output sent to
// `outputFile` and then read back.
CapturedRun runCaptured(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& outputFile);

} // namespace corvida::testing

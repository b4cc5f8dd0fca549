#pragma once
// Builds a C program with the bundled toolchain (cpp, lcc, the assembler) and runs it on the
// platform in its default configuration.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvida::testing {

struct SimulatedRun {
    std::string failure; // empty when the program was built and ran to its end
    std::string output;  // the bytes the program stored at the output port
    uint64_t executedRecords = 0;
};

// `source` is a C file, or a folder whose C files are one program. `workDir` receives the
// preprocessed files, lcc.o and error.txt. A run still going after `secondsAllowed` is
// stopped and reported as a failure. `compilerFlags` go to lcc (such as "-O0").
SimulatedRun buildAndSimulate(const std::filesystem::path& source,
                              const std::filesystem::path& workDir, int secondsAllowed = 30,
                              const std::vector<std::string>& compilerFlags = {});

} // namespace corvida::testing

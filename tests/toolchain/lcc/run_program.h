// Runs a C program through the whole toolchain in-process: GNU cpp over the runtime headers, the
// compiler, the assembler and the simulator.
#pragma once

#include <cstdint>
#include <string>

namespace corvida::testing {

struct ProgramRun {
    bool compiled = false;
    bool assembled = false;
    bool finished = false;
    std::string diagnostic; // compiler or assembler message
    std::string assembly;
    std::string output;    // bytes written to the output port
    int32_t exitValue = 0; // register 2 when main returned
    uint64_t executed = 0; // records executed
    uint32_t codeRecords = 0;
};

// `source` is C text; when `includeCorvida` the line `#include <corvida.h>` is put first.
ProgramRun runProgram(const std::string& source, bool includeCorvida = true);

// Only the compiler: preprocessed text in, the result out.
std::string preprocess(const std::string& source);

} // namespace corvida::testing

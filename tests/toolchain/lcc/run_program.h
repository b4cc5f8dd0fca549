// Runs a C program through the whole toolchain in-process: GNU cpp over the runtime headers, the
// compiler, the assembler and the simulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// `optimizationLevel` as lcc's -O (0: the straightforward code; 2, the default).
ProgramRun runProgram(const std::string& source, bool includeCorvida = true,
                      int optimizationLevel = 2);

struct SourceFile {
    std::string name; // the file name the diagnostics show
    std::string text;
};
// A program of several files, each compiled on its own, then linked with the runtime library.
ProgramRun runProgramFiles(const std::vector<SourceFile>& files);

// Only the preprocessor: C text in, preprocessed text (as file `name`) out.
std::string preprocess(const std::string& source, const std::string& name = "prog.c");

// The instructions `mnemonic` in the code of function `function` of `assembly` (up to the next
// function's label).
int countInFunction(const std::string& assembly, const std::string& function,
                    const std::string& mnemonic);

} // namespace corvida::testing

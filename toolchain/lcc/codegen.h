// Code generation: one function at a time into the assembler's dialect (see ABI.md).
#pragma once

#include "program.h"

#include <string>
#include <vector>

namespace corvida::lcc {

// Data that the code generator asks the emitter to lay out (jump tables).
struct DataRequest {
    std::string label;
    std::vector<std::string> words; // labels or numbers, one .word each
};

struct CodegenOutput {
    std::vector<std::string> lines;
    std::vector<DataRequest> data;
};

// Emits the code of `fn`; `prologueExtra` is inserted after the prologue (static fix-ups that
// run first thing in the initialisation function).
void generateFunction(Program& prog, Obj* fn, const std::vector<std::string>& prologueExtra,
                      CodegenOutput& out);

} // namespace corvida::lcc

// Code generation: one function at a time into the assembler's dialect (see ABI.md).
#pragma once

#include "program.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvida::lcc {

// Data that the code generator asks the emitter to lay out (jump tables, floating constants).
struct DataRequest {
    std::string label;
    std::vector<std::string> words; // labels or numbers, one .word each
    int align = 4;
};

struct CodegenOutput {
    std::vector<std::string> lines;
    std::vector<DataRequest> data;
    std::map<uint64_t, std::string> doubleConstants; // bit pattern -> label, shared by functions
    std::map<uint32_t, std::string> floatConstants;
};

// Emits the code of `fn`; `prologueExtra` is inserted after the prologue (static fix-ups that
// run first thing in the initialisation function). With `optimize`, the body's lines go through
// the peephole clean-up.
void generateFunction(Program& prog, Obj* fn, const std::vector<std::string>& prologueExtra,
                      CodegenOutput& out, bool optimize = false);

} // namespace corvida::lcc

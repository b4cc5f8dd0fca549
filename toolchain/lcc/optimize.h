// The optimising middle: passes that rewrite a parsed program's syntax trees before code
// generation. Each pass keeps the program's meaning exactly (wrapping 32-bit arithmetic, every
// memory access of the source, volatile objects untouched); at level 0 none runs, so the code
// generator sees the parser's trees unchanged.
#pragma once

#include "program.h"

namespace corvida::lcc {

struct CompileOptions {
    int optimizationLevel = 2; // 0: the straightforward code; from 1: the passes below
};

void optimizeProgram(Program& prog, const CompileOptions& options);

// Passes (one file each).
void reduceLoopAddressing(Program& prog, Obj* fn); // strength_reduction.cpp

} // namespace corvida::lcc

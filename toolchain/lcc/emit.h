// Emission: one translation unit's labels, what its exports reach, and its code and data as the
// blocks the link step lays out.
#pragma once

#include "early_code.h"
#include "module.h"
#include "program.h"

#include <set>
#include <string>

namespace corvida::lcc {

// Gives a file-scope name the assembler would misread its generated label (once; a label that
// has one already, or a number, is left as it is).
void mangleLabel(Obj& o);

// `systemFiles` are the runtime library's headers: their static definitions are the library's
// (exported in `libraryMode`, else references to the library). `optimize` runs the code
// generator's peephole pass on each function. `early`, when given, holds the code of the first
// functions, made while parsing (throws EarlyCodeMismatch when the whole file undoes it).
Module buildModule(Program& prog, const std::set<const std::string*>& systemFiles, bool libraryMode,
                   const SourcePos& endPos, bool optimize = false, EarlyCode* early = nullptr);

} // namespace corvida::lcc

// Emission: labels, reachability of functions and data, static data layout and the final text.
#pragma once

#include "program.h"

#include <string>

namespace corvida::lcc {

// Writes the whole program as assembly text; reports references to things never defined.
std::string emitProgram(Program& prog, const SourcePos& endPos, bool optimize = false);

} // namespace corvida::lcc

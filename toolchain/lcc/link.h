// The link step: the program's modules and the library's blocks they reach, as one assembly
// text with the start-up hook __initialize__.
#pragma once

#include "module.h"

#include <string>
#include <vector>

namespace corvida::lcc {

// Lays out everything reachable from `main`: the modules' own definitions first, then the
// library's blocks that they (or other library blocks) name. Each module's private labels get
// the module's prefix. Throws CompileError for a missing main, a name defined twice, or a name
// used but defined nowhere. `library` may be null.
std::string linkProgram(std::vector<Module>& modules, Module* library);

} // namespace corvida::lcc

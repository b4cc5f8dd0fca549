// The compiler as a library: preprocessed C text in, assembly text or one diagnostic out.
#pragma once

#include "optimize.h"

#include <string>
#include <vector>

namespace corvida::lcc {

struct CompileResult {
    bool ok = false;
    std::string assembly;
    std::string diagnostic; // "file:line:col: error: text" when !ok
    std::vector<std::string> warnings;
};

CompileResult compile(const std::string& preprocessedSource, const CompileOptions& options = {});

} // namespace corvida::lcc

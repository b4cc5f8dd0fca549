#include "diag.h"

namespace corvida::lcc {

void errorAt(const SourcePos& pos, const std::string& text) {
    std::string where = pos.file ? *pos.file : std::string("<input>");
    throw CompileError(where + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.col) +
                       ": error: " + text);
}

} // namespace corvida::lcc

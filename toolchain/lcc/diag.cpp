/*
 * Formats diagnostics and throws errors as CompileError, so errorAt never returns to its caller; a
 * position without a file is shown as <input>.
 */
#include "diag.h"

namespace corvida::lcc {

std::string diagnosticText(const SourcePos& pos, const char* kind, const std::string& text) {
    std::string where = pos.file ? *pos.file : std::string("<input>");
    return where + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.col) + ": " + kind +
           ": " + text;
}

void errorAt(const SourcePos& pos, const std::string& text) {
    throw CompileError(diagnosticText(pos, "error", text));
}

} // namespace corvida::lcc

// Diagnostics: the first error ends the compilation and is reported as "file:line:col: error:
// text".
#pragma once

#include <stdexcept>
#include <string>

namespace corvida::lcc {

struct SourcePos {
    const std::string* file = nullptr; // interned file name from the line markers
    int line = 1;
    int col = 1;
};

class CompileError : public std::runtime_error {
  public:
    explicit CompileError(const std::string& text) : std::runtime_error(text), message(text) {}
    std::string message; // what() would stop at a NUL byte
};

[[noreturn]] void errorAt(const SourcePos& pos, const std::string& text);
// "file:line:col: KIND: text"
std::string diagnosticText(const SourcePos& pos, const char* kind, const std::string& text);

} // namespace corvida::lcc

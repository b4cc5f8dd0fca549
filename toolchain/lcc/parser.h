// Parser: builds the program's objects and typed syntax trees from the token stream.
#pragma once

#include "sema.h"

#include <map>
#include <string>
#include <vector>

namespace corvida::lcc {

// Parses what `lexer` reads; the position of the input's end.
SourcePos parseProgram(Lexer& lexer, Program& prog);

} // namespace corvida::lcc

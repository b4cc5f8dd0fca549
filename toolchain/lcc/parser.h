// Parser: builds the program's objects and typed syntax trees from the token stream.
#pragma once

#include "sema.h"

#include <map>
#include <string>
#include <vector>

namespace corvida::lcc {

void parseProgram(std::vector<Token> tokens, Program& prog);

} // namespace corvida::lcc

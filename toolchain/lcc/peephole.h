// Peephole clean-up of a function's instruction lines (see peephole.cpp).
#pragma once

#include <string>
#include <vector>

namespace corvida::lcc {

void peephole(std::vector<std::string>& lines);

} // namespace corvida::lcc

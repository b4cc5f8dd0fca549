// Peephole clean-up of a function's instruction lines (see peephole.cpp).
#pragma once

#include <string>
#include <vector>

namespace corvida::lcc {

// `returnLabel` is where the epilogue starts (it reads no temporary).
void peephole(std::vector<std::string>& lines, const std::string& returnLabel);

} // namespace corvida::lcc

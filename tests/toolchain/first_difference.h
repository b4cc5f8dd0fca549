#pragma once
// Where two program outputs part, for a readable failure.

#include <string>

namespace corvida::testing {

// The byte where `actual` first differs from `expected`, and the line of each there.
inline std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        at++;
    const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    auto lineOf = [from](const std::string& text) {
        if (from >= text.size()) return std::string("<end of output>");
        return text.substr(from, text.find('\n', from) - from);
    };
    return "at byte " + std::to_string(at) + "\n  expected: " + lineOf(expected) +
           "\n  actual:   " + lineOf(actual);
}

} // namespace corvida::testing

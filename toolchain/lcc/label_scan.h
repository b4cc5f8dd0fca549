// Finding the labels in a line of the compiler's own assembly: a definition "name:", or the
// names among the operands (registers start with '$', numbers with a digit or a sign).
#pragma once

#include <cctype>
#include <string>

namespace corvida::lcc {

inline bool isLabelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Calls `rename` on every label in `line` and returns the line with the replacements.
template <typename Rename> std::string mapLabels(const std::string& line, Rename&& rename) {
    if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos)
        return rename(line.substr(0, line.size() - 1)) + ":";
    const size_t space = line.find(' ');
    if (space == std::string::npos) return line;
    std::string out = line.substr(0, space + 1);
    size_t i = space + 1;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i + 1;
            while (j < line.size() && isLabelChar(line[j]))
                ++j;
            out.append(line, i, j - i);
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            size_t j = i + 1;
            while (j < line.size() && isLabelChar(line[j]))
                ++j;
            out += rename(line.substr(i, j - i));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace corvida::lcc

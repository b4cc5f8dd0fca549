// Peephole clean-up of one function's instruction lines, after code generation.
//
// Needs: the generator's conventions (ABI.md): expression temporaries are $8-$15, $24 and $25,
// one line is one statement, labels stand alone.
// Does:
//  - `OP $t,...` then `move $v,$t` becomes `OP $v,...` when OP only writes its first operand
//    and the temporary $t is written again before anything reads it (checked up to the next
//    label, branch or call; anything else keeps both lines);
//  - `b L` right before `L:` goes.
// Keeps: every memory access, every branch that can be taken, and every register value that is
// read later.
#include "peephole.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace corvida::lcc {

namespace {

// Instructions that write their first operand and read only the others.
bool writesFirstOperand(std::string_view op) {
    static const char* const kOps[] = {"addu", "subu", "and",  "or",    "xor",  "nor",  "sll",
                                       "sra",  "srl",  "mul",  "div",   "divu", "rem",  "remu",
                                       "slt",  "sltu", "slti", "sltiu", "la",   "lw",   "lh",
                                       "lhu",  "lb",   "lbu",  "move",  "not",  "negu", "lui"};
    for (const char* k : kOps)
        if (op == k) return true;
    return false;
}

bool isTemporary(std::string_view r) {
    static const char* const kTemps[] = {"$8",  "$9",  "$10", "$11", "$12",
                                         "$13", "$14", "$15", "$24", "$25"};
    for (const char* k : kTemps)
        if (r == k) return true;
    return false;
}

struct Line {
    std::string_view op;
    std::vector<std::string_view> operands;
};

Line split(std::string_view s) {
    Line l;
    const size_t space = s.find(' ');
    l.op = s.substr(0, space);
    if (space == std::string_view::npos) return l;
    std::string_view rest = s.substr(space + 1);
    while (true) {
        const size_t comma = rest.find(',');
        l.operands.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return l;
}

// Whether operand `o` names register `r`, alone or as a base `(r)`.
bool mentions(std::string_view o, std::string_view r) {
    if (o == r) return true;
    const size_t open = o.find('(');
    return open != std::string_view::npos && o.size() > open + 1 && o.back() == ')' &&
           o.substr(open + 1, o.size() - open - 2) == r;
}

bool isLabel(std::string_view s) {
    return !s.empty() && s.back() == ':';
}

// Whether temporary `t` is written again before any read, from line `from` on.
bool deadAfter(const std::vector<std::string>& lines, size_t from, std::string_view t) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (isLabel(lines[i])) return false;
        const Line l = split(lines[i]);
        const bool writer = writesFirstOperand(l.op);
        for (size_t k = writer ? 1 : 0; k < l.operands.size(); ++k)
            if (mentions(l.operands[k], t)) return false;
        if (writer && !l.operands.empty()) {
            if (l.operands[0] == t) return true;
            continue;
        }
        // any other instruction (branches, calls, stores, floating moves) ends the search
        if (l.op != "sw" && l.op != "sh" && l.op != "sb") return false;
    }
    return false;
}

} // namespace

void peephole(std::vector<std::string>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& s = lines[i];
        if (!out.empty() && s.rfind("move ", 0) == 0) {
            const Line mv = split(s);
            const Line prev = split(out.back());
            if (mv.operands.size() == 2 && writesFirstOperand(prev.op) && !prev.operands.empty() &&
                prev.operands[0] == mv.operands[1] && isTemporary(mv.operands[1]) &&
                mv.operands[0] != "$0" && mv.operands[0] != "$1" &&
                deadAfter(lines, i + 1, mv.operands[1])) {
                const std::string rest =
                    out.back().substr(prev.op.size() + 1 + prev.operands[0].size());
                out.back() = std::string(prev.op) + " " + std::string(mv.operands[0]) + rest;
                continue;
            }
        }
        if (s.rfind("b ", 0) == 0 && i + 1 < lines.size() && lines[i + 1] == s.substr(2) + ":")
            continue;
        out.push_back(std::move(s));
    }
    lines = std::move(out);
}

} // namespace corvida::lcc

// Peephole clean-up of one function's instruction lines, after code generation.
//
// Needs: the generator's conventions (ABI.md): expression temporaries are $8-$15, $24 and $25,
// one line is one statement, labels stand alone.
// Does:
//  - `OP $t,...` then `move $v,$t` becomes `OP $v,...` when OP only writes its first operand
//    and every path from there writes the temporary $t before reading it (paths through labels
//    and branches are followed; a call ends a path, since the generator keeps no temporary
//    across one; an indirect jump counts as a read);
//  - `move $t,$r` then an instruction that reads $t reads $r instead, and the move goes, when
//    that instruction writes its first operand and reads nothing else than registers, or is a
//    store, and $t is written by it or dead after it (a copy made only for the next line);
//  - `b L` right before `L:` goes.
// Keeps: every memory access, every branch that can be taken, and every register value that is
// read later.
#include "peephole.h"

#include <algorithm>
#include <functional>
#include <map>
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

bool isStore(std::string_view op) {
    return op == "sw" || op == "sh" || op == "sb";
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

bool isConditionalBranch(std::string_view op) {
    for (const char* k : {"beq", "bne", "bltz", "bgez", "blez", "bgtz", "bc1t", "bc1f"})
        if (op == k) return true;
    return false;
}

class Liveness {
  public:
    Liveness(const std::vector<std::string>& lines, const std::string& returnLabel)
        : lines_(lines), returnLabel_(returnLabel) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (isLabel(lines[i])) labels_[lines[i].substr(0, lines[i].size() - 1)] = i;
    }

    // Whether temporary `t` is dead at line `from`: every path from there writes it before
    // reading it. Paths follow fall-through, labels and branches and end at a call; an
    // indirect jump or anything unknown counts as a read.
    bool deadAt(size_t from, std::string_view t) const {
        std::vector<size_t> work{from};
        std::vector<size_t> seen; // labels already followed (the walk is bounded by `steps`)
        int steps = 0;
        while (!work.empty()) {
            size_t i = work.back();
            work.pop_back();
            for (;; ++i) {
                if (++steps > 400) return false;
                if (i >= lines_.size()) break;   // the epilogue reads no temporary
                if (lines_[i].empty()) continue; // removed
                if (isLabel(lines_[i])) {
                    if (std::find(seen.begin(), seen.end(), i) != seen.end()) break;
                    seen.push_back(i);
                    continue;
                }
                const Line l = split(lines_[i]);
                const bool writer = writesFirstOperand(l.op);
                for (size_t k = writer ? 1 : 0; k < l.operands.size(); ++k)
                    if (mentions(l.operands[k], t)) return false;
                if (writer && !l.operands.empty()) {
                    if (l.operands[0] == t) break;
                    continue;
                }
                if (isStore(l.op)) continue;
                // a call clobbers every temporary: the generator keeps none across one
                if (l.op == "jal") break;
                const bool conditional = isConditionalBranch(l.op);
                if (l.op != "b" && !conditional) {
                    if (l.op == "j" && l.operands.size() == 1 && l.operands[0] == "$31") break;
                    return false;
                }
                if (l.operands.empty()) return false;
                const std::string_view target = l.operands.back();
                if (target != returnLabel_) {
                    auto it = labels_.find(target);
                    if (it == labels_.end()) return false;
                    work.push_back(it->second);
                }
                if (!conditional) break;
            }
        }
        return true;
    }

  private:
    const std::vector<std::string>& lines_;
    std::string_view returnLabel_;
    std::map<std::string, size_t, std::less<>> labels_;
};

// `o` with register `from` replaced by `to`, alone or as a base `(from)`.
std::string renamed(std::string_view o, std::string_view from, std::string_view to) {
    if (o == from) return std::string(to);
    if (!mentions(o, from)) return std::string(o);
    return std::string(o.substr(0, o.find('(') + 1)) + std::string(to) + ")";
}

// Line `next` reading `from` (a temporary copied from `to` by the line before it) rewritten to
// read `to`; empty when it is not an instruction of the kinds that rule knows, or still needs
// the copy afterwards.
std::string forwardedCopy(const Liveness& liveness, const std::vector<std::string>& lines,
                          size_t next, std::string_view from, std::string_view to) {
    const Line l = split(lines[next]);
    const bool writer = writesFirstOperand(l.op);
    if ((!writer && !isStore(l.op)) || l.operands.empty()) return {};
    const size_t firstRead = writer ? 1 : 0;
    bool reads = false;
    for (size_t k = firstRead; k < l.operands.size(); ++k)
        reads = reads || mentions(l.operands[k], from);
    if (!reads) return {};
    const bool overwrites = writer && l.operands[0] == from;
    if (!overwrites && !liveness.deadAt(next + 1, from)) return {};
    std::string out(l.op);
    for (size_t k = 0; k < l.operands.size(); ++k) {
        out += k == 0 ? " " : ",";
        out += k < firstRead ? std::string(l.operands[k]) : renamed(l.operands[k], from, to);
    }
    return out;
}

} // namespace

void peephole(std::vector<std::string>& lines, const std::string& returnLabel) {
    // Lines are rewritten in place and removed ones left empty until the end, so that every
    // liveness question sees the code as it is by then.
    const Liveness liveness(lines, returnLabel);
    size_t prevIndex = lines.size(); // the last instruction kept, when it directly precedes
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& s = lines[i];
        if (prevIndex < lines.size() && s.rfind("move ", 0) == 0) {
            std::string& prevLine = lines[prevIndex];
            const Line mv = split(s);
            const Line prev = split(prevLine);
            if (mv.operands.size() == 2 && writesFirstOperand(prev.op) && !prev.operands.empty() &&
                prev.operands[0] == mv.operands[1] && isTemporary(mv.operands[1]) &&
                mv.operands[0] != "$0" && mv.operands[0] != "$1" &&
                liveness.deadAt(i + 1, mv.operands[1])) {
                const std::string rewritten =
                    std::string(prev.op) + " " + std::string(mv.operands[0]) +
                    prevLine.substr(prev.op.size() + 1 + prev.operands[0].size());
                prevLine = rewritten;
                s.clear();
                continue;
            }
        }
        if (s.rfind("move ", 0) == 0 && i + 1 < lines.size() && !isLabel(lines[i + 1])) {
            const Line mv = split(s);
            if (mv.operands.size() == 2 && isTemporary(mv.operands[0])) {
                std::string forwarded =
                    forwardedCopy(liveness, lines, i + 1, mv.operands[0], mv.operands[1]);
                if (!forwarded.empty()) {
                    lines[i + 1] = std::move(forwarded);
                    s.clear();
                    continue;
                }
            }
        }
        if (s.rfind("b ", 0) == 0 && i + 1 < lines.size() && lines[i + 1] == s.substr(2) + ":") {
            s.clear();
            continue;
        }
        prevIndex = isLabel(s) ? lines.size() : i;
    }
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
}

} // namespace corvida::lcc

#include "early_code.h"

#include "optimize.h"

#include <cctype>

namespace corvida::lcc {

namespace {

// Whether `fn` comes next in buildModule's order and will be made there whatever follows.
bool madeNext(Program& prog, EarlyCode& early, const Obj* fn) {
    if (prog.libraryMode || fn->isStatic || prog.systemFiles.count(fn->pos.file)) return false;
    // an earlier function not made yet may still get a body (a prototype, a library function
    // the program defines again) or be left out (a static one)
    while (early.settled < prog.globals.size() && !prog.globals[early.settled]->isFunction)
        ++early.settled;
    return early.settled < prog.globals.size() && prog.globals[early.settled] == fn;
}

bool labelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// "L.n" with n from kFirstEarlyLabel on becomes "L.m", m counting on from the parse's labels.
void renumber(std::string& text, int parseLabels) {
    for (size_t at = text.find("L."); at != std::string::npos; at = text.find("L.", at + 1)) {
        if (at > 0 && labelChar(text[at - 1])) continue;
        size_t end = at + 2;
        long long n = 0;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) &&
               n < kFirstEarlyLabel)
            n = n * 10 + (text[end++] - '0');
        if (end == at + 2 || n < kFirstEarlyLabel) continue;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            n = n * 10 + (text[end++] - '0');
        text.replace(at + 2, end - at - 2, std::to_string(n - kFirstEarlyLabel + parseLabels));
    }
}

} // namespace

void makeEarly(Program& prog, EarlyCode& early, Obj* fn, int optimizationLevel) {
    if (early.stopped) return;
    if (!madeNext(prog, early, fn)) {
        early.stopped = true;
        return;
    }
    ++early.settled;
    const int parseLabels = prog.labelCount;
    prog.labelCount = kFirstEarlyLabel + early.labels;
    prog.resumeFunctionNodes(fn); // the optimiser's nodes go with the function's
    try {
        if (optimizationLevel > 0) reduceLoopAddressing(prog, fn);
        generateFunction(prog, fn, {}, early.code, optimizationLevel > 0);
        early.labels = prog.labelCount - kFirstEarlyLabel;
        early.functions.push_back({fn, std::move(early.code.lines)});
    } catch (const CompileError&) {
        // reported when buildModule comes to it, after any error the rest of the file has
        early.failure = std::current_exception();
        early.failed = fn;
        early.stopped = true;
    }
    early.code.lines.clear();
    prog.endFunctionNodes();
    prog.labelCount = parseLabels;
    fn->body = nullptr;
    prog.releaseFunctionNodes(fn);
}

void renumberEarlyLabels(EarlyCode& early, int parseLabels) {
    for (EarlyCode::Function& f : early.functions)
        for (std::string& line : f.lines)
            renumber(line, parseLabels);
    for (DataRequest& d : early.code.data) {
        renumber(d.label, parseLabels);
        for (std::string& w : d.words)
            renumber(w, parseLabels);
    }
    for (auto& [bits, label] : early.code.doubleConstants)
        renumber(label, parseLabels);
    for (auto& [bits, label] : early.code.floatConstants)
        renumber(label, parseLabels);
}

} // namespace corvida::lcc

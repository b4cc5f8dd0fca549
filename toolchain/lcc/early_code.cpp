#include "early_code.h"

#include "emit.h"
#include "optimize.h"

#include <cctype>

namespace corvida::lcc {

namespace {

// Whether `fn` comes next among the functions buildModule makes. A static one is taken to be
// reached, the library's functions to stay the library's and a function declared but not
// seemingly defined in the file to get no body; madeInOrder checks all three.
bool madeNext(Program& prog, EarlyCode& early, const Obj* fn) {
    auto library = [&](const Obj* o) { return prog.systemFiles.count(o->pos.file) != 0; };
    auto neverDefined = [&](const Obj* o) {
        return !o->body && !prog.definedFunctions.count(o->name);
    };
    // any other function before it may still get a body (a prototype of one defined later)
    while (early.settled < prog.globals.size()) {
        const Obj* o = prog.globals[early.settled];
        if (o->isFunction && !library(o) && !neverDefined(o)) break;
        ++early.settled;
    }
    return early.settled < prog.globals.size() && prog.globals[early.settled] == fn;
}

bool labelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// "L.n" with n from kFirstEarlyLabel on becomes "L.m", m counting on from the parse's labels.
// Such an n has ten digits (kFirstEarlyLabel is 2^30 and labels stay below 2^31).
void renumber(std::string& text, int parseLabels) {
    for (size_t at = text.find("L."); at != std::string::npos; at = text.find("L.", at + 1)) {
        if (at > 0 && labelChar(text[at - 1])) continue;
        size_t end = at + 2;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - at - 2 != 10) continue;
        const long long n = std::stoll(text.substr(at + 2, 10));
        if (n < kFirstEarlyLabel) continue;
        text.replace(at + 2, 10, std::to_string(n - kFirstEarlyLabel + parseLabels));
    }
}

} // namespace

void makeEarly(Program& prog, EarlyCode& early, Obj* fn, int optimizationLevel) {
    if (early.stopped) return;
    if (!prog.libraryMode && prog.systemFiles.count(fn->pos.file)) return; // the library's
    if (prog.libraryMode || !madeNext(prog, early, fn)) {
        early.stopped = true;
        return;
    }
    ++early.settled;
    // the names the code refers to are all declared by now
    for (; early.labelled < prog.globals.size(); ++early.labelled)
        mangleLabel(*prog.globals[early.labelled]);
    const int parseLabels = prog.labelCount;
    prog.labelCount = kFirstEarlyLabel + early.labels;
    prog.resumeFunctionNodes(fn); // the optimiser's nodes go with the function's
    try {
        optimizeFunction(prog, fn, optimizationLevel);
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

bool madeInOrder(const Program& prog, const EarlyCode& early) {
    size_t next = 0; // the early functions, then the one that failed
    const size_t count = early.functions.size() + (early.failed ? 1 : 0);
    for (const Obj* o : prog.globals) {
        if (next == count) return true;
        if (!o->isFunction || !o->reachable) continue;
        const Obj* expected =
            next < early.functions.size() ? early.functions[next].fn : early.failed;
        if (o == expected)
            ++next;
        else if (o->body)
            return false; // made after the parse, but comes first
    }
    return next == count;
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

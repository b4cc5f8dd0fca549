// Code made for each function as soon as its definition is parsed, so that its syntax tree goes
// at once instead of staying until the whole file is read. The functions made this way are the
// first ones buildModule would make, in the same order, so the constants and tables they share
// with the others come out the same; their labels are numbered from kFirstEarlyLabel and
// renumbered once the parse has counted all of its own, giving the text generating after the
// parse gives.
#pragma once

#include "codegen.h"

#include <exception>
#include <string>
#include <vector>

namespace corvida::lcc {

struct EarlyCode {
    struct Function {
        Obj* fn = nullptr;
        std::vector<std::string> lines;
    };
    CodegenOutput code;              // carried on by the functions made after the parse
    std::vector<Function> functions; // in the order buildModule makes them
    int labels = 0;                  // code generator labels taken so far
    std::exception_ptr failure;      // the error making `failed` gave, reported in its turn
    Obj* failed = nullptr;
    bool stopped = false; // from here on, code is made after the parse
    size_t settled = 0;   // globals before this index are data or made here
};

// Thrown when what the whole file says undoes an assumption of the early code (a function made
// static later and unreached, a name that needs a generated label): the module is then compiled
// again without it.
struct EarlyCodeMismatch {};

constexpr int kFirstEarlyLabel = 1 << 30;

// Makes `fn`'s code now when it is the next function buildModule would make and is sure to be
// made; else stops making code early. Called once `fn`'s definition is parsed.
void makeEarly(Program& prog, EarlyCode& early, Obj* fn, int optimizationLevel);

// Gives the early labels their numbers after the parse's `parseLabels` ones.
void renumberEarlyLabels(EarlyCode& early, int parseLabels);

} // namespace corvida::lcc

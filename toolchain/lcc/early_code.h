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
    size_t labelled = 0;  // globals before this index have their final labels
};

// Thrown when what the whole file says undoes an assumption of the early code (a static function
// left unreached, a library function the program defines later): the module is then compiled
// again without it.
struct EarlyCodeMismatch {};

constexpr int kFirstEarlyLabel = 1 << 30;

// Makes `fn`'s code now when it is sure to be made and the functions before it are made already
// or come from the runtime library's headers (left out unless the program defines them, which
// madeInOrder finds); else stops making code early. Called once `fn`'s definition is parsed.
void makeEarly(Program& prog, EarlyCode& early, Obj* fn, int optimizationLevel);

// Whether the functions made early are, once the whole file is known, the first functions
// buildModule makes and in its order (each is reached; none made after the parse comes before).
bool madeInOrder(const Program& prog, const EarlyCode& early);

// Gives the early labels their numbers after the parse's `parseLabels` ones.
void renumberEarlyLabels(EarlyCode& early, int parseLabels);

} // namespace corvida::lcc

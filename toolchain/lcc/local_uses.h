// What the constant propagation and the dead code elimination learn of a function's trees in one
// walk: which locals are read and which plain locals assigned, and whether the propagation can
// follow control through the function and has anything to start from.
#pragma once

#include "program.h"

#include <vector>

namespace corvida::lcc {

struct LocalUses {
    bool complete = true;              // false: a tree too deep to look at
    bool jumpsInStatementExpr = false; // a jump or label inside a statement expression
    // A plain local assigned a constant or another local, or a condition that is a constant.
    bool startsPropagation = false;
    // Each local named anywhere but as the place an assignment stores to (sorted when
    // `assigned` is not empty).
    std::vector<const Obj*> reads;
    std::vector<const Obj*> assigned; // plain locals that an assignment stores to

    bool isRead(const Obj* v) const; // for an assigned local
};

void findLocalUses(const Node* body, LocalUses& out);

} // namespace corvida::lcc

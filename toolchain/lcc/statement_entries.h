// Where control can enter a statement other than through its beginning, which locals the passes
// on values may follow, and which operations they look into: what the constant propagation and
// the dead code elimination agree on.
#pragma once

#include "program.h"

namespace corvida::lcc {

// Whether control can enter the tree under `n` other than through its head: a label inside it,
// or a case label of a switch outside it. Trees deeper than `maxDepth` count as entered.
bool enteredFromInside(const Node* n, int maxDepth);

// The binary operations on two numbers: arithmetic, shifts, bitwise and comparisons.
bool isBinaryOperation(NodeKind k);
// The same but division and remainder, the two that can trap.
bool isBinaryOperationThatCannotTrap(NodeKind k);

// A local whose every access is a Var node of the function's trees: automatic, its address
// never taken, not volatile, a scalar.
bool isPlainLocal(const Obj* v);

} // namespace corvida::lcc

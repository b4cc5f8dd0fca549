// Counted loops: a `for` loop whose counter starts at a constant and is tested against a
// constant bound runs a number of times known before it starts. Strength reduction uses this to
// retire a counter that only indexes memory: the loop then tests one of its pointers against
// that pointer's final value (strength_reduction.cpp).
#pragma once

#include "program.h"

#include <cstdint>
#include <map>
#include <unordered_map>

namespace corvida::lcc {

struct CountedLoop {
    int64_t first = 0;                // the counter's value on entry
    uint64_t trips = 0;               // times the body runs, at least one; 0 with a bound below
    Node** firstAssignment = nullptr; // the initialisation's statement `k = first`
    // A loop `k < bound` counting up by one, or `bound < k` down by one, to a local `bound`:
    // the body runs bound - first (or first - bound) times when that is positive, at most
    // `maxTrips`. Null for a constant bound.
    const Node* bound = nullptr;
    uint64_t maxTrips = 0;
};

// Whether `loop`, a `for` that steps 32-bit integer local `k` by `step` (mod 2^32) once per
// iteration and changes it nowhere else, is counted: its initialisation sets k to a constant in
// a statement of its own and reads or writes k nowhere else; its condition is k <, <=, > or >=
// a constant, or k != a constant, compared in k's own type; k never wraps on the way; and the
// body runs at least once. Or its condition compares k with a local that the caller must check
// the loop never changes (out.bound), k stepping by one towards it.
bool countedLoop(Node* loop, const Obj* k, uint32_t step, CountedLoop& out);

// The uses (Var nodes) of each local in the trees under `n`; a tree too deep to look at counts
// as a use of null.
void countUses(const Node* n, std::unordered_map<const Obj*, int>& uses, int depth = 0);
// The uses of `k` in the trees under `n`, counting a tree too deep to look at as one.
int usesOf(const Node* n, const Obj* k, int depth = 0);

// `e` with each use of integer local `k` replaced by the constant `value` of k's type, and the
// word arithmetic on constants that this leaves folded (wrapping as the code generator does).
Node* substituteConstant(Program& prog, Node* e, const Obj* k, int64_t value, int depth = 0);

// A new local of `fn`, a use of local `v`, and the statement `v = value;`: what the passes
// build around loops.
Obj* newLocal(Program& prog, Obj* fn, Type* type, const SourcePos& pos);
Node* varNode(Program& prog, Obj* v, const SourcePos& pos);
Node* assignStatement(Program& prog, Obj* v, Node* value);

// Whether control can enter the tree under `n` other than through its head: a label inside it,
// or a case label of a switch around it (`switchDepth` the switches entered on the way down);
// a tree too deep to look at counts as entered.
bool enteredFromInside(const Node* n, int switchDepth = 0, int depth = 0);

// Whether a `continue` in `body` goes to `continueLabel`.
bool continuesTo(const Node* body, int continueLabel, int depth = 0);

} // namespace corvida::lcc

namespace corvida::lcc {

// Unrolling a retired counter's loop by two (loop_unrolling.cpp).

// Whether `body` may run twice in a row as two copies: no loop, switch, label, statement
// expression or variable length array inside it, and at most `maxNodes` nodes.
bool unrollable(const Node* body, int maxNodes);

// A copy of the tree under `n` (which `unrollable` accepted), each use of a pointer in `steps`
// replaced by that pointer plus its step in bytes: the body of the next iteration.
Node* nextIteration(Program& prog, const Node* n, const std::map<const Obj*, uint32_t>& steps);

} // namespace corvida::lcc

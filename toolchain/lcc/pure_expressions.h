// Pure word expressions: integer and pointer arithmetic over constants, addresses of objects
// and locals that only this function can change, which reads no memory, calls nothing and
// cannot trap. Evaluating one a second time, earlier, or where it would not have run gives the
// same word as long as none of its locals has been assigned in between; what loop-invariant
// code motion moves and what common subexpressions share.
#pragma once

#include "program.h"

#include <unordered_set>
#include <vector>

namespace corvida::lcc {

// A local whose value only an assignment naming it can change, held in a word: not static,
// never addressed, not volatile, an integer of at most 32 bits (not _Bool) or a pointer.
bool isPrivateWordLocal(const Obj* v);

// Whether the tree under `n` is a pure word expression whose locals are all outside `assigned`:
// made of constants, private word locals, addresses of named objects, + - * & | ^ << >> and
// comparisons, unary - ~ !, integer and pointer casts, pointer plus or minus an integer, and
// division or remainder by a constant other than 0 and -1. Every node's type is an integer of
// at most 32 bits (not _Bool) or a pointer.
bool isPureWord(const Node* n, const std::unordered_set<const Obj*>& assigned, int depth = 0);

// Instructions the code generator spends on pure expression `n` each time it is evaluated,
// about; `asAddress` when `n` is the address of a load or store, whose constant offset and
// global base the access takes for free.
int evaluationCost(const Node* n, bool asAddress);

// Whether pure expressions `a` and `b` compute the same word.
bool sameExpression(const Node* a, const Node* b, int depth = 0);

// The locals that the trees under `n` assign, increment or zero; a tree too deep to look at
// sets `tooDeep`.
void assignedLocals(const Node* n, std::unordered_set<const Obj*>& out, bool& tooDeep,
                    int depth = 0);

// A pure subtree where it stands: its slot, the instructions it costs there (evaluationCost, less
// the move a new local would take where the value goes to a register of its own: an argument,
// a local, the value returned) and 8 per loop around it inside the tree looked at.
struct PureSubtree {
    Node** slot;
    int cost;
    int weight;
    bool asAddress;   // the address of an access
    size_t place = 0; // the caller's: where it found it
};
// The largest pure subtrees under `slot` whose locals are outside `assigned` and that cost
// something, in evaluation order of the statements (left to right within an expression).
void largestPureSubtrees(Node*& slot, const std::unordered_set<const Obj*>& assigned,
                         std::vector<PureSubtree>& out, int depth = 0);

// Every pure subtree under `slot` that costs something (the largest ones and their parts), each
// before its parts.
void pureSubtrees(Node*& slot, const std::unordered_set<const Obj*>& assigned,
                  std::vector<PureSubtree>& out);

// Subtrees that compute the same word, in the order their first ones were found; at most
// `maxGroups` groups (the subtrees of others are left out).
struct PureGroup {
    std::vector<PureSubtree> uses;
    int weight = 0;
};
std::vector<PureGroup> groupedBySameValue(const std::vector<PureSubtree>& found, size_t maxGroups);

// The statement `t = first use;` for a new local t of the group's type, with every use of the
// group replaced by t.
Node* computeOnce(Program& prog, Obj* fn, const PureGroup& group);

} // namespace corvida::lcc

// Locals that one operand of an operation writes while another operand names them. The code
// generator reads a register local where the operation uses the value, not where its operand
// stands, so such a local reads differently from one in memory; C leaves the plain case
// undefined, but a call that writes the local, once inlined, makes it one.
#pragma once

#include "program.h"

#include <functional>
#include <set>

namespace corvida::lcc {

// `occurrence(n)` names the local that the node `n` reads or writes as a whole, or gives null
// (its children are then looked into). Adds to `out` each local that, under `body`, an operand
// writes while another operand of the same operation names it; operands that run one after the
// other (a comma's, a condition's and its branches, a `&&` or `||`, statements) do not count, nor
// does the value stored by an assignment to the local itself, nor what a compound assignment to
// it reads. False when a tree is deeper than `maxDepth`: `out` is then incomplete.
bool findOperandConflicts(Node* body, const std::function<const Obj*(const Node*)>& occurrence,
                          std::set<const Obj*>& out, int maxDepth);

} // namespace corvida::lcc

/*
 * Answers questions about control flow, operators and locals by reading nodes and variable flags
 * alone; it keeps no state and changes no tree.
 */
#include "statement_entries.h"

#include "types.h"

namespace corvida::lcc {

namespace {

bool entered(const Node* n, int switchDepth, int depth, int maxDepth) {
    if (!n) return false;
    // Labels further down would go unseen, so the search gives the cautious answer.
    if (depth > maxDepth) return true;
    if (n->kind == NodeKind::Label) return true;
    if (n->kind == NodeKind::Case && switchDepth == 0) return true;
    // The count is this call's own copy and covers only the subtree: after a nested switch, a
    // sibling `case 2` of an outer switch is still met at 0 and counts as entered.
    if (n->kind == NodeKind::Switch) ++switchDepth;
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (entered(k, switchDepth, depth + 1, maxDepth)) return true;
    for (const Node* k : n->body)
        if (entered(k, switchDepth, depth + 1, maxDepth)) return true;
    for (const Node* k : n->args)
        if (entered(k, switchDepth, depth + 1, maxDepth)) return true;
    return false;
}

} // namespace

bool enteredFromInside(const Node* n, int maxDepth) {
    return entered(n, 0, 0, maxDepth);
}

// && and || fall to the default: they may skip their right operand.
bool isBinaryOperation(NodeKind k) {
    switch (k) {
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div:
    case NodeKind::Mod:
    case NodeKind::BitAnd:
    case NodeKind::BitOr:
    case NodeKind::BitXor:
    case NodeKind::Shl:
    case NodeKind::Shr:
    case NodeKind::Eq:
    case NodeKind::Ne:
    case NodeKind::Lt:
    case NodeKind::Le: return true;
    default: return false;
    }
}

bool isBinaryOperationThatCannotTrap(NodeKind k) {
    return isBinaryOperation(k) && k != NodeKind::Div && k != NodeKind::Mod;
}

bool isPlainLocal(const Obj* v) {
    return v && v->isLocal && !v->isStatic && !v->isFunction && !v->addressTaken &&
           !v->isVolatile && v->type && isScalar(v->type);
}

} // namespace corvida::lcc

// Visiting the children of a syntax tree node, for the passes that rewrite trees in place.
#pragma once

#include "ast.h"

namespace corvida::lcc {

// Calls `visit` on each child slot of `n` that holds a node (a switch's case list is skipped:
// its cases are in its body).
template <class Visit> void forEachChild(Node* n, Visit&& visit) {
    for (Node** slot :
         {&n->lhs, &n->rhs, &n->callee, &n->cond, &n->then, &n->els, &n->init, &n->inc})
        if (*slot) visit(*slot);
    for (Node*& k : n->args)
        visit(k);
    for (Node*& k : n->body)
        visit(k);
}

} // namespace corvida::lcc

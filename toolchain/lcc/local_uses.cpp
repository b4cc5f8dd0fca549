/*
 * Gathers facts about one function's locals in a single recursive walk over its tree. UseFinder
 * appends to the lists and flags of a LocalUses, and findLocalUses then sorts the reads, which the
 * binary search in isRead depends on. When `complete` ends up false, the walk stopped early and
 * the lists are partial.
 */
#include "local_uses.h"

#include "statement_entries.h"
#include "types.h"

#include <algorithm>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isConstantCondition(const Node* c) {
    return c && c->kind == NodeKind::Num && c->type && isInteger(c->type) && !is64(c->type);
}

class UseFinder {
  public:
    explicit UseFinder(LocalUses& out) : out_(out) {}

    void walk(const Node* n, bool inStatementExpr, int depth) {
        // Once the depth limit clears `complete`, every pending call stops here too.
        if (!n || !out_.complete) return;
        if (depth > kMaxDepth) {
            out_.complete = false;
            return;
        }
        switch (n->kind) {
        case NodeKind::Var:
            // Drops only consecutive repeats: reads of x, x, y, x are stored as x, y, x.
            if (out_.reads.empty() || out_.reads.back() != n->var) out_.reads.push_back(n->var);
            return;
        case NodeKind::Break:
        case NodeKind::Continue:
        case NodeKind::Goto:
        case NodeKind::Return:
        case NodeKind::Label:
        case NodeKind::Case:
            if (inStatementExpr) out_.jumpsInStatementExpr = true;
            break;
        case NodeKind::If:
        case NodeKind::For:
        case NodeKind::DoWhile:
        case NodeKind::Cond:
            if (isConstantCondition(n->cond)) out_.startsPropagation = true;
            break;
        default: break;
        }
        // Updated after the switch, so the flag covers what is below the statement expression, not
        // its siblings.
        inStatementExpr = inStatementExpr || n->kind == NodeKind::StmtExpr;
        // `x = y + 1` with x a plain local records x as assigned and y as read; `*p = 1` still
        // walks its left side, so p is read.
        if (n->kind == NodeKind::Assign && n->lhs && n->lhs->kind == NodeKind::Var) {
            // the place stored to is not a read
            if (isPlainLocal(n->lhs->var)) {
                out_.assigned.push_back(n->lhs->var);
                if (n->rhs && (n->rhs->kind == NodeKind::Num || n->rhs->kind == NodeKind::Var))
                    out_.startsPropagation = true;
            }
        } else {
            walk(n->lhs, inStatementExpr, depth + 1);
        }
        for (const Node* k : {n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
            walk(k, inStatementExpr, depth + 1);
        for (const Node* k : n->body)
            walk(k, inStatementExpr, depth + 1);
        for (const Node* k : n->args)
            walk(k, inStatementExpr, depth + 1);
    }

  private:
    LocalUses& out_;
};

} // namespace

bool LocalUses::isRead(const Obj* v) const {
    return std::binary_search(reads.begin(), reads.end(), v);
}

void findLocalUses(const Node* body, LocalUses& out) {
    out = LocalUses();
    UseFinder(out).walk(body, false, 0);
    // only the assigned locals are looked up
    if (!out.assigned.empty()) std::sort(out.reads.begin(), out.reads.end());
}

} // namespace corvida::lcc

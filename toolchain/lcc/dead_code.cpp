// Dead code elimination: assignments to locals that nothing reads, and statements that control
// never reaches after a jump.
//
// Needs: sema's trees; the locals it removes assignments to are plain (statement_entries.h:
// automatic, never addressed, not volatile), so a Var node is each of their reads.
// Does: finds the reads of every plain local in the function (local_uses.h: a Var node anywhere
// but as the place an assignment stores to); an assignment `v = e` to one that is never read
// becomes `e`, and `e` itself goes when it is evaluated only for its effects and has none
// (constants, reads of plain locals and word arithmetic on them, without division); repeated while
// that leaves more locals unread, as a chain of copies does. In a block, the statements after a
// return, break, continue or goto go, up to the first that a label or a case label lets control
// into. Keeps: every call, every access to memory other than such locals (a dead local assigned a
// global or a value through a pointer keeps its assignment, so the load stays), every volatile
// access, every store through a pointer, division (which may trap), the evaluation order of
// what stays, and every statement that a label or case label can reach.
#include "local_uses.h"
#include "optimize.h"
#include "statement_entries.h"

#include "types.h"

#include <algorithm>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;
constexpr int kMaxRounds = 4;

bool isAssignToVar(const Node* n) {
    return n->kind == NodeKind::Assign && n->lhs && n->lhs->kind == NodeKind::Var;
}

bool isWordOrPointer(const Type* t) {
    return t && ((isInteger(t) && !is64(t)) || t->kind == TypeKind::Ptr);
}

// Whether evaluating `n` has no effect at all: no store, call, memory access or trap.
bool withoutEffect(const Node* n, int depth = 0) {
    if (!n) return true;
    if (depth > kMaxDepth) return false;
    switch (n->kind) {
    case NodeKind::Num:
    case NodeKind::FNum: return true;
    case NodeKind::Var: return isPlainLocal(n->var);
    // division may trap
    case NodeKind::Div:
    case NodeKind::Mod: return false;
    default: break;
    }
    switch (n->kind) {
    case NodeKind::LogAnd:
    case NodeKind::LogOr:
    case NodeKind::Not:
    case NodeKind::BitNot:
    case NodeKind::Neg:
    case NodeKind::Cast:
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub: break;
    default:
        if (!isBinaryOperation(n->kind)) return false;
    }
    return !n->var && isWordOrPointer(n->type) && isWordOrPointer(n->lhs->type) &&
           withoutEffect(n->lhs, depth + 1) && withoutEffect(n->rhs, depth + 1);
}

class DeadCode {
  public:
    explicit DeadCode(Program& prog) : prog_(prog) {}

    // `uses` is what findLocalUses says of the body, when `usesCurrent`.
    void run(Obj* fn, LocalUses& uses, bool usesCurrent) {
        if (unreachable(fn->body, 0)) usesCurrent = false;
        for (int round = 0; round < kMaxRounds; ++round) {
            if (!usesCurrent) findLocalUses(fn->body, uses);
            usesCurrent = false;
            if (!uses.complete) return;
            uses_ = &uses;
            if (std::none_of(uses.assigned.begin(), uses.assigned.end(),
                             [&](const Obj* v) { return unread(v); }))
                return;
            changed_ = false;
            statement(fn->body, 0);
            if (!changed_) return;
        }
    }

  private:
    Program& prog_;
    const LocalUses* uses_ = nullptr;
    bool changed_ = false;

    bool unread(const Obj* v) const { return isPlainLocal(v) && !uses_->isRead(v); }

    // Removes the statements after jumps in the blocks under `n`; whether there were any.
    bool unreachable(Node* n, int depth) {
        if (!n || depth > kMaxDepth) return false;
        bool removed = false;
        if (n->kind == NodeKind::Block) {
            size_t kept = 0;
            bool jumped = false;
            for (Node* s : n->body) {
                if (jumped && !enteredFromInside(s, kMaxDepth)) continue;
                jumped = false;
                n->body[kept++] = s;
                removed = unreachable(s, depth + 1) || removed;
                jumped = s->kind == NodeKind::Return || s->kind == NodeKind::Break ||
                         s->kind == NodeKind::Continue || s->kind == NodeKind::Goto;
            }
            removed = removed || n->body.size() > kept;
            while (n->body.size() > kept)
                eraseLast(n->body);
            return removed;
        }
        // (a statement expression's statements are left as they are: its last gives its value)
        for (Node* k : {n->then, n->els, n->init, n->inc})
            removed = unreachable(k, depth + 1) || removed;
        return removed;
    }

    static void eraseLast(NodeList& list) {
        NodeList shorter;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            shorter.push_back(list[i]);
        list = std::move(shorter);
    }

    void statement(Node*& slot, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        switch (n->kind) {
        case NodeKind::ExprStmt:
            expression(n->lhs, depth + 1);
            if (withoutEffect(n->lhs)) {
                slot = prog_.newNode(NodeKind::Null, n->pos);
                changed_ = true;
            }
            return;
        case NodeKind::Block:
            for (Node*& s : n->body)
                statement(s, depth + 1);
            return;
        default: break;
        }
        for (Node** k : {&n->then, &n->els, &n->init, &n->inc})
            statement(*k, depth + 1);
        for (Node** k : {&n->lhs, &n->cond})
            expression(*k, depth + 1);
    }

    // Assignments to unread locals under `slot` give way to their values.
    void expression(Node*& slot, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::StmtExpr) {
            // the last statement's expression is the value
            for (Node*& s : n->body) {
                if (&s != &n->body.back() || s->kind != NodeKind::ExprStmt)
                    statement(s, depth + 1);
                else
                    expression(s->lhs, depth + 1);
            }
            return;
        }
        for (Node** k : {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els, &n->callee})
            expression(*k, depth + 1);
        for (Node*& k : n->args)
            expression(k, depth + 1);
        if (isAssignToVar(n) && unread(n->lhs->var) && n->rhs && n->rhs->type == n->type &&
            // the load of a named object other than a plain local stays with its assignment
            !(n->rhs->kind == NodeKind::Var && !isPlainLocal(n->rhs->var))) {
            slot = n->rhs;
            changed_ = true;
        } else if (n->kind == NodeKind::Comma && withoutEffect(n->lhs) && n->rhs &&
                   n->rhs->type == n->type) {
            slot = n->rhs;
            changed_ = true;
        }
    }
};

} // namespace

void removeDeadCode(Program& prog, Obj* fn, LocalUses& uses, bool usesCurrent) {
    DeadCode(prog).run(fn, uses, usesCurrent);
}

} // namespace corvida::lcc

// Constant and copy propagation, and folding: a read of a local that holds a known integer
// constant on every path to it becomes that constant, a read of a local that holds a copy of
// another local not changed since reads that other local, the operations on constants that this
// leaves are folded, and an `if` or a loop whose condition became constant loses the part that
// never runs.
//
// Needs: sema's trees, after inlining (whose argument locals are often set to constants or
// copies). The locals it follows are plain (statement_entries.h: automatic, never addressed, not
// volatile scalars): every write of one is an assignment, increment, compound assignment or
// va_start naming it. Constants are followed in integers of at most 32 bits, copies in every
// plain local, between locals of the same type. A function with a statement expression that
// jumps or holds a label, or trees too deep to look at, is left as it is (local_uses.h finds
// them), and so is one where no local is assigned a constant or another local and no condition
// is constant.
// Does: one walk over the statements in the order they run, carrying what is known (local =
// constant, local = other local). An `if` joins what both branches know; a loop starts from what
// was known before it less the locals it assigns anywhere (nothing at all when a label or an
// outer case label lets control in from inside), and its exit joins the failed test with every
// `break`; a switch's case labels join what was known at the switch; a label forgets
// everything; after a jump nothing is reachable; a local that changes takes with it what was
// known of the copies of it. In an expression whose parts run in an order C leaves open, a
// local it assigns is neither replaced nor read in place of a copy anywhere in it, nor known
// after it; only an assignment `v = e` at the top of an expression statement (or of a comma's
// sides) records v's new value.
// Keeps: every evaluation with a side effect, in the same order (only reads of the followed
// locals turn into constants or reads of other locals, and only constant operations fold); C's
// exact integer semantics in the operation's type (32-bit wrapping, the conversions); division
// by zero, the overflowing division, shifts by a negative count or by 32 and more, long long and
// floating operations stay for run time. A branch or loop body is dropped only when no label or
// case label is inside.
#include "constant_eval.h"
#include "optimize.h"
#include "sema.h"
#include "statement_entries.h"

#include "types.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isWordInteger(const Type* t) {
    return t && isInteger(t) && !is64(t) && t->size <= 4;
}

bool followed(const Obj* v) {
    return isPlainLocal(v) && isWordInteger(v->type);
}

bool isConstant(const Node* n) {
    return n && n->kind == NodeKind::Num && isWordInteger(n->type);
}

// What one local is known to hold: a constant, or the value another local holds.
struct Known {
    const Obj* local;
    Obj* copyOf; // null for a constant
    int64_t value;
    bool operator==(const Known& o) const {
        return local == o.local && copyOf == o.copyOf && value == o.value;
    }
};

// What is known at one point of the function: what some locals hold there, or that the point
// is never reached.
class Facts {
  public:
    static Facts unreachable() {
        Facts f;
        f.reachable_ = false;
        return f;
    }
    bool reachable() const { return reachable_; }
    bool empty() const { return known_.empty(); }
    const Known* find(const Obj* v) const {
        if (!reachable_) return nullptr;
        for (const Known& k : known_)
            if (k.local == v) return &k;
        return nullptr;
    }
    // `v` was just assigned `value`, or the value of local `copyOf`.
    void set(const Obj* v, Obj* copyOf, int64_t value) {
        forget(v);
        known_.push_back({v, copyOf, value});
    }
    // `v` changes: what it held and the copies of it are no longer known.
    void forget(const Obj* v) {
        known_.erase(std::remove_if(known_.begin(), known_.end(),
                                    [v](const Known& k) { return k.local == v || k.copyOf == v; }),
                     known_.end());
    }
    // Control arrives here from `other` as well.
    void join(const Facts& other) {
        if (!other.reachable_) return;
        if (!reachable_) {
            *this = other;
            return;
        }
        known_.erase(std::remove_if(known_.begin(), known_.end(),
                                    [&](const Known& k) {
                                        const Known* o = other.find(k.local);
                                        return !o || !(*o == k);
                                    }),
                     known_.end());
    }

  private:
    bool reachable_ = true;
    std::vector<Known> known_;
};

// The plain locals that `n` assigns (or increments, or starts as a va_list) anywhere inside it.
void assignedIn(const Node* n, std::vector<const Obj*>& out, int depth = 0) {
    if (!n || depth > kMaxDepth) return;
    switch (n->kind) {
    case NodeKind::Assign:
    case NodeKind::OpAssign:
    case NodeKind::PreInc:
    case NodeKind::PostInc:
    case NodeKind::VaStart:
        if (n->lhs && n->lhs->kind == NodeKind::Var && isPlainLocal(n->lhs->var) &&
            std::find(out.begin(), out.end(), n->lhs->var) == out.end())
            out.push_back(n->lhs->var);
        break;
    default: break;
    }
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        assignedIn(k, out, depth + 1);
    for (const Node* k : n->body)
        assignedIn(k, out, depth + 1);
    for (const Node* k : n->args)
        assignedIn(k, out, depth + 1);
}

class Propagator {
  public:
    Propagator(Program& prog, bool copies) : prog_(prog), sema_(prog), copies_(copies) {}

    // Whether anything changed.
    bool run(Obj* fn, const LocalUses& uses) {
        if (!uses.complete || uses.jumpsInStatementExpr || !uses.startsPropagation) return false;
        Facts entry;
        statement(fn->body, entry);
        return changed_;
    }

  private:
    // A loop or switch that `break` (and for a loop `continue`) may leave to.
    struct Target {
        int breakLabel;
        int continueLabel;
        Facts breaks = Facts::unreachable();
        Facts continues = Facts::unreachable();
        Facts entry; // a switch's, where its case labels join
    };

    Program& prog_;
    Sema sema_;
    const bool copies_;
    std::vector<Target> targets_;
    std::vector<size_t> switches_; // indexes in targets_, innermost last
    std::vector<const Obj*> assigned_;
    bool changed_ = false;

    void replace(Node*& slot, Node* with) {
        slot = with;
        changed_ = true;
    }

    Node* constant(int64_t value, Type* type, const SourcePos& pos) {
        Node* n = prog_.newNode(NodeKind::Num, pos);
        n->type = type;
        n->value = static_cast<int32_t>(static_cast<uint32_t>(value));
        return n;
    }

    // Whether condition `c` is an integer constant, and its truth.
    static bool constantTruth(const Node* c, bool& truth) {
        if (!isConstant(c)) return false;
        truth = c->value != 0;
        return true;
    }

    Facts loopHead(const Node* loop, const Facts& before) {
        // nothing known before: nothing known at the head either way
        if (before.reachable() && before.empty()) return before;
        if (enteredFromInside(loop, kMaxDepth)) return Facts();
        if (!before.reachable()) return before;
        Facts head = before;
        std::vector<const Obj*> assigned;
        for (const Node* k : {loop->cond, loop->then, loop->inc})
            assignedIn(k, assigned);
        for (const Obj* v : assigned)
            head.forget(v);
        return head;
    }

    size_t findTarget(int label, bool isContinue) const {
        for (size_t i = targets_.size(); i-- > 0;)
            if ((isContinue ? targets_[i].continueLabel : targets_[i].breakLabel) == label)
                return i;
        return targets_.size();
    }

    void statement(Node*& slot, Facts& f) {
        Node* n = slot;
        if (!n) return;
        switch (n->kind) {
        case NodeKind::Null: return;
        case NodeKind::ExprStmt: expression(n->lhs, f); return;
        case NodeKind::Block:
            for (Node*& s : n->body)
                statement(s, f);
            return;
        case NodeKind::If: {
            expression(n->cond, f);
            bool truth = false;
            if (f.reachable() && constantTruth(n->cond, truth) &&
                !enteredFromInside(n->then, kMaxDepth) && !enteredFromInside(n->els, kMaxDepth)) {
                Node* taken = truth ? n->then : n->els;
                replace(slot, taken ? taken : prog_.newNode(NodeKind::Null, n->pos));
                statement(slot, f);
                return;
            }
            Facts otherwise = f;
            statement(n->then, f);
            statement(n->els, otherwise);
            f.join(otherwise);
            return;
        }
        case NodeKind::For: {
            statement(n->init, f);
            Facts head = loopHead(n, f);
            expression(n->cond, head);
            bool truth = true;
            if (head.reachable() && n->cond && constantTruth(n->cond, truth) && !truth &&
                !enteredFromInside(n, kMaxDepth)) {
                // the body never runs
                replace(slot, n->init ? n->init : prog_.newNode(NodeKind::Null, n->pos));
                f = head;
                return;
            }
            const size_t t = targets_.size();
            targets_.push_back(Target{n->breakLabel, n->continueLabel, Facts::unreachable(),
                                      Facts::unreachable(), Facts()});
            Facts body = head;
            statement(n->then, body);
            body.join(targets_[t].continues);
            statement(n->inc, body);
            f = n->cond ? head : Facts::unreachable();
            f.join(targets_[t].breaks);
            targets_.pop_back();
            return;
        }
        case NodeKind::DoWhile: {
            Facts body = loopHead(n, f);
            const size_t t = targets_.size();
            targets_.push_back(Target{n->breakLabel, n->continueLabel, Facts::unreachable(),
                                      Facts::unreachable(), Facts()});
            statement(n->then, body);
            body.join(targets_[t].continues);
            expression(n->cond, body);
            f = body;
            f.join(targets_[t].breaks);
            targets_.pop_back();
            return;
        }
        case NodeKind::Switch: {
            expression(n->cond, f);
            const size_t t = targets_.size();
            targets_.push_back(
                Target{n->breakLabel, -1, Facts::unreachable(), Facts::unreachable(), f});
            switches_.push_back(t);
            // control enters the body only through its case labels
            Facts body = Facts::unreachable();
            statement(n->then, body);
            switches_.pop_back();
            f = body;
            f.join(targets_[t].breaks);
            if (!n->defaultCase) f.join(targets_[t].entry);
            targets_.pop_back();
            return;
        }
        case NodeKind::Case:
            if (switches_.empty())
                f = Facts();
            else
                f.join(targets_[switches_.back()].entry);
            statement(n->then, f);
            return;
        case NodeKind::Label:
            // a goto may come from anywhere
            f = Facts();
            statement(n->then, f);
            return;
        case NodeKind::Break:
        case NodeKind::Continue: {
            const bool isContinue = n->kind == NodeKind::Continue;
            const size_t t = findTarget(n->label, isContinue);
            if (t < targets_.size())
                (isContinue ? targets_[t].continues : targets_[t].breaks).join(f);
            f = Facts::unreachable();
            return;
        }
        case NodeKind::Goto: f = Facts::unreachable(); return;
        case NodeKind::Return:
            expression(n->lhs, f);
            f = Facts::unreachable();
            return;
        default: expression(slot, f); return;
        }
    }

    // An expression evaluated for its effects or value at a point where `f` is known.
    void expression(Node*& slot, Facts& f) {
        Node* n = slot;
        if (!n || !f.reachable()) return;
        if (n->kind == NodeKind::Comma) {
            expression(n->lhs, f);
            expression(n->rhs, f);
            return;
        }
        if (n->kind == NodeKind::Assign && n->lhs && n->lhs->kind == NodeKind::Var &&
            isPlainLocal(n->lhs->var)) {
            expression(n->rhs, f);
            const Obj* v = n->lhs->var;
            const Node* r = n->rhs;
            if (followed(v) && isConstant(r))
                f.set(v, nullptr, convertConst(r->value, r->type, v->type));
            else if (copies_ && r->kind == NodeKind::Var && r->var != v && isPlainLocal(r->var) &&
                     r->type == v->type && r->var->type == v->type)
                f.set(v, r->var, 0);
            else
                f.forget(v);
            return;
        }
        // with nothing known there is nothing to replace or forget
        if (f.empty()) return;
        assigned_.clear();
        assignedIn(n, assigned_);
        substitute(slot, f, 0);
        for (const Obj* v : assigned_)
            f.forget(v);
    }

    bool wasAssigned(const Obj* v) const {
        return std::find(assigned_.begin(), assigned_.end(), v) != assigned_.end();
    }

    // Reads of known locals (none that the expression assigns) become constants, bottom-up, and
    // what becomes constant folds.
    void substitute(Node*& slot, const Facts& f, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::Var) {
            if (!isPlainLocal(n->var) || n->type != n->var->type || wasAssigned(n->var)) return;
            const Known* k = f.find(n->var);
            if (!k) return;
            if (!k->copyOf) {
                replace(slot, constant(k->value, n->type, n->pos));
            } else if (!wasAssigned(k->copyOf)) {
                Node* copy = prog_.newNode(NodeKind::Var, n->pos);
                copy->type = n->type;
                copy->var = k->copyOf;
                replace(slot, copy);
            }
            return;
        }
        // a statement expression's statements are not followed
        if (n->kind == NodeKind::StmtExpr) return;
        const bool writesVar = (n->kind == NodeKind::Assign || n->kind == NodeKind::OpAssign ||
                                n->kind == NodeKind::PreInc || n->kind == NodeKind::PostInc ||
                                n->kind == NodeKind::VaStart) &&
                               n->lhs && n->lhs->kind == NodeKind::Var;
        if (!writesVar) substitute(n->lhs, f, depth + 1);
        for (Node** k : {&n->rhs, &n->cond, &n->then, &n->els, &n->init, &n->inc, &n->callee})
            substitute(*k, f, depth + 1);
        for (Node*& k : n->args)
            substitute(k, f, depth + 1);
        fold(slot);
    }

    // `slot` as a constant when its operands are constants and C defines the result.
    void fold(Node*& slot) {
        Node* n = slot;
        if (isBinaryOperation(n->kind)) {
            if (!isWordInteger(n->type) || !isConstant(n->lhs) || !isConstant(n->rhs) || n->var)
                return;
            if ((n->kind == NodeKind::Shl || n->kind == NodeKind::Shr) &&
                (n->rhs->value < 0 || n->rhs->value > 31))
                return;
            const auto v = sema_.evalConst(n);
            if (v && !v->symbol) replace(slot, constant(v->value, n->type, n->pos));
            return;
        }
        switch (n->kind) {
        case NodeKind::Neg:
        case NodeKind::BitNot:
        case NodeKind::Not:
            if (isWordInteger(n->type) && isConstant(n->lhs)) {
                const auto v = sema_.evalConst(n);
                if (v && !v->symbol) replace(slot, constant(v->value, n->type, n->pos));
            }
            return;
        case NodeKind::Cast:
            if (isWordInteger(n->type) && isConstant(n->lhs))
                slot =
                    constant(convertConst(n->lhs->value, n->lhs->type, n->type), n->type, n->pos);
            return;
        case NodeKind::LogAnd:
        case NodeKind::LogOr: {
            if (!isWordInteger(n->type) || !isConstant(n->lhs)) return;
            const bool left = n->lhs->value != 0;
            // the right side does not run when the left decides
            if (left == (n->kind == NodeKind::LogOr))
                replace(slot, constant(left, n->type, n->pos));
            else if (isConstant(n->rhs))
                replace(slot, constant(n->rhs->value != 0, n->type, n->pos));
            return;
        }
        case NodeKind::Cond: {
            if (!isConstant(n->cond)) return;
            Node* taken = n->cond->value != 0 ? n->then : n->els;
            if (taken && taken->type == n->type) replace(slot, taken);
            return;
        }
        default: return;
        }
    }
};

} // namespace

bool propagateConstants(Program& prog, Obj* fn, bool copies, const LocalUses& uses) {
    return Propagator(prog, copies).run(fn, uses);
}

} // namespace corvida::lcc

// Repeated loads in a condition: in `A && B` (or `A || B`) inside a loop, a word loaded from
// memory in A that B loads again from the same address, as in `!done[v] && d[v] != MAX &&
// d[v] < d[u]`, is loaded once, into a new local, and B reads that local.
//
// Needs: the whole condition free of anything that could change memory or a local between the
// two loads: no assignment, increment, call (nor runtime routine: no long long arithmetic),
// statement expression, comma, division, and no volatile object named; the first load evaluated
// on every path on which B runs (for &&, a load of A that runs whenever A is true: of A itself,
// of either side of an && in it, of the other way round under a !, of the left side of an || or
// the condition of a ?:; for || the same with false); the address of both the same tree of
// side-effect-free parts; a register free over the outermost loop around the condition
// (live_ranges.h): on the stack the local would cost as much as the load it saves. In a loop
// that is not inside another, only a register the function pays for anyway (see
// takeRegister). The condition is one expression, which control cannot enter in the middle,
// so labels and case labels around it do not matter.
// Does: bottom-up over the && and || of a condition, each load that the right side repeats
// gets a local (or the one an inner && or || already gave it): the first load becomes `t =
// load`, its repeats `t`.
// Keeps: the first load of each address where it was, in the same order with the others
// (only the repeats go, and nothing between could have changed the word they read: there is no
// store at all in the condition); the value of every expression (the local has the load's own
// type, a 32-bit integer or pointer). Only loads through a computed address are shared (an
// array's element, what a pointer points to: a named variable's load is one instruction), and
// only through an address made without a cast to a pointer (such a cast may make the access
// volatile, which its type does not show), never a member of a structure (whose declaration may
// make it volatile) nor a bit-field.
#include "live_ranges.h"
#include "loop_counter.h"
#include "optimize.h"
#include "statement_entries.h"
#include "types.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isWordValue(const Type* t) {
    return t && t->size == 4 &&
           (t->kind == TypeKind::Ptr || (isInteger(t) && !is64(t) && t->kind != TypeKind::Bool));
}

bool isLoop(const Node* n) {
    return n->kind == NodeKind::For || n->kind == NodeKind::DoWhile;
}

bool isLogical(const Node* n) {
    return n->kind == NodeKind::LogAnd || n->kind == NodeKind::LogOr;
}

// Two side-effect-free trees that compute the same value from the same memory.
bool sameTree(const Node* a, const Node* b, int depth = 0) {
    if (!a || !b) return a == b;
    if (depth > kMaxDepth) return false;
    if (a->kind != b->kind || a->op != b->op || a->scale != b->scale || a->value != b->value ||
        a->var != b->var || a->member != b->member || !a->type != !b->type)
        return false;
    if (a->kind == NodeKind::FNum) return false; // never part of an address
    if (a->type && (a->type->kind != b->type->kind || a->type->size != b->type->size ||
                    a->type->isUnsigned != b->type->isUnsigned))
        return false;
    return sameTree(a->lhs, b->lhs, depth + 1) && sameTree(a->rhs, b->rhs, depth + 1);
}

class LoadSharer {
  public:
    LoadSharer(Program& prog, Obj* fn) : prog_(prog), fn_(fn) {}

    // Finds the conditions inside loops under `slot`; `outerLoop` is the outermost loop around.
    void walk(Node*& slot, const Node* outerLoop, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (outerLoop && isLogical(n) && readsOnly(n, depth)) {
            share(slot, outerLoop, depth);
            return;
        }
        const Node* inner = outerLoop ? outerLoop : isLoop(n) ? n : nullptr;
        walk(n->init, outerLoop, depth + 1);
        const int loops = isLoop(n) ? 1 : 0;
        loopDepth_ += loops;
        for (Node** k : {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els, &n->inc, &n->callee})
            walk(*k, inner, depth + 1);
        for (Node*& k : n->body)
            walk(k, inner, depth + 1);
        for (Node*& k : n->args)
            walk(k, inner, depth + 1);
        loopDepth_ -= loops;
    }

  private:
    Program& prog_;
    Obj* fn_;
    std::unordered_set<const Obj*> temps_;
    // The registers the new locals may take and the function's live ranges, found when a
    // condition first has a repeat.
    int registers_ = 0;
    int paidRegisters_ = 0;
    // The loops around the condition being looked at.
    int loopDepth_ = 0;
    std::optional<LiveRanges> live_;
    PlacedLocals placed_;

    // Whether the tree under `n` only reads: what can change memory or locals, or read
    // something volatile, is refused.
    bool readsOnly(const Node* n, int depth) const {
        if (!n) return true;
        if (depth > kMaxDepth) return false;
        switch (n->kind) {
        case NodeKind::Num:
        case NodeKind::FNum:
        case NodeKind::LogAnd:
        case NodeKind::LogOr:
        case NodeKind::Not:
        case NodeKind::BitNot:
        case NodeKind::Neg:
        case NodeKind::Cond:
        case NodeKind::Member:
        case NodeKind::Addr:
        case NodeKind::Deref:
        case NodeKind::Cast:
        case NodeKind::PtrAdd:
        case NodeKind::PtrSub:
        case NodeKind::PtrDiff: break;
        case NodeKind::Var:
            if (n->var->isVolatile) return false;
            break;
        case NodeKind::Assign: // a local of this pass, set by an inner condition
            if (!isTemp(n->lhs)) return false;
            break;
        default:
            if (!isBinaryOperationThatCannotTrap(n->kind)) return false;
        }
        if (n->type && is64(n->type)) return false; // its arithmetic may call a runtime routine
        if (n->kind != NodeKind::Var && n->var) return false;
        return readsOnly(n->lhs, depth + 1) && readsOnly(n->rhs, depth + 1) &&
               readsOnly(n->cond, depth + 1) && readsOnly(n->then, depth + 1) &&
               readsOnly(n->els, depth + 1);
    }

    bool isTemp(const Node* n) const {
        return n && n->kind == NodeKind::Var && temps_.count(n->var);
    }

    // An address computed without a cast to a pointer type.
    static bool plainAddress(const Node* n, int depth) {
        if (!n) return true;
        if (depth > kMaxDepth) return false;
        if (n->kind == NodeKind::Cast && n->type && n->type->kind == TypeKind::Ptr) return false;
        if (n->kind == NodeKind::Member) return false;
        return plainAddress(n->lhs, depth + 1) && plainAddress(n->rhs, depth + 1) &&
               plainAddress(n->cond, depth + 1) && plainAddress(n->then, depth + 1) &&
               plainAddress(n->els, depth + 1);
    }

    // A word that the code generator loads from memory each time the tree is evaluated, through
    // an address it computes (a named variable's load takes one instruction: a register of its
    // own would save little, and may cost saving that register on every call).
    static bool isLoad(const Node* n, int depth) {
        return isWordValue(n->type) && n->kind == NodeKind::Deref &&
               plainAddress(n->lhs, depth + 1);
    }

    // A load that runs, or one of this pass's locals that is set, on every path (in `slot`).
    struct Available {
        Node** slot;
        Obj* temp; // the local already holding it, or null
    };
    using Loads = std::vector<Available>;

    // The loads of `slot` that run whenever it is evaluated.
    void always(Node*& slot, Loads& out, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::Assign && isTemp(n->lhs)) {
            out.push_back({&slot, n->lhs->var});
            return;
        }
        if (isLoad(n, depth)) out.push_back({&slot, nullptr});
        switch (n->kind) {
        case NodeKind::LogAnd:
        case NodeKind::LogOr: always(n->lhs, out, depth + 1); return;
        case NodeKind::Cond: always(n->cond, out, depth + 1); return;
        case NodeKind::Addr: lvalueParts(n->lhs, out, depth + 1); return;
        case NodeKind::Member: lvalueParts(n->lhs, out, depth + 1); return;
        default: always(n->lhs, out, depth + 1); always(n->rhs, out, depth + 1);
        }
    }

    // What evaluating lvalue `slot` loads (its address's loads, never the object itself).
    void lvalueParts(Node*& slot, Loads& out, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::Deref)
            always(n->lhs, out, depth + 1);
        else if (n->kind == NodeKind::Member)
            lvalueParts(n->lhs, out, depth + 1);
        else if (n->kind != NodeKind::Var)
            always(slot, out, depth);
    }

    // The loads that have run when `slot` ends true (or false).
    void whenEnds(Node*& slot, bool value, Loads& out, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        const NodeKind both = value ? NodeKind::LogAnd : NodeKind::LogOr;
        if (n->kind == both) {
            whenEnds(n->lhs, value, out, depth + 1);
            whenEnds(n->rhs, value, out, depth + 1);
        } else if (n->kind == NodeKind::Not) {
            whenEnds(n->lhs, !value, out, depth + 1);
        } else {
            always(slot, out, depth);
        }
    }

    // The places in `slot` where the word `load` is loaded again.
    static void repeats(Node*& slot, const Node* load, std::vector<Node**>& out, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (sameTree(n, load) && isLoad(n, depth)) {
            out.push_back(&slot);
            return;
        }
        switch (n->kind) {
        case NodeKind::Addr:
        case NodeKind::Member: repeatsInLvalue(n->lhs, load, out, depth + 1); return;
        case NodeKind::Assign: repeats(n->rhs, load, out, depth + 1); return; // a local's value
        default:
            for (Node** k : {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els})
                repeats(*k, load, out, depth + 1);
        }
    }

    // The same in lvalue `slot`, whose object itself is not loaded, only its address's parts.
    static void repeatsInLvalue(Node*& slot, const Node* load, std::vector<Node**>& out,
                                int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::Deref)
            repeats(n->lhs, load, out, depth + 1);
        else if (n->kind == NodeKind::Member)
            repeatsInLvalue(n->lhs, load, out, depth + 1);
        else if (n->kind != NodeKind::Var)
            repeats(slot, load, out, depth);
    }

    // Bottom-up over the && and || under `slot`: the right side's repeats of the loads that
    // have run when it starts.
    void share(Node*& slot, const Node* outerLoop, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        for (Node** k : {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els})
            share(*k, outerLoop, depth + 1);
        if (!isLogical(n)) return;
        Loads available;
        whenEnds(n->lhs, n->kind == NodeKind::LogAnd, available, depth + 1);
        for (const Available& a : available) {
            Node* first = *a.slot;
            const Node* load = a.temp ? first->rhs : first;
            std::vector<Node**> found;
            repeats(n->rhs, load, found, depth + 1);
            if (found.empty()) continue;
            Obj* t = a.temp;
            if (!t) {
                if (!takeRegister(outerLoop)) return;
                t = newLocal(prog_, fn_, first->type, first->pos);
                temps_.insert(t);
                Node* set = prog_.newNode(NodeKind::Assign, first->pos);
                set->type = first->type;
                set->lhs = varNode(prog_, t, first->pos);
                set->rhs = first;
                *a.slot = set;
            }
            for (Node** f : found)
                *f = varNode(prog_, t, (*f)->pos);
        }
    }

    // Whether a register is free over the loop for one more local, which it then takes. In a
    // loop inside another, any register the allocator has; in an outermost loop, which may run
    // only a few times per call, only the ones the function pays for anyway: the argument
    // registers a function that calls nothing leaves free, and as many callee-saved ones as it
    // has locals to keep in registers (a callee-saved register used for the first time costs
    // its save and restore on every call).
    bool takeRegister(const Node* outerLoop) {
        if (!live_) {
            registers_ = newLocalRegisters(fn_);
            live_.emplace(fn_);
            paidRegisters_ = paidWordRegisters(fn_, *live_, registers_);
        }
        const int registers = loopDepth_ >= 2 ? registers_ : paidRegisters_;
        return placed_.take(fn_, *live_, live_->loop(outerLoop), registers);
    }
};

} // namespace

void shareRepeatedLoads(Program& prog, Obj* fn) {
    LoadSharer(prog, fn).walk(fn->body, nullptr, 0);
}

} // namespace corvida::lcc

// Loop-invariant code motion of constants: an integer constant that the code generator would
// load into a register on every iteration of a loop (an operand without an immediate form:
// the value stored to memory, a multiplier, a divisor, the left operand of an operation, the
// right operand of == or != other than zero) is loaded once, into a new local, before the
// outermost loop around it, and the loop reads that local instead.
//
// Needs: the trees as they will be compiled (it runs after strength reduction, whose pointers
// it counts as busy registers); a loop that control enters only through its head (no label
// inside it, no case label of a switch outside it), else the local's assignment could be
// skipped; a register free over the whole loop (live_ranges.h): on the stack the local would
// cost a load per use, as much as the constant did.
// Does: per outermost loop (or, when that loop is refused, per loop inside it), the constants
// grouped by value and type, the most used first (weighted by loop nesting as the allocator
// weighs them), while registers last; each group gets one local, assigned right before the
// loop.
// Keeps: every load and store of the source, in the same order (a fresh local, never addressed,
// only holds the word the constant's load would have produced: a constant of a type narrower
// than int is taken only when its value is already that type's), the evaluation order of
// everything else, and the loops' exits. Long long, floating and _Bool constants, bit-field
// stores and constants outside loops are left as they are.
#include "live_ranges.h"
#include "loop_counter.h"
#include "optimize.h"
#include "statement_entries.h"

#include "types.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isPow2(int64_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

bool isWordInteger(const Type* t) {
    return t && isInteger(t) && !is64(t) && t->kind != TypeKind::Bool && t->size == 4;
}

// An integer constant whose value is the word the code generator loads for it.
bool hoistableConstant(const Node* n) {
    if (!n || n->kind != NodeKind::Num || !n->type || !isInteger(n->type) || is64(n->type) ||
        n->type->kind == TypeKind::Bool)
        return false;
    const int64_t v = n->value;
    switch (n->type->size) {
    case 1: return n->type->isUnsigned ? v >= 0 && v <= 0xff : v >= -0x80 && v <= 0x7f;
    case 2: return n->type->isUnsigned ? v >= 0 && v <= 0xffff : v >= -0x8000 && v <= 0x7fff;
    case 4: return v >= INT32_MIN && v <= INT32_MAX;
    default: return false;
    }
}

bool isComparison(NodeKind k) {
    return k == NodeKind::Eq || k == NodeKind::Ne || k == NodeKind::Lt || k == NodeKind::Le;
}

// A local the code generator will likely keep in a register: storing to it takes no store.
bool likelyRegister(const Node* lv) {
    return lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic &&
           !lv->var->addressTaken && !lv->var->isVolatile;
}

// Whether the code generator loads constant operand `c` of `parent` into a register each time
// (its immediate forms and $0 cover the rest; codegen_expr.cpp).
bool loadedEachTime(const Node* parent, const Node* c) {
    if (!hoistableConstant(c)) return false;
    const NodeKind k = parent->kind;
    if (k == NodeKind::Assign)
        return parent->rhs == c && isInteger(parent->lhs->type) && !is64(parent->lhs->type) &&
               parent->lhs->type->kind != TypeKind::Bool && !likelyRegister(parent->lhs) &&
               !(parent->lhs->kind == NodeKind::Member && parent->lhs->member->isBitField);
    if (!isBinaryOperation(k)) return false;
    if (!isWordInteger(parent->lhs->type) || !isWordInteger(parent->rhs->type) ||
        !isWordInteger(parent->type))
        return false;
    const int64_t v = c->value;
    if (parent->lhs == c)
        return !(isComparison(k) && k != NodeKind::Eq && k != NodeKind::Ne && v == 0);
    const bool u = parent->type->isUnsigned;
    const bool unsignedPow2 = u && isPow2(static_cast<uint32_t>(v));
    switch (k) {
    case NodeKind::Mul: return v != 0 && !isPow2(static_cast<int32_t>(v));
    case NodeKind::Div: return v != 1 && !unsignedPow2;
    case NodeKind::Mod: return !unsignedPow2;
    case NodeKind::Eq:
    case NodeKind::Ne: return v != 0;
    default: return false;
    }
}

bool isLoop(const Node* n) {
    return n->kind == NodeKind::For || n->kind == NodeKind::DoWhile;
}

class ConstantHoister {
  public:
    ConstantHoister(Program& prog, Obj* fn) : prog_(prog), fn_(fn) {}

    // Finds the outermost loops under `slot`.
    void outside(Node*& slot, int depth = 0) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (isLoop(n)) {
            hoist(slot, depth);
            return;
        }
        for (Node** k :
             {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els, &n->init, &n->inc, &n->callee})
            outside(*k, depth + 1);
        for (Node*& k : n->body)
            outside(k, depth + 1);
        for (Node*& k : n->args)
            outside(k, depth + 1);
    }

  private:
    struct Use {
        Node** slot;
        int weight;
    };
    // A constant's value and what its type is made of (never the type's address, which would
    // order the groups differently from one run to the next).
    using Key = std::tuple<int64_t, TypeKind, int, bool>;
    static Key keyOf(const Node* c) {
        return {c->value, c->type->kind, c->type->size, c->type->isUnsigned};
    }

    Program& prog_;
    Obj* fn_;
    // The function's registers and live ranges, found when a loop first has constants to move.
    int registers_ = 0;
    std::optional<LiveRanges> live_;

    int freeRegisters(const Node* loop) {
        if (!live_) {
            registers_ = newLocalRegisters(fn_);
            live_.emplace(fn_);
        }
        return registers_ -
               busyWordRegisters(fn_, *live_, reachOfLocals(fn_, *live_, live_->loop(loop)));
    }

    // The constants of `loop` (in `slot`) go to new locals set right before it; a loop that
    // cannot take them passes the question to the loops inside it.
    void hoist(Node*& slot, int depth) {
        Node* loop = slot;
        std::map<Key, std::vector<Use>> groups;
        bool tooDeep = false;
        if (!enteredFromInside(loop, kMaxDepth))
            for (Node** k : {&loop->cond, &loop->then, &loop->inc})
                collect(*k, groups, 8, depth + 1, tooDeep);
        int budget = groups.empty() || tooDeep ? 0 : freeRegisters(loop);
        if (budget <= 0) {
            // the loop's own parts, where inner loops may still take their constants
            for (Node** k : {&loop->init, &loop->cond, &loop->then, &loop->inc})
                outside(*k, depth + 1);
            return;
        }
        std::vector<std::pair<int, const Key*>> byWeight;
        for (const auto& [key, uses] : groups) {
            int weight = 0;
            for (const Use& u : uses)
                weight = std::min(weight + u.weight, 1 << 24);
            byWeight.push_back({weight, &key});
        }
        // the heaviest first; ties in the order of value and type
        std::stable_sort(byWeight.begin(), byWeight.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        Node* before = prog_.newNode(NodeKind::Block, loop->pos);
        for (const auto& [weight, key] : byWeight) {
            if (budget <= 0) break;
            const std::vector<Use>& uses = groups[*key];
            Node* first = *uses.front().slot;
            Obj* t = newLocal(prog_, fn_, first->type, first->pos);
            before->body.push_back(assignStatement(prog_, t, first));
            for (const Use& u : uses)
                *u.slot = varNode(prog_, t, (*u.slot)->pos);
            --budget;
        }
        before->body.push_back(loop);
        slot = before;
    }

    // The constants under `slot` that are loaded each time, weighed 8 per loop around them.
    void collect(Node*& slot, std::map<Key, std::vector<Use>>& groups, int weight, int depth,
                 bool& tooDeep) {
        Node* n = slot;
        if (!n) return;
        if (depth > kMaxDepth) {
            tooDeep = true;
            return;
        }
        const int inner = isLoop(n) ? std::min(weight * 8, 1 << 18) : weight;
        for (Node** k : {&n->lhs, &n->rhs}) {
            if (*k && loadedEachTime(n, *k)) {
                groups[keyOf(*k)].push_back({k, weight});
                continue;
            }
            collect(*k, groups, weight, depth + 1, tooDeep);
        }
        // a loop's initialisation runs once per entry to it
        collect(n->init, groups, weight, depth + 1, tooDeep);
        for (Node** k : {&n->cond, &n->then, &n->els, &n->inc})
            collect(*k, groups, isLoop(n) && k != &n->els ? inner : weight, depth + 1, tooDeep);
        collect(n->callee, groups, weight, depth + 1, tooDeep);
        for (Node*& k : n->body)
            collect(k, groups, weight, depth + 1, tooDeep);
        for (Node*& k : n->args)
            collect(k, groups, weight, depth + 1, tooDeep);
    }
};

} // namespace

void hoistLoopConstants(Program& prog, Obj* fn) {
    ConstantHoister(prog, fn).outside(fn->body);
}

} // namespace corvida::lcc

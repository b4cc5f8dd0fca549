// Loop-invariant code motion: a pure word expression inside a loop (pure_expressions.h) whose
// locals the loop never assigns, and which costs instructions each time it runs, is computed
// once, into a new local, right before the loop, and the loop reads that local; an address
// such as `&a[k]` with k unchanged by the loop, or a global's address plus an unchanged
// offset, as much as arithmetic like `i * n + 3`.
//
// Needs: the trees as they will be compiled (it runs after strength reduction, whose pointers
// step and so stay where they are); a loop that control enters only through its head (no label
// inside it, no case label of a switch outside it), else the local's assignment could be
// skipped; a register free over the outermost loop around it (live_ranges.h): on the stack the
// local would cost a load per use.
// Does: from the outermost loop inwards, per loop, the largest pure subtrees whose locals the
// loop (its initialisation included) never assigns, grouped when they compute the same word,
// the heaviest first (cost times 8 per loop around the use inside this one), while registers
// last; each group gets one local set right before the loop. The loops inside then look for
// what is invariant in them only.
// Keeps: every load and store of the source, in the same order (a pure expression reads no
// memory), and every other value: the expression reads only locals the loop never assigns, so
// before the loop it gives the word it gives on each iteration, and it cannot trap, so
// computing it for a loop that runs no times changes nothing. The local has the expression's
// own word type.
#include "live_ranges.h"
#include "loop_counter.h"
#include "optimize.h"
#include "pure_expressions.h"

#include "types.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;
// Distinct expressions weighed per loop: beyond this many the rest stay (a bound on the
// pairwise comparisons in a huge loop).
constexpr size_t kMaxGroups = 64;
// Registers left over the loop for the passes after this one (the loop constants, the shared
// loads), which save a load or a constant per iteration where the cheapest invariant here
// saves one instruction: taking the last register costs more than it gains on the examples.
constexpr int kReserve = 1;

bool isLoop(const Node* n) {
    return n->kind == NodeKind::For || n->kind == NodeKind::DoWhile;
}

class InvariantHoister {
  public:
    InvariantHoister(Program& prog, Obj* fn) : prog_(prog), fn_(fn) {}

    // Finds the loops under `slot`; `outerLoop` is the outermost loop around.
    void walk(Node*& slot, const Node* outerLoop, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (isLoop(n)) {
            hoist(slot, outerLoop ? outerLoop : n, depth);
            return;
        }
        for (Node** k :
             {&n->lhs, &n->rhs, &n->cond, &n->then, &n->els, &n->init, &n->inc, &n->callee})
            walk(*k, outerLoop, depth + 1);
        for (Node*& k : n->body)
            walk(k, outerLoop, depth + 1);
        for (Node*& k : n->args)
            walk(k, outerLoop, depth + 1);
    }

  private:
    struct Group {
        std::vector<Node**> uses;
        int weight = 0;
    };

    Program& prog_;
    Obj* fn_;
    // The registers the new locals may take and the function's live ranges, found when a loop
    // first has something to move.
    int registers_ = 0;
    std::optional<LiveRanges> live_;
    PlacedLocals placed_;

    // The invariants of `loop` (in `slot`) go to new locals set right before it; then the loops
    // inside it get their turn.
    void hoist(Node*& slot, const Node* outerLoop, int depth) {
        Node* loop = slot;
        std::vector<Group> groups;
        if (!enteredFromInside(loop, 0, 0)) {
            std::unordered_set<const Obj*> assigned;
            bool tooDeep = false;
            assignedLocals(loop, assigned, tooDeep);
            if (!tooDeep)
                for (Node** k : {&loop->cond, &loop->then, &loop->inc})
                    collect(*k, false, assigned, groups, 1, depth + 1);
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.weight > b.weight; });
        Node* before = nullptr;
        for (const Group& g : groups) {
            if (!takeRegister(outerLoop)) break;
            Node* first = *g.uses.front();
            Obj* t = newLocal(prog_, fn_, first->type, first->pos);
            if (!before) before = prog_.newNode(NodeKind::Block, loop->pos);
            before->body.push_back(assignStatement(prog_, t, first));
            for (Node** u : g.uses)
                *u = varNode(prog_, t, (*u)->pos);
        }
        for (Node** k : {&loop->init, &loop->cond, &loop->then, &loop->inc})
            walk(*k, outerLoop, depth + 1);
        if (before) {
            before->body.push_back(loop);
            slot = before;
        }
    }

    // The largest pure subtrees under `slot` that read no local in `assigned` and cost
    // something, weighed by cost and 8 per loop around them; `asAddress` when `slot` is the
    // address of an access.
    void collect(Node*& slot, bool asAddress, const std::unordered_set<const Obj*>& assigned,
                 std::vector<Group>& groups, int weight, int depth, bool moved = false) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return;
        if (isPureWord(n, assigned)) {
            // a value that goes to a register of its own (an argument, a local) would take a
            // move from the new local instead of its last instruction
            const int cost = evaluationCost(n, asAddress) - (moved ? 1 : 0);
            if (cost > 0) add(&slot, std::min(cost * weight, 1 << 24), groups);
            return; // the parts of a pure tree cost no more than the whole
        }
        const int inner = isLoop(n) ? std::min(weight * 8, 1 << 18) : weight;
        // the base of an access's address is free: its label or frame offset goes into the
        // access, as does a constant offset
        const bool address =
            n->kind == NodeKind::Deref ||
            (asAddress && (n->kind == NodeKind::PtrAdd || n->kind == NodeKind::PtrSub));
        collect(n->lhs, address, assigned, groups, weight, depth + 1, n->kind == NodeKind::Return);
        const bool toLocal = n->kind == NodeKind::Assign && n->lhs->kind == NodeKind::Var;
        collect(n->rhs, false, assigned, groups, weight, depth + 1, toLocal);
        // a loop's initialisation runs once per entry to it, its other parts per iteration
        collect(n->init, false, assigned, groups, weight, depth + 1);
        for (Node** k : {&n->cond, &n->then, &n->inc})
            collect(*k, false, assigned, groups, inner, depth + 1);
        collect(n->els, false, assigned, groups, weight, depth + 1);
        // a callee named by the call costs nothing (`jal f`)
        if (!(n->callee && n->callee->kind == NodeKind::Addr))
            collect(n->callee, false, assigned, groups, weight, depth + 1);
        for (Node*& k : n->body)
            collect(k, false, assigned, groups, weight, depth + 1);
        for (Node*& k : n->args)
            collect(k, false, assigned, groups, weight, depth + 1, true);
    }

    static void add(Node** slot, int weight, std::vector<Group>& groups) {
        for (Group& g : groups)
            if (sameExpression(*g.uses.front(), *slot)) {
                g.uses.push_back(slot);
                g.weight = std::min(g.weight + weight, 1 << 24);
                return;
            }
        if (groups.size() < kMaxGroups) groups.push_back({{slot}, weight});
    }

    // Whether a register is free over `outerLoop` for one more local, which it then takes
    // (even a callee-saved one used for the first time: its save and restore run once per
    // call, the expression once per iteration).
    bool takeRegister(const Node* outerLoop) {
        if (!live_) {
            registers_ = wordRegisters(fn_, makesCalls(fn_->body)) - (fn_->hasVla ? 1 : 0);
            live_.emplace(fn_);
        }
        return placed_.take(fn_, *live_, outerLoop, registers_ - kReserve);
    }
};

} // namespace

void hoistLoopInvariants(Program& prog, Obj* fn) {
    InvariantHoister(prog, fn).walk(fn->body, nullptr, 0);
}

} // namespace corvida::lcc

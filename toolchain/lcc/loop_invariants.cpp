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
#include "statement_entries.h"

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
        std::vector<PureSubtree> found;
        if (!enteredFromInside(loop, kMaxDepth)) {
            std::unordered_set<const Obj*> assigned;
            bool tooDeep = false;
            assignedLocals(loop, assigned, tooDeep);
            if (!tooDeep)
                for (Node** k : {&loop->cond, &loop->then, &loop->inc})
                    largestPureSubtrees(*k, assigned, found, depth + 1);
        }
        std::vector<PureGroup> groups = groupedBySameValue(found, kMaxGroups);
        // the heaviest first: cost times 8 per loop around each use
        for (PureGroup& g : groups)
            for (const PureSubtree& u : g.uses)
                g.weight = std::min(g.weight + std::min(u.cost * u.weight, 1 << 24), 1 << 24);
        std::stable_sort(groups.begin(), groups.end(), [](const PureGroup& a, const PureGroup& b) {
            return a.weight > b.weight;
        });
        Node* before = nullptr;
        for (const PureGroup& g : groups) {
            if (!takeRegister(outerLoop)) break;
            if (!before) before = prog_.newNode(NodeKind::Block, loop->pos);
            before->body.push_back(computeOnce(prog_, fn_, g));
        }
        for (Node** k : {&loop->init, &loop->cond, &loop->then, &loop->inc})
            walk(*k, outerLoop, depth + 1);
        if (before) {
            before->body.push_back(loop);
            slot = before;
        }
    }

    // Whether a register is free over `outerLoop` for one more local, which it then takes
    // (even a callee-saved one used for the first time: its save and restore run once per
    // call, the expression once per iteration).
    bool takeRegister(const Node* outerLoop) {
        if (!live_) {
            registers_ = newLocalRegisters(fn_);
            live_.emplace(fn_);
        }
        return placed_.take(fn_, *live_, live_->loop(outerLoop), registers_ - kReserve);
    }
};

} // namespace

void hoistLoopInvariants(Program& prog, Obj* fn) {
    InvariantHoister(prog, fn).walk(fn->body, nullptr, 0);
}

} // namespace corvida::lcc

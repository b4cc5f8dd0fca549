// Where in a function each local may hold a value, as ranges of positions in a walk of the
// function's tree: two locals whose ranges do not overlap may share a register. Needs: the tree
// as it will be compiled. A local used inside a loop is live over the whole outermost loop
// around that use (its value may go round the loop); one used in an expression is live over the
// whole of the outermost expression around it (the code generator may evaluate the operands in
// any order); parameters are live from the start. A function with a label (a goto may jump
// backwards) or a tree too deep to walk has every local live everywhere.
#pragma once

#include "program.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace corvida::lcc {

struct LiveRange {
    int first = 0;
    int last = -1; // empty while last < first
    bool overlaps(const LiveRange& o) const {
        return first <= last && o.first <= o.last && first <= o.last && o.first <= last;
    }
};

class LiveRanges {
  public:
    explicit LiveRanges(const Obj* fn);
    // The range of local `v`, empty when the tree never names it.
    LiveRange of(const Obj* v) const;
    // The positions of loop node `loop` (a For or DoWhile of the walked tree).
    LiveRange loop(const Node* loop) const;
    bool overlap(const Obj* a, const Obj* b) const { return of(a).overlaps(of(b)); }

  private:
    struct Use {
        const Obj* var;
        const Node* span; // the outermost loop or expression around the use
    };
    void walk(const Node* n, const Node* expr, const Node* outerLoop, int depth);

    int next_ = 0;
    bool everywhere_ = false;
    std::vector<Use> uses_;
    std::unordered_map<const Node*, LiveRange> spans_;
    std::unordered_map<const Obj*, LiveRange> ranges_;
};

// The register budget of the optimising passes that make new locals.
// Registers the allocator can give to integer and pointer locals: the callee-saved ones, and
// in a function that calls nothing the argument registers its parameters leave free.
int wordRegisters(const Obj* fn, bool makesCalls);
// What a pass that makes new locals may count on in `fn`: wordRegisters for the calls it makes,
// less the frame pointer that a function with variable-length arrays keeps.
int newLocalRegisters(const Obj* fn);
// Of `registers`, the ones that `fn` pays for anyway: the argument registers a function that
// calls nothing leaves free, and as many callee-saved ones as it has locals to keep in
// registers (a callee-saved register used for the first time costs its save and restore on
// every call).
int paidWordRegisters(const Obj* fn, const LiveRanges& live, int registers);
// Whether local `v` would take word registers (one, or two for a long long).
bool takesWordRegisters(const Obj* v);
// Whether the tree under `n` calls a function or a runtime routine (a tree too deep to look at
// counts as a call).
bool makesCalls(const Node* n, int depth = 0);
// The word registers that the locals of `fn` live over `span` take.
int busyWordRegisters(const Obj* fn, const LiveRanges& live, const LiveRange& span);
// The positions of `span` and of every word-register local of `fn` live in it: the allocator
// gives registers to the heaviest locals first, so a local live in `span` that also meets the
// locals of a neighbouring loop may lose its register to them, and a new local with it.
LiveRange reachOfLocals(const Obj* fn, const LiveRanges& live, LiveRange span);

// The new locals a pass has placed over outermost loops, which its live ranges (found before
// it made them) do not know.
class PlacedLocals {
  public:
    // Whether `registers` leave one free over the reach of `span` (an outermost loop's
    // positions, or a stretch of code outside loops) for a new local, counting the locals
    // placed over spans whose reach meets it; the local then takes it.
    bool take(const Obj* fn, const LiveRanges& live, const LiveRange& span, int registers);

  private:
    std::vector<std::pair<LiveRange, int>> placed_; // a span, and its locals
};

} // namespace corvida::lcc

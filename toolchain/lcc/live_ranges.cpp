/*
 * Numbers the nodes of a function's tree in walking order and derives from that a range of
 * positions for each local, then answers questions about register pressure from these ranges. The
 * constructor walks the whole tree first, collecting uses and the spans of loops and outermost
 * expressions, and merges them afterwards. The budget functions count the locals that meet a span,
 * and PlacedLocals adds those that a pass has created since the walk.
 */
#include "live_ranges.h"

#include <algorithm>
#include <climits>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 1000;

// Depends on the order of NodeKind: every kind from Return onwards counts as a statement, so an
// expression kind has to stand before it.
bool isStatement(NodeKind k) {
    return k >= NodeKind::Return;
}
bool isLoop(NodeKind k) {
    return k == NodeKind::For || k == NodeKind::DoWhile;
}

} // namespace

LiveRanges::LiveRanges(const Obj* fn) {
    walk(fn->body, nullptr, nullptr, 0);
    for (const Use& u : uses_) {
        // Looked up only now because walk records a node's span when it leaves the node, after the
        // uses inside it.
        const LiveRange s = spans_.at(u.span);
        LiveRange& r = ranges_[u.var];
        // A new entry is empty with first = 0, so it must be overwritten: taking the minimum would
        // stretch every range back to position 0. Later uses widen it; {5,9} and {20,24} give
        // {5,24}, gap included.
        if (r.last < r.first) {
            r = s;
        } else {
            r.first = std::min(r.first, s.first);
            r.last = std::max(r.last, s.last);
        }
    }
    for (const Obj* p : fn->params) {
        auto it = ranges_.find(p);
        if (it != ranges_.end()) it->second.first = 0;
    }
    if (everywhere_)
        for (auto& [v, r] : ranges_)
            r = LiveRange{0, next_};
}

LiveRange LiveRanges::of(const Obj* v) const {
    auto it = ranges_.find(v);
    return it == ranges_.end() ? LiveRange{} : it->second;
}

LiveRange LiveRanges::loop(const Node* loop) const {
    auto it = spans_.find(loop);
    // An unknown loop gets the whole function, the cautious answer.
    return it == spans_.end() ? LiveRange{0, next_} : it->second;
}

void LiveRanges::walk(const Node* n, const Node* expr, const Node* outerLoop, int depth) {
    if (!n) return;
    if (depth > kMaxDepth) {
        everywhere_ = true;
        return;
    }
    const int start = next_++;
    if (n->kind == NodeKind::Label) everywhere_ = true;
    // the outermost expression (a statement inside a statement expression stays in it)
    if (!expr && !isStatement(n->kind)) expr = n;
    if (!outerLoop && isLoop(n->kind)) outerLoop = n;
    if ((n->kind == NodeKind::Var || n->kind == NodeKind::MemZero) && n->var && n->var->isLocal)
        uses_.push_back({n->var, outerLoop ? outerLoop : expr});
    // A For's init is numbered after its body, which does no harm: uses anywhere in the loop take
    // the span of the whole outermost loop.
    for (const Node* c : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        walk(c, expr, outerLoop, depth + 1);
    for (const Node* c : n->body)
        walk(c, expr, outerLoop, depth + 1);
    for (const Node* c : n->args)
        walk(c, expr, outerLoop, depth + 1);
    // The end is the first position after the subtree, so the range also meets one that starts
    // right there.
    if (expr == n || isLoop(n->kind)) spans_[n] = LiveRange{start, next_};
}

int wordRegisters(const Obj* fn, bool makesCalls) {
    int registers = 9;
    if (!makesCalls && !fn->isVariadic) {
        int paramWords = 0;
        // Sizes are rounded up to words: an int and a long long take 1 + 2 = 3, which leaves one
        // argument register and a result of 10. Parameters beyond four words add nothing.
        for (const Obj* p : fn->params)
            paramWords += (p->type->size + 3) / 4;
        registers += paramWords < 4 ? 4 - paramWords : 0;
    }
    return registers;
}

int newLocalRegisters(const Obj* fn) {
    return wordRegisters(fn, makesCalls(fn->body)) - (fn->hasVla ? 1 : 0);
}

int paidWordRegisters(const Obj* fn, const LiveRanges& live, int registers) {
    // The difference is just the spare argument registers, zero in a function that makes calls.
    // With 2 of them, 11 registers and 5 in use the result is 5; with 1 in use it is 2.
    const int freeOnEntry = wordRegisters(fn, makesCalls(fn->body)) - wordRegisters(fn, true);
    const int used = busyWordRegisters(fn, live, LiveRange{0, INT_MAX});
    return std::max(freeOnEntry, std::min(registers, used));
}

bool takesWordRegisters(const Obj* v) {
    return !v->addressTaken && !v->isVolatile && !v->isStatic && isScalar(v->type) &&
           v->type->kind != TypeKind::Array && !isFloating(v->type);
}

bool makesCalls(const Node* n, int depth) {
    constexpr int kMaxCallDepth = 200;
    if (!n || depth > kMaxCallDepth) return n != nullptr;
    if (n->kind == NodeKind::Call) return true;
    // Any other kind of node that carries a variable is counted as a call.
    if (n->var && n->kind != NodeKind::Var && n->kind != NodeKind::MemZero) return true;
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (makesCalls(k, depth + 1)) return true;
    for (const Node* k : n->body)
        if (makesCalls(k, depth + 1)) return true;
    for (const Node* k : n->args)
        if (makesCalls(k, depth + 1)) return true;
    return false;
}

// Adds up all locals that meet the span, even if they do not meet each other: {0,5} and {10,15}
// count as two over {0,20}, though they could share one register.
int busyWordRegisters(const Obj* fn, const LiveRanges& live, const LiveRange& span) {
    int busy = 0;
    for (const Obj* v : fn->locals)
        if (takesWordRegisters(v) && live.of(v).overlaps(span)) busy += is64(v->type) ? 2 : 1;
    return busy;
}

LiveRange reachOfLocals(const Obj* fn, const LiveRanges& live, LiveRange span) {
    // Locals are compared with the original span, not the growing one, so the result does not
    // depend on their order. From {10,20}, a local at {5,12} extends it to {5,20}, but one at
    // {3,6} is not followed.
    const LiveRange inner = span;
    for (const Obj* v : fn->locals) {
        const LiveRange r = live.of(v);
        if (!takesWordRegisters(v) || !r.overlaps(inner)) continue;
        span.first = std::min(span.first, r.first);
        span.last = std::max(span.last, r.last);
    }
    return span;
}

// With 10 registers, 6 busy and 3 taken, one is left and the local gets it; the next call over the
// same span finds 0 and is refused, recording nothing. Spans are positions of one walk, so an
// instance belongs to a single LiveRanges.
bool PlacedLocals::take(const Obj* fn, const LiveRanges& live, const LiveRange& span,
                        int registers) {
    const LiveRange reach = reachOfLocals(fn, live, span);
    int taken = 0;
    for (const auto& [range, count] : placed_)
        if (range.overlaps(reach)) taken += count;
    if (registers - busyWordRegisters(fn, live, reach) - taken <= 0) return false;
    for (auto& [range, count] : placed_)
        if (range.first == span.first && range.last == span.last) {
            ++count;
            return true;
        }
    placed_.push_back({span, 1});
    return true;
}

} // namespace corvida::lcc

// Common subexpressions in straight-line code: a pure word expression (pure_expressions.h)
// that a stretch of statements computes more than once, as in `a[i * n + j] = b[i * n + j]`
// or over two statements, is computed once, into a new local, right before the stretch's
// statement that first uses it, and every use reads that local.
//
// Needs: a stretch of expression statements of one block (ended by a statement of another
// kind, whose condition or value it may still take: an if, a switch, a return), so that no
// label, case label or loop lies inside it; no call in it (nor a runtime routine, nor a
// statement expression, which could hold a label): a value kept over a call costs a
// callee-saved register or a store; none of the expression's locals assigned anywhere from
// the statement of its first use to that of its last one (where in a statement the assignment
// happens does not matter then); the uses saving more instructions than computing the local
// costs; a register free over the stretch, or over the outermost loop around it
// (live_ranges.h).
// Does: per stretch, of the pure subtrees (of every size) that compute the same word over a run
// of statements where their locals keep their values, the one that saves most, then the
// stretch with its new statement is looked at again (a part of the shared expression may be
// repeated elsewhere), while registers last.
// Keeps: every load and store of the source in the same order (a pure expression reads no
// memory and cannot trap, so computing it before its statement changes nothing else), and
// each use's value: its locals keep their values from the new local's assignment to the use.
#include "live_ranges.h"
#include "optimize.h"
#include "pure_expressions.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;
constexpr size_t kMaxGroups = 64;
// Expressions shared per stretch, and the pure subtrees looked at, at most.
constexpr int kMaxShares = 16;
constexpr size_t kMaxSubtrees = 256;

bool isLoop(const Node* n) {
    return n->kind == NodeKind::For || n->kind == NodeKind::DoWhile;
}

// Whether expression `n` calls nothing and holds no statement.
bool straightLine(const Node* n, int depth = 0) {
    if (!n) return true;
    if (depth > kMaxDepth) return false;
    if (n->kind == NodeKind::Call || n->kind == NodeKind::StmtExpr) return false;
    if (n->var && n->kind != NodeKind::Var && n->kind != NodeKind::MemZero) return false;
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els})
        if (!straightLine(k, depth + 1)) return false;
    // (a compound assignment's `inc` only carries the type of its operation)
    return n->args.empty() && n->body.empty() && !n->init && !n->callee &&
           (!n->inc || n->inc->kind == NodeKind::Null);
}

// The locals named under pure expression `n`.
void localsOf(const Node* n, std::vector<const Obj*>& out) {
    if (!n) return;
    if (n->kind == NodeKind::Var) out.push_back(n->var);
    localsOf(n->lhs, out);
    localsOf(n->rhs, out);
}

class SubexpressionSharer {
  public:
    SubexpressionSharer(Program& prog, Obj* fn) : prog_(prog), fn_(fn) {}

    // Finds the blocks under `n`; `outerLoop` is the outermost loop around.
    void walk(Node* n, const Node* outerLoop, int depth) {
        if (!n || depth > kMaxDepth) return;
        if (n->kind == NodeKind::Block) shareInBlock(n, outerLoop);
        const Node* inner = outerLoop ? outerLoop : isLoop(n) ? n : nullptr;
        // a loop's initialisation runs once per entry to it
        walk(n->init, outerLoop, depth + 1);
        for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->inc})
            walk(k, inner, depth + 1);
        for (Node* k : n->body)
            walk(k, inner, depth + 1);
    }

  private:
    // An expression of the stretch: its statement's place in the block, and its slot.
    struct Element {
        Node* block; // the block holding the statement: this one, or a declaration's in it
        size_t statement;
        Node** expression;
        Node* made = nullptr; // a statement of this pass, to go before that one
    };
    struct Insertion {
        Node* block;
        size_t before; // the index of the statement it goes before
        Node* statement;
    };

    Program& prog_;
    Obj* fn_;
    int registers_ = 0;
    int paidRegisters_ = 0;
    std::optional<LiveRanges> live_;
    PlacedLocals placed_;
    std::vector<Insertion> inserted_;
    std::vector<Element> stretch_;   // the stretch being gathered
    std::vector<PureSubtree> found_; // the pure subtrees of the stretch being looked at

    // Whether two of the subtrees found compute the same word (most stretches have no repeat:
    // the check makes nothing).
    bool anyRepeat() const {
        for (size_t a = 0; a < found_.size(); ++a)
            for (size_t b = a + 1; b < found_.size(); ++b)
                if (sameExpression(*found_[a].slot, *found_[b].slot)) return true;
        return false;
    }

    // The expression that statement `s` computes first, when it is of a kind that a stretch
    // may take; `ends` when the stretch stops after it.
    static Node** expressionOf(Node* s, bool& ends) {
        ends = s->kind != NodeKind::ExprStmt;
        Node** e = s->kind == NodeKind::ExprStmt                            ? &s->lhs
                   : s->kind == NodeKind::If || s->kind == NodeKind::Switch ? &s->cond
                   : s->kind == NodeKind::Return                            ? &s->lhs
                                                                            : nullptr;
        return e && *e && straightLine(*e) ? e : nullptr;
    }

    // A declaration's initialisations: a block of expression statements only.
    static bool isDeclaration(const Node* s) {
        return s->kind == NodeKind::Block && !s->body.empty() &&
               std::all_of(s->body.begin(), s->body.end(),
                           [](const Node* k) { return k->kind == NodeKind::ExprStmt; });
    }

    void shareInBlock(Node* block, const Node* outerLoop) {
        inserted_.clear();
        std::vector<Element>& stretch = stretch_;
        stretch.clear();
        auto take = [&](Node* in, size_t i) {
            bool ends = false;
            Node** e = expressionOf(in->body[i], ends);
            if (e) stretch.push_back({in, i, e, nullptr});
            if (!e || ends) {
                share(stretch, outerLoop);
                stretch.clear();
            }
        };
        for (size_t i = 0; i < block->body.size(); ++i) {
            Node* s = block->body[i];
            if (isDeclaration(s))
                for (size_t j = 0; j < s->body.size(); ++j)
                    take(s, j);
            else
                take(block, i);
        }
        share(stretch, outerLoop);
        // each block's new statements in place, in the order they were made
        std::stable_sort(
            inserted_.begin(), inserted_.end(),
            [](const Insertion& a, const Insertion& b) { return a.before < b.before; });
        std::vector<Node*> blocks;
        for (const Insertion& ins : inserted_)
            if (std::find(blocks.begin(), blocks.end(), ins.block) == blocks.end())
                blocks.push_back(ins.block);
        for (Node* b : blocks) {
            NodeList body;
            size_t i = 0;
            for (const Insertion& ins : inserted_) {
                if (ins.block != b) continue;
                for (; i < ins.before; ++i)
                    body.push_back(b->body[i]);
                body.push_back(ins.statement);
            }
            for (; i < b->body.size(); ++i)
                body.push_back(b->body[i]);
            b->body = body;
        }
    }

    // One repeat at a time, the one that saves most, then the stretch with its new statement is
    // looked at again (a part of the shared expression may be repeated elsewhere too).
    void share(std::vector<Element>& stretch, const Node* outerLoop) {
        for (int round = 0; round < kMaxShares && !stretch.empty(); ++round) {
            found_.clear();
            const std::unordered_set<const Obj*> none;
            for (size_t k = 0; k < stretch.size() && found_.size() < kMaxSubtrees; ++k) {
                const size_t before = found_.size();
                pureSubtrees(*stretch[k].expression, none, found_);
                for (size_t f = before; f < found_.size(); ++f)
                    found_[f].place = k;
            }
            if (!anyRepeat()) break;
            std::vector<std::unordered_set<const Obj*>> assigned(stretch.size());
            bool tooDeep = false;
            for (size_t k = 0; k < stretch.size(); ++k)
                assignedLocals(*stretch[k].expression, assigned[k], tooDeep);
            if (tooDeep) break;
            PureGroup best;
            for (const PureGroup& g : groupedBySameValue(found_, kMaxGroups)) {
                std::vector<PureGroup> runs;
                splitIntoRuns(g, assigned, runs);
                for (PureGroup& r : runs) {
                    r.weight = -evaluationCost(*r.uses.front().slot, false);
                    for (const PureSubtree& u : r.uses)
                        r.weight += u.cost;
                    if (r.weight > best.weight) best = r;
                }
            }
            if (best.weight <= 0) break;
            const size_t first = best.uses.front().place;
            const size_t last = best.uses.back().place;
            if (!takeRegister(outerLoop, *stretch[first].expression, *stretch[last].expression))
                break;
            Node* made = computeOnce(prog_, fn_, best);
            Element e = stretch[first];
            e.expression = &made->lhs;
            e.made = made;
            stretch.insert(stretch.begin() + static_cast<std::ptrdiff_t>(first), e);
        }
        for (const Element& e : stretch)
            if (e.made) inserted_.push_back({e.block, e.statement, e.made});
    }

    // The runs of `group`'s uses over which none of its locals is assigned (from the statement
    // of the run's first use to that of its last), of two uses or more.
    static void splitIntoRuns(const PureGroup& group,
                              const std::vector<std::unordered_set<const Obj*>>& assigned,
                              std::vector<PureGroup>& runs) {
        if (group.uses.size() < 2) return;
        std::vector<const Obj*> locals;
        localsOf(*group.uses.front().slot, locals);
        auto changes = [&](size_t k) {
            return std::any_of(locals.begin(), locals.end(),
                               [&](const Obj* v) { return assigned[k].count(v) != 0; });
        };
        PureGroup run;
        size_t checked = 0; // the elements of the run so far, up to here, assign none of them
        for (const PureSubtree& u : group.uses) {
            const size_t k = u.place;
            if (!run.uses.empty()) {
                bool kept = true;
                for (size_t j = checked; kept && j <= k; ++j)
                    kept = !changes(j);
                if (!kept) {
                    if (run.uses.size() >= 2) runs.push_back(run);
                    run.uses.clear();
                }
            }
            if (run.uses.empty() && changes(k)) continue;
            run.uses.push_back(u);
            checked = k + 1;
        }
        if (run.uses.size() >= 2) runs.push_back(run);
    }

    // Whether a register is free for a new local from `from` to `to` (or over the outermost
    // loop around), which it then takes.
    bool takeRegister(const Node* outerLoop, const Node* from, const Node* to) {
        if (!live_) {
            registers_ = newLocalRegisters(fn_);
            live_.emplace(fn_);
            paidRegisters_ = paidWordRegisters(fn_, *live_, registers_);
        }
        // outside loops the stretch runs once per call: only a register paid for anyway
        if (!outerLoop)
            return placed_.take(fn_, *live_,
                                LiveRange{live_->loop(from).first, live_->loop(to).last},
                                paidRegisters_);
        return placed_.take(fn_, *live_, live_->loop(outerLoop), registers_);
    }
};

} // namespace

void shareCommonSubexpressions(Program& prog, Obj* fn) {
    SubexpressionSharer(prog, fn).walk(fn->body, nullptr, 0);
}

} // namespace corvida::lcc

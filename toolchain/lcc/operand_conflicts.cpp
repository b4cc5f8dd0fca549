#include "operand_conflicts.h"

#include "node_children.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

struct Mention {
    const Obj* local;
    bool written;
};

bool isStore(NodeKind k) {
    return k == NodeKind::Assign || k == NodeKind::OpAssign || k == NodeKind::PreInc ||
           k == NodeKind::PostInc;
}

// Operations whose operands run one after the other, each finished before the next starts.
bool sequencesOperands(NodeKind k) {
    return k == NodeKind::Comma || k == NodeKind::Cond || k == NodeKind::LogAnd ||
           k == NodeKind::LogOr || k == NodeKind::StmtExpr || k >= NodeKind::Return;
}

// The mentions of every tree being looked at sit in one stack, each operand's run after the one
// before: looking at a node allocates nothing once the stacks have grown.
class ConflictFinder {
  public:
    ConflictFinder(const std::function<const Obj*(const Node*)>& occurrence,
                   std::set<const Obj*>& out, int maxDepth)
        : occurrence_(occurrence), out_(out), maxDepth_(maxDepth) {}

    bool complete = true;

    // Pushes what the tree under `n` names, each local once; nothing for a statement outside any
    // expression, which no operand holds.
    void walk(Node* n, bool inExpression, int depth) {
        if (!n) return;
        if (const Obj* v = occurrence_(n)) {
            mentions_.push_back(Mention{v, false});
            return;
        }
        if (depth > maxDepth_) {
            complete = false;
            return;
        }
        const size_t start = mentions_.size();
        const size_t firstBound = bounds_.size();
        const auto operand = [&](Node* k) {
            walk(k, inExpression || (k && k->kind < NodeKind::Return), depth + 1);
            bounds_.push_back(mentions_.size());
        };
        forEachChild(n, [&](Node* k) { operand(k); });
        if (mentions_.size() > start) check(n, start, firstBound);
        bounds_.resize(firstBound);
        if (n->kind >= NodeKind::Return && !inExpression)
            mentions_.resize(start);
        else
            merge(start);
    }

  private:
    const std::function<const Obj*(const Node*)>& occurrence_;
    std::set<const Obj*>& out_;
    int maxDepth_;
    std::vector<Mention> mentions_;
    std::vector<size_t> bounds_; // where each operand's mentions end

    // The operands of `n`: mentions_ from `start`, split at bounds_ from `firstBound`.
    void check(const Node* n, size_t start, size_t firstBound) {
        const Obj* stored = isStore(n->kind) && n->lhs ? occurrence_(n->lhs) : nullptr;
        if (stored) {
            // the first operand is the stored local itself
            mentions_[start].written = true;
            if (n->kind == NodeKind::OpAssign && bounds_.size() > firstBound + 1 &&
                writes(bounds_[firstBound], bounds_[firstBound + 1], stored))
                out_.insert(stored);
            return;
        }
        if (sequencesOperands(n->kind)) return;
        size_t from = start;
        for (size_t i = firstBound; i < bounds_.size(); from = bounds_[i++])
            for (size_t m = from; m < bounds_[i]; ++m)
                if (mentions_[m].written &&
                    (names(start, from, mentions_[m].local) ||
                     names(bounds_[i], mentions_.size(), mentions_[m].local)))
                    out_.insert(mentions_[m].local);
    }

    bool names(size_t from, size_t to, const Obj* v) const {
        for (size_t m = from; m < to; ++m)
            if (mentions_[m].local == v) return true;
        return false;
    }
    bool writes(size_t from, size_t to, const Obj* v) const {
        for (size_t m = from; m < to; ++m)
            if (mentions_[m].local == v && mentions_[m].written) return true;
        return false;
    }

    // Each local once among the mentions from `start`, written if any of them writes it.
    void merge(size_t start) {
        size_t kept = start;
        for (size_t m = start; m < mentions_.size(); ++m) {
            size_t k = start;
            while (k < kept && mentions_[k].local != mentions_[m].local)
                ++k;
            if (k < kept)
                mentions_[k].written = mentions_[k].written || mentions_[m].written;
            else
                mentions_[kept++] = mentions_[m];
        }
        mentions_.resize(kept);
    }
};

} // namespace

bool findOperandConflicts(Node* body, const std::function<const Obj*(const Node*)>& occurrence,
                          std::set<const Obj*>& out, int maxDepth) {
    ConflictFinder finder(occurrence, out, maxDepth);
    finder.walk(body, false, 0);
    return finder.complete;
}

} // namespace corvida::lcc

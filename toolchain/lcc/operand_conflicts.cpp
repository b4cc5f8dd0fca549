#include "operand_conflicts.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvida::lcc {

namespace {

struct Mention {
    const Obj* local;
    bool written;
};
using Mentions = std::vector<Mention>;

bool isStore(NodeKind k) {
    return k == NodeKind::Assign || k == NodeKind::OpAssign || k == NodeKind::PreInc ||
           k == NodeKind::PostInc;
}

// Operations whose operands run one after the other, each finished before the next starts.
bool sequencesOperands(NodeKind k) {
    return k == NodeKind::Comma || k == NodeKind::Cond || k == NodeKind::LogAnd ||
           k == NodeKind::LogOr || k == NodeKind::StmtExpr || k >= NodeKind::Return;
}

class ConflictFinder {
  public:
    ConflictFinder(const std::function<const Obj*(const Node*)>& occurrence,
                   std::set<const Obj*>& out, int maxDepth)
        : occurrence_(occurrence), out_(out), maxDepth_(maxDepth) {}

    bool complete = true;

    // What the tree under `n` names; nothing for a statement outside any expression, which no
    // operand holds.
    Mentions walk(Node* n, bool inExpression, int depth) {
        Mentions here;
        if (!n) return here;
        if (const Obj* v = occurrence_(n)) {
            here.push_back(Mention{v, false});
            return here;
        }
        std::vector<Mentions> operands;
        const bool statement = n->kind >= NodeKind::Return;
        const auto operand = [&](Node* k) {
            operands.push_back(walk(k, inExpression || k->kind < NodeKind::Return, depth + 1));
        };
        if (depth > maxDepth_) {
            complete = false;
            return here;
        }
        for (Node* k : {n->lhs, n->rhs, n->callee, n->cond, n->then, n->els, n->init, n->inc})
            if (k) operand(k);
        for (Node* k : n->args)
            operand(k);
        for (Node* k : n->body)
            operand(k);
        const Obj* stored = isStore(n->kind) && n->lhs ? occurrence_(n->lhs) : nullptr;
        if (stored) {
            // operands[0] is the stored local itself
            operands[0][0].written = true;
            const bool rhsWrites = operands.size() > 1 && writes(operands[1], stored);
            if (n->kind == NodeKind::OpAssign && rhsWrites) out_.insert(stored);
        } else if (!sequencesOperands(n->kind)) {
            for (size_t i = 0; i < operands.size(); ++i)
                for (const Mention& m : operands[i])
                    if (m.written)
                        for (size_t j = 0; j < operands.size(); ++j)
                            if (j != i && names(operands[j], m.local)) out_.insert(m.local);
        }
        if (statement && !inExpression) return here;
        for (const Mentions& o : operands)
            for (const Mention& m : o)
                add(here, m);
        return here;
    }

  private:
    const std::function<const Obj*(const Node*)>& occurrence_;
    std::set<const Obj*>& out_;
    int maxDepth_;

    static bool names(const Mentions& ms, const Obj* v) {
        return std::any_of(ms.begin(), ms.end(), [&](const Mention& m) { return m.local == v; });
    }
    static bool writes(const Mentions& ms, const Obj* v) {
        return std::any_of(ms.begin(), ms.end(),
                           [&](const Mention& m) { return m.local == v && m.written; });
    }
    static void add(Mentions& ms, const Mention& m) {
        for (Mention& have : ms)
            if (have.local == m.local) {
                have.written = have.written || m.written;
                return;
            }
        ms.push_back(m);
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

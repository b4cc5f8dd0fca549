// What inlining's two halves share: finding a call's copied body and copying a tree with fresh
// objects and fresh loop labels.
#pragma once

#include "node_children.h"
#include "program.h"

#include <map>
#include <utility>
#include <vector>

namespace corvida::lcc::inline_trees {

using ObjMap = std::map<const Obj*, Obj*>;

inline Obj* directCallee(const Node* n) {
    if (n->kind != NodeKind::Call || !n->callee || n->callee->kind != NodeKind::Addr)
        return nullptr;
    const Node* target = n->callee->lhs;
    if (!target || target->kind != NodeKind::Var || !target->var->isFunction) return nullptr;
    return target->var;
}

// The body that `call` may become, when its callee qualifies and was defined before `limit`.
inline const InlineBody* inlineTarget(const Program& prog, const Node* call, int limit) {
    const Obj* callee = directCallee(call);
    if (!callee) return nullptr;
    const auto it = prog.inlining.byFunction.find(callee);
    if (it == prog.inlining.byFunction.end()) return nullptr;
    const InlineBody& b = it->second;
    if (b.order >= limit || call->funcType != b.funcType || call->retBuffer ||
        call->args.size() != b.params.size())
        return nullptr;
    return &b;
}

// New numbers for the labels of the loops in one copy of a body (two copies of a loop in one
// function must not share its labels).
// The placeholders stay below the labels of code made while parsing (kFirstEarlyLabel) and
// above any a parse can count.
constexpr int kCopiedLabels = 1 << 29;

class FreshLabels {
  public:
    FreshLabels(Program& prog, const Obj* fn) : prog_(prog), fn_(fn) {}
    int operator()(int old) {
        for (const auto& [from, to] : renumbered_)
            if (from == old) return to;
        // a function's entry is made only when a copy brings it a loop
        int& taken = prog_.inlining.copiedLabels[fn_];
        renumbered_.push_back({old, kCopiedLabels + taken++});
        return renumbered_.back().second;
    }

  private:
    Program& prog_;
    const Obj* fn_;
    std::vector<std::pair<int, int>> renumbered_;
};

// A copy of `n` with the objects of `objs` replaced, and with the labels of its loops (and of
// their break and continue statements) renumbered when `labels` is given.
inline Node* copyTree(NodeArena& arena, const Node* n, const ObjMap& objs,
                      FreshLabels* labels = nullptr) {
    if (!n) return nullptr;
    Node* c = arena.make();
    *c = *n;
    auto mapped = [&](Obj* o) {
        const auto it = objs.find(o);
        return it == objs.end() ? o : it->second;
    };
    if (c->var) c->var = mapped(c->var);
    if (c->retBuffer) c->retBuffer = mapped(c->retBuffer);
    if (labels) {
        if (c->breakLabel >= 0) c->breakLabel = (*labels)(c->breakLabel);
        if (c->continueLabel >= 0) c->continueLabel = (*labels)(c->continueLabel);
        if (c->kind == NodeKind::Break || c->kind == NodeKind::Continue)
            c->label = (*labels)(c->label);
    }
    forEachChild(c, [&](Node*& k) { k = copyTree(arena, k, objs, labels); });
    return c;
}

} // namespace corvida::lcc::inline_trees

// Copies of a loop body for the iteration after it. Needs: a body without loops, switches or
// labels (so that no label is defined twice) whose only iteration-dependent values are the
// pointers that step with the loop. Keeps: the original body untouched; the copy shares only
// objects (locals, members, types) with it.
#include "loop_counter.h"

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool smallAndPlain(const Node* n, int& budget, int depth) {
    if (!n) return true;
    if (--budget < 0 || depth > kMaxDepth) return false;
    switch (n->kind) {
    case NodeKind::For:
    case NodeKind::DoWhile:
    case NodeKind::Switch:
    case NodeKind::Case:
    case NodeKind::Label:
    case NodeKind::StmtExpr:
    case NodeKind::StackAlloc:
    case NodeKind::StackRestore: return false;
    default: break;
    }
    for (const Node* c : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (!smallAndPlain(c, budget, depth + 1)) return false;
    for (const Node* c : n->body)
        if (!smallAndPlain(c, budget, depth + 1)) return false;
    for (const Node* c : n->args)
        if (!smallAndPlain(c, budget, depth + 1)) return false;
    return n->cases.empty() && !n->defaultCase;
}

} // namespace

bool unrollable(const Node* body, int maxNodes) {
    int budget = maxNodes;
    return smallAndPlain(body, budget, 0);
}

Node* nextIteration(Program& prog, const Node* n, const std::map<const Obj*, uint32_t>& steps) {
    if (!n) return nullptr;
    if (n->kind == NodeKind::Var) {
        auto step = steps.find(n->var);
        if (step != steps.end()) {
            Node* p = prog.newNode(NodeKind::PtrAdd, n->pos);
            *p = *n;
            p->kind = NodeKind::PtrAdd;
            p->var = nullptr;
            p->lhs = prog.newNode(NodeKind::Var, n->pos);
            *p->lhs = *n;
            p->rhs = prog.newNode(NodeKind::Num, n->pos);
            p->rhs->type = prog.types.intT;
            p->rhs->value = static_cast<int32_t>(step->second);
            p->scale = 1;
            return p;
        }
    }
    Node* c = prog.newNode(n->kind, n->pos);
    *c = *n;
    for (Node** k : {&c->lhs, &c->rhs, &c->cond, &c->then, &c->els, &c->init, &c->inc, &c->callee})
        *k = nextIteration(prog, *k, steps);
    for (Node*& k : c->body)
        k = nextIteration(prog, k, steps);
    for (Node*& k : c->args)
        k = nextIteration(prog, k, steps);
    return c;
}

} // namespace corvida::lcc

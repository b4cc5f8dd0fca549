// Trip counts of counted loops, and the constant substitution that retires their counter.
// Needs: sema's trees (comparisons as Lt/Le with swapped operands for > and >=). Keeps: the
// trees it does not return; substituteConstant rewrites only the tree it is given.
#include "loop_counter.h"

#include "types.h"

#include <limits>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isWordInteger(const Type* t) {
    return t && isInteger(t) && t->size == 4 && !is64(t);
}

// A constant as a value of an integer type of 32 bits with the given signedness.
int64_t wordValue(int64_t v, bool isUnsigned) {
    return isUnsigned ? static_cast<int64_t>(static_cast<uint32_t>(v))
                      : static_cast<int64_t>(static_cast<int32_t>(v));
}

bool isVar(const Node* n, const Obj* k) {
    return n && n->kind == NodeKind::Var && n->var == k;
}

// The statement of `init` that is `k = constant`; null when there is none.
Node** firstAssignment(Node*& init, const Obj* k) {
    auto matches = [&](const Node* s) {
        return s && s->kind == NodeKind::ExprStmt && s->lhs && s->lhs->kind == NodeKind::Assign &&
               isVar(s->lhs->lhs, k) && s->lhs->rhs && s->lhs->rhs->kind == NodeKind::Num;
    };
    if (matches(init)) return &init;
    if (init && init->kind == NodeKind::Block)
        for (Node*& s : init->body)
            if (matches(s)) return &s;
    return nullptr;
}

// Ceiling of a / b for a >= 0, b > 0.
int64_t ceilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

} // namespace

bool countedLoop(Node* loop, const Obj* k, uint32_t step, CountedLoop& out) {
    if (!loop || loop->kind != NodeKind::For || !isWordInteger(k->type)) return false;
    Node** assignment = firstAssignment(loop->init, k);
    if (!assignment || usesOf(loop->init, k) != 1) return false;
    const Node* c = loop->cond;
    if (!c || (c->kind != NodeKind::Lt && c->kind != NodeKind::Le && c->kind != NodeKind::Ne))
        return false;
    const bool kLeft = isVar(c->lhs, k);
    const Node* bound = kLeft ? c->rhs : c->lhs;
    if (!(kLeft ? true : isVar(c->rhs, k)) || !bound) return false;
    const bool isUnsigned = k->type->isUnsigned;
    if (!isWordInteger(c->lhs->type) || !isWordInteger(c->rhs->type) ||
        c->lhs->type->isUnsigned != isUnsigned || c->rhs->type->isUnsigned != isUnsigned)
        return false;
    const int64_t lo = isUnsigned ? 0 : std::numeric_limits<int32_t>::min();
    const int64_t hi =
        isUnsigned ? std::numeric_limits<uint32_t>::max() : std::numeric_limits<int32_t>::max();
    const int64_t a = wordValue((*assignment)->lhs->rhs->value, isUnsigned);
    const int64_t s = static_cast<int32_t>(step);
    if (s == 0) return false;
    if (bound->kind == NodeKind::Var && bound->var != k && c->kind == NodeKind::Lt) {
        // k < bound stepping up by one stops at bound exactly, and bound < k stepping down
        // likewise: k never wraps, whatever the bound
        if (s != (kLeft ? 1 : -1)) return false;
        out.first = a;
        out.trips = 0;
        out.firstAssignment = assignment;
        out.bound = bound;
        out.maxTrips = static_cast<uint64_t>(kLeft ? hi - a : a - lo);
        return out.maxTrips >= 1;
    }
    if (bound->kind != NodeKind::Num) return false;
    int64_t b = wordValue(bound->value, isUnsigned);
    int64_t trips = 0;
    if (c->kind == NodeKind::Ne) {
        if ((b - a) % s != 0 || (b - a) / s < 0) return false;
        trips = (b - a) / s;
    } else if (kLeft) {
        // k < b, or k <= b as k < b + 1: counting up to the bound
        if (c->kind == NodeKind::Le) ++b;
        if (s < 0) return false;
        trips = a < b ? ceilDiv(b - a, s) : 0;
    } else {
        // b < k, or b <= k as b - 1 < k: counting down to the bound
        if (c->kind == NodeKind::Le) --b;
        if (s > 0) return false;
        trips = a > b ? ceilDiv(a - b, -s) : 0;
    }
    // every value k takes, up to the one that fails the test, is in range: no wrapping
    const int64_t last = a + trips * s;
    if (trips < 1 || last < lo || last > hi) return false;
    out.first = a;
    out.trips = static_cast<uint64_t>(trips);
    out.firstAssignment = assignment;
    out.bound = nullptr;
    out.maxTrips = out.trips;
    return true;
}

int usesOf(const Node* n, const Obj* k, int depth) {
    if (!n) return 0;
    if (depth > kMaxDepth) return 1;
    int uses = isVar(n, k) ? 1 : 0;
    for (const Node* c : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        uses += usesOf(c, k, depth + 1);
    for (const Node* c : n->body)
        uses += usesOf(c, k, depth + 1);
    for (const Node* c : n->args)
        uses += usesOf(c, k, depth + 1);
    return uses;
}

void countUses(const Node* n, std::unordered_map<const Obj*, int>& uses, int depth) {
    if (!n) return;
    if (depth > kMaxDepth) {
        // too deep to look at: count it as a use of everything it could name
        uses[nullptr] += 1;
        return;
    }
    if (n->kind == NodeKind::Var && n->var->isLocal) ++uses[n->var];
    for (const Node* c : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        countUses(c, uses, depth + 1);
    for (const Node* c : n->body)
        countUses(c, uses, depth + 1);
    for (const Node* c : n->args)
        countUses(c, uses, depth + 1);
}

Node* substituteConstant(Program& prog, Node* e, const Obj* k, int64_t value, int depth) {
    if (!e || depth > kMaxDepth) return e;
    if (isVar(e, k)) {
        Node* n = prog.newNode(NodeKind::Num, e->pos);
        n->type = e->type;
        n->value = static_cast<int32_t>(static_cast<uint32_t>(value));
        return n;
    }
    for (Node** c : {&e->lhs, &e->rhs, &e->cond, &e->then, &e->els, &e->init, &e->inc, &e->callee})
        *c = substituteConstant(prog, *c, k, value, depth + 1);
    for (Node*& c : e->body)
        c = substituteConstant(prog, c, k, value, depth + 1);
    for (Node*& c : e->args)
        c = substituteConstant(prog, c, k, value, depth + 1);
    auto isNum = [](const Node* n) { return n && n->kind == NodeKind::Num; };
    auto isZero = [&](const Node* n) { return isNum(n) && n->value == 0; };
    switch (e->kind) {
    case NodeKind::Cast:
        // between 32-bit integer types a constant keeps its bits
        if (isWordInteger(e->type) && isNum(e->lhs) && isWordInteger(e->lhs->type)) {
            Node* n = prog.newNode(NodeKind::Num, e->pos);
            n->type = e->type;
            n->value = e->lhs->value;
            return n;
        }
        break;
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
        if (!isWordInteger(e->type)) break;
        if (isNum(e->lhs) && isNum(e->rhs)) {
            const uint32_t l = static_cast<uint32_t>(e->lhs->value),
                           r = static_cast<uint32_t>(e->rhs->value);
            const uint32_t v = e->kind == NodeKind::Add   ? l + r
                               : e->kind == NodeKind::Sub ? l - r
                                                          : l * r;
            Node* n = prog.newNode(NodeKind::Num, e->pos);
            n->type = e->type;
            n->value = static_cast<int32_t>(v);
            return n;
        }
        // x + 0 and x - 0 are x when x is a word of the same type
        if (e->kind != NodeKind::Mul && isZero(e->rhs) && e->lhs->type == e->type) return e->lhs;
        break;
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub:
        if (isZero(e->rhs) && e->lhs->type == e->type) return e->lhs;
        break;
    default: break;
    }
    return e;
}

bool enteredFromInside(const Node* n, int switchDepth, int depth) {
    if (!n) return false;
    if (depth > kMaxDepth) return true;
    if (n->kind == NodeKind::Label) return true;
    if (n->kind == NodeKind::Case && switchDepth == 0) return true;
    if (n->kind == NodeKind::Switch) ++switchDepth;
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (enteredFromInside(k, switchDepth, depth + 1)) return true;
    for (const Node* k : n->body)
        if (enteredFromInside(k, switchDepth, depth + 1)) return true;
    for (const Node* k : n->args)
        if (enteredFromInside(k, switchDepth, depth + 1)) return true;
    return false;
}

bool continuesTo(const Node* n, int continueLabel, int depth) {
    if (!n) return false;
    if (depth > kMaxDepth) return true;
    if (n->kind == NodeKind::Continue && n->label == continueLabel) return true;
    for (const Node* c : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (continuesTo(c, continueLabel, depth + 1)) return true;
    for (const Node* c : n->body)
        if (continuesTo(c, continueLabel, depth + 1)) return true;
    for (const Node* c : n->args)
        if (continuesTo(c, continueLabel, depth + 1)) return true;
    return false;
}

Obj* newLocal(Program& prog, Obj* fn, Type* type, const SourcePos& pos) {
    Obj* v = prog.newObj();
    v->type = type;
    v->pos = pos;
    v->isLocal = true;
    fn->locals.push_back(v);
    return v;
}

Node* varNode(Program& prog, Obj* v, const SourcePos& pos) {
    Node* n = prog.newNode(NodeKind::Var, pos);
    n->type = v->type;
    n->var = v;
    return n;
}

Node* assignStatement(Program& prog, Obj* v, Node* value) {
    Node* n = prog.newNode(NodeKind::Assign, value->pos);
    n->type = v->type;
    n->lhs = varNode(prog, v, value->pos);
    n->rhs = value;
    Node* s = prog.newNode(NodeKind::ExprStmt, value->pos);
    s->lhs = n;
    return s;
}

} // namespace corvida::lcc

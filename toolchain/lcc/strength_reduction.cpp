// Induction-variable strength reduction of addresses in counted loops: `a[i][k]` inside
// `for (...; ...; k++)` becomes a pointer that steps by the row's size, instead of an index
// multiplied and added on every iteration.
//
// Needs: a `for` or `while` loop that steps a 32-bit integer local `k` by `k++`, `k--`, `k += c`
// or `k -= c`, either in its increment or in a statement of the body's own block, where `k` has
// no address, is not volatile and is changed nowhere else in the loop; no label inside the loop
// and no case label of a switch outside it (control enters only through the loop's head).
// Does: each maximal pointer expression of the loop's condition and body that is affine in `k`
// over values the loop never changes (constants, unchanged locals without an address, addresses
// of objects) becomes a new pointer local. It is set from the same expression right after the
// loop's initialisation and advanced by the expression's stride times c right after `k` steps,
// so it equals the expression wherever the loop reads it. The code generator computes both
// forms modulo 2^32, so X(k + c) = X(k) + c * stride exactly, whatever the values.
// Keeps: every load and store of the source, in the same order (only address arithmetic moves;
// it has no side effects and cannot trap), and the loop's control flow. Inner loops are reduced
// first, so an inner loop's starting pointer can in turn step with the outer loop.
#include "optimize.h"

#include "types.h"

#include <cstdint>
#include <map>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

// Registers the allocator can give to integer and pointer locals: the callee-saved ones, and
// in a function that calls nothing the argument registers its parameters leave free.
int registerBudget(const Obj* fn, bool makesCalls) {
    int budget = 9;
    if (!makesCalls && !fn->isVariadic) {
        int paramWords = 0;
        for (const Obj* p : fn->params)
            paramWords += (p->type->size + 3) / 4;
        budget += paramWords < 4 ? 4 - paramWords : 0;
    }
    for (const Obj* v : fn->locals)
        if (!v->addressTaken && !v->isVolatile && !v->isStatic && isScalar(v->type) &&
            v->type->kind != TypeKind::Array && !isFloating(v->type))
            budget -= is64(v->type) ? 2 : 1;
    return budget;
}

bool makesCalls(const Node* n, int depth = 0) {
    if (!n || depth > kMaxDepth) return n != nullptr;
    if (n->kind == NodeKind::Call) return true;
    if (n->var && n->kind != NodeKind::Var && n->kind != NodeKind::MemZero) return true;
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        if (makesCalls(k, depth + 1)) return true;
    for (const Node* k : n->body)
        if (makesCalls(k, depth + 1)) return true;
    for (const Node* k : n->args)
        if (makesCalls(k, depth + 1)) return true;
    return false;
}

bool isWord(const Type* t) {
    return t && t->size == 4 && (t->kind == TypeKind::Ptr || (isInteger(t) && !is64(t)));
}

// What a loop changes, and whether control can enter it other than through its head.
struct LoopFacts {
    std::map<const Obj*, int> writes;
    bool enteredFromOutside = false;
    bool tooDeep = false;
};

void survey(const Node* n, LoopFacts& f, int switchDepth, int depth) {
    if (!n) return;
    if (depth > kMaxDepth) {
        f.tooDeep = true;
        return;
    }
    switch (n->kind) {
    case NodeKind::Label: f.enteredFromOutside = true; break;
    case NodeKind::Case:
        if (switchDepth == 0) f.enteredFromOutside = true;
        break;
    case NodeKind::Switch: ++switchDepth; break;
    case NodeKind::Assign:
    case NodeKind::OpAssign:
    case NodeKind::PreInc:
    case NodeKind::PostInc:
    case NodeKind::VaStart:
    case NodeKind::VaArg:
    case NodeKind::MemZero:
    case NodeKind::Addr:
        if (n->lhs && n->lhs->kind == NodeKind::Var) ++f.writes[n->lhs->var];
        break;
    default: break;
    }
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        survey(k, f, switchDepth, depth + 1);
    for (const Node* k : n->body)
        survey(k, f, switchDepth, depth + 1);
    for (const Node* k : n->args)
        survey(k, f, switchDepth, depth + 1);
}

class Affine {
  public:
    Affine(const Obj* k, const LoopFacts& facts) : k_(k), facts_(facts) {}

    // Whether `e` is X0 + k * stride with X0 unchanged by the loop and no side effects; its
    // stride in `e`'s own units (bytes for a pointer), modulo 2^32.
    bool of(const Node* e, uint32_t& stride, int depth = 0) const {
        if (!e || !e->type || depth > kMaxDepth) return false;
        const Type* t = e->type;
        if (!(isInteger(t) || t->kind == TypeKind::Ptr) || is64(t)) return false;
        uint32_t l = 0, r = 0;
        switch (e->kind) {
        case NodeKind::Num: stride = 0; return true;
        case NodeKind::Var:
            if (e->var == k_) {
                stride = 1;
                return true;
            }
            stride = 0;
            return unchanged(e->var);
        case NodeKind::Addr: return addressOf(e->lhs, stride, depth + 1);
        case NodeKind::Cast:
            if (!of(e->lhs, l, depth + 1)) return false;
            if (l != 0 && !(isWord(t) && isWord(e->lhs->type))) return false;
            stride = l;
            return true;
        case NodeKind::Neg:
            if (!of(e->lhs, l, depth + 1)) return false;
            stride = 0u - l;
            return word(e, stride);
        case NodeKind::Add:
        case NodeKind::Sub:
            if (!of(e->lhs, l, depth + 1) || !of(e->rhs, r, depth + 1)) return false;
            stride = e->kind == NodeKind::Add ? l + r : l - r;
            return word(e, stride);
        case NodeKind::Mul:
            if (!of(e->lhs, l, depth + 1) || !of(e->rhs, r, depth + 1)) return false;
            if (l == 0 && r == 0)
                stride = 0;
            else if (e->rhs->kind == NodeKind::Num)
                stride = l * static_cast<uint32_t>(e->rhs->value);
            else if (e->lhs->kind == NodeKind::Num)
                stride = r * static_cast<uint32_t>(e->lhs->value);
            else
                return false;
            return word(e, stride);
        case NodeKind::Shl:
            if (!of(e->lhs, l, depth + 1) || !of(e->rhs, r, depth + 1) || r != 0) return false;
            if (l == 0) {
                stride = 0;
                return true;
            }
            if (e->rhs->kind != NodeKind::Num || e->rhs->value < 0 || e->rhs->value > 31)
                return false;
            stride = l << e->rhs->value;
            return word(e, stride);
        case NodeKind::BitAnd:
        case NodeKind::BitOr:
        case NodeKind::BitXor:
        case NodeKind::Shr:
            // loop-invariant only
            if (!of(e->lhs, l, depth + 1) || !of(e->rhs, r, depth + 1) || l != 0 || r != 0)
                return false;
            stride = 0;
            return true;
        case NodeKind::PtrAdd:
        case NodeKind::PtrSub:
            if (!of(e->lhs, l, depth + 1) || !of(e->rhs, r, depth + 1)) return false;
            r *= static_cast<uint32_t>(e->scale);
            stride = e->kind == NodeKind::PtrAdd ? l + r : l - r;
            return word(e, stride);
        default: return false;
        }
    }

  private:
    const Obj* k_;
    const LoopFacts& facts_;

    // A varying value must be a whole word: narrower arithmetic would wrap differently.
    static bool word(const Node* e, uint32_t stride) { return stride == 0 || isWord(e->type); }

    bool unchanged(const Obj* v) const {
        return v->isLocal && !v->isStatic && !v->addressTaken && !v->isVolatile &&
               !facts_.writes.count(v);
    }

    // The address of lvalue `lv` (computing it reads nothing).
    bool addressOf(const Node* lv, uint32_t& stride, int depth) const {
        if (!lv || depth > kMaxDepth) return false;
        switch (lv->kind) {
        case NodeKind::Var: stride = 0; return true;
        case NodeKind::Deref: return of(lv->lhs, stride, depth + 1);
        case NodeKind::Member:
            if (!lv->lhs || !lv->lhs->type ||
                !(lv->lhs->type->kind == TypeKind::Struct ||
                  lv->lhs->type->kind == TypeKind::Union))
                return false;
            if (lv->lhs->kind != NodeKind::Var && lv->lhs->kind != NodeKind::Deref &&
                lv->lhs->kind != NodeKind::Member)
                return false;
            return addressOf(lv->lhs, stride, depth + 1);
        default: return false;
        }
    }
};

bool isPow2(int64_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// About how many instructions the code generator spends on address expression `e` each time
// it is evaluated (a global array indexed by a register folds its symbol into the access).
int addressCost(const Node* e, int depth = 0) {
    if (!e || depth > kMaxDepth) return 0;
    switch (e->kind) {
    case NodeKind::Num:
    case NodeKind::Var: return 0;
    case NodeKind::Addr:
        if (e->lhs && e->lhs->kind == NodeKind::Var) return e->lhs->var->isLocal ? 1 : 0;
        return addressCost(e->lhs, depth + 1);
    case NodeKind::Deref:
    case NodeKind::Cast: return addressCost(e->lhs, depth + 1);
    case NodeKind::Mul:
        return 1 + (e->rhs && e->rhs->kind == NodeKind::Num && !isPow2(e->rhs->value)) +
               addressCost(e->lhs, depth + 1) + addressCost(e->rhs, depth + 1);
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub: {
        const bool globalBase = e->lhs && e->lhs->kind == NodeKind::Addr && e->lhs->lhs &&
                                e->lhs->lhs->kind == NodeKind::Var && !e->lhs->lhs->var->isLocal;
        const bool constant = e->rhs && e->rhs->kind == NodeKind::Num;
        int c = addressCost(e->lhs, depth + 1) + addressCost(e->rhs, depth + 1);
        if (!constant) c += (e->scale != 1) + (e->scale != 1 && !isPow2(e->scale)) + !globalBase;
        return c;
    }
    default: return 1 + addressCost(e->lhs, depth + 1) + addressCost(e->rhs, depth + 1);
    }
}

// The loop's step: k and how much one increment adds to it.
bool loopStep(const Node* inc, const Obj*& k, uint32_t& step) {
    if (!inc) return false;
    if (inc->kind == NodeKind::ExprStmt) inc = inc->lhs;
    if (!inc || !inc->lhs || inc->lhs->kind != NodeKind::Var) return false;
    const Obj* v = inc->lhs->var;
    if (!v->isLocal || v->isStatic || v->addressTaken || v->isVolatile || !isWord(v->type) ||
        v->type->kind == TypeKind::Ptr)
        return false;
    if (inc->kind == NodeKind::PreInc || inc->kind == NodeKind::PostInc) {
        step = static_cast<uint32_t>(inc->scale);
    } else if (inc->kind == NodeKind::OpAssign &&
               (inc->op == NodeKind::Add || inc->op == NodeKind::Sub) && inc->rhs &&
               inc->rhs->kind == NodeKind::Num) {
        step = static_cast<uint32_t>(inc->rhs->value);
        if (inc->op == NodeKind::Sub) step = 0u - step;
    } else {
        return false;
    }
    k = v;
    return true;
}

class Reducer {
  public:
    Reducer(Program& prog, Obj* fn)
        : prog_(prog), fn_(fn), budget_(registerBudget(fn, makesCalls(fn->body))) {}

    void loops(Node* n, int depth = 0) {
        if (!n || depth > kMaxDepth) return;
        for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc})
            loops(k, depth + 1);
        for (Node* k : n->body)
            loops(k, depth + 1);
        if (n->kind == NodeKind::For) reduce(n);
    }

  private:
    struct Induced {
        Obj* pointer;
        Node* start;
        uint32_t stride;
    };

    Program& prog_;
    Obj* fn_;
    int budget_;

    void reduce(Node* loop) {
        if (budget_ <= 0) return;
        LoopFacts facts;
        survey(loop->cond, facts, 0, 0);
        survey(loop->then, facts, 0, 0);
        survey(loop->inc, facts, 0, 0);
        if (facts.tooDeep || facts.enteredFromOutside) return;
        // k steps in the increment, or in a statement of the body's own block (a `while` loop
        // that counts down); the pointers step right after it, so they always match k.
        const Obj* k = nullptr;
        uint32_t step = 0;
        NodeList* stepList = nullptr;
        size_t stepAt = 0;
        if (!loopStep(loop->inc, k, step) || facts.writes[k] != 1) {
            k = nullptr;
            if (!loop->then || loop->then->kind != NodeKind::Block) return;
            NodeList& body = loop->then->body;
            for (size_t i = 0; i < body.size() && !k; ++i)
                if (loopStep(body[i], k, step) && facts.writes[k] == 1) {
                    stepList = &body;
                    stepAt = i;
                } else {
                    k = nullptr;
                }
            if (!k) return;
        }
        const Affine affine(k, facts);
        std::vector<Induced> induced;
        replace(loop->cond, affine, induced, 0);
        replace(loop->then, affine, induced, 0);
        if (induced.empty()) return;
        Node* init = block(loop->pos);
        if (loop->init) init->body.push_back(loop->init);
        std::vector<Node*> advances;
        for (const Induced& i : induced) {
            init->body.push_back(assign(i.pointer, i.start));
            Node* advance = node(NodeKind::PtrAdd, i.pointer->type, loop->pos);
            advance->lhs = var(i.pointer, loop->pos);
            advance->rhs = node(NodeKind::Num, prog_.types.intT, loop->pos);
            advance->rhs->value = static_cast<int32_t>(i.stride * step);
            advance->scale = 1;
            advances.push_back(assign(i.pointer, advance));
        }
        loop->init = init;
        if (stepList) {
            stepList->insert(stepList->begin() + static_cast<std::ptrdiff_t>(stepAt) + 1,
                             advances.begin(), advances.end());
            return;
        }
        Node* inc = block(loop->pos);
        inc->body.push_back(loop->inc);
        inc->body.insert(inc->body.end(), advances.begin(), advances.end());
        loop->inc = inc;
    }

    // Replaces the maximal pointer expressions of `slot`'s tree that step with the loop.
    void replace(Node*& slot, const Affine& affine, std::vector<Induced>& induced, int depth) {
        Node* e = slot;
        if (!e || depth > kMaxDepth || budget_ <= 0) return;
        uint32_t stride = 0;
        // a pointer costs one addition per iteration: worth it from two instructions saved
        if ((e->kind == NodeKind::PtrAdd || e->kind == NodeKind::PtrSub) && affine.of(e, stride) &&
            stride != 0 && addressCost(e) >= 2) {
            Obj* p = prog_.newObj();
            p->type = e->type;
            p->pos = e->pos;
            p->isLocal = true;
            fn_->locals.push_back(p);
            --budget_;
            induced.push_back({p, e, stride});
            slot = var(p, e->pos);
            return;
        }
        for (Node** k :
             {&e->lhs, &e->rhs, &e->cond, &e->then, &e->els, &e->init, &e->inc, &e->callee})
            replace(*k, affine, induced, depth + 1);
        for (Node*& k : e->body)
            replace(k, affine, induced, depth + 1);
        for (Node*& k : e->args)
            replace(k, affine, induced, depth + 1);
    }

    Node* node(NodeKind kind, Type* t, const SourcePos& pos) {
        Node* n = prog_.newNode(kind, pos);
        n->type = t;
        return n;
    }
    Node* block(const SourcePos& pos) { return prog_.newNode(NodeKind::Block, pos); }
    Node* var(Obj* v, const SourcePos& pos) {
        Node* n = node(NodeKind::Var, v->type, pos);
        n->var = v;
        return n;
    }
    Node* assign(Obj* v, Node* value) {
        Node* n = node(NodeKind::Assign, v->type, value->pos);
        n->lhs = var(v, value->pos);
        n->rhs = value;
        Node* s = prog_.newNode(NodeKind::ExprStmt, value->pos);
        s->lhs = n;
        return s;
    }
};

} // namespace

void reduceLoopAddressing(Program& prog, Obj* fn) {
    Reducer(prog, fn).loops(fn->body);
}

} // namespace corvida::lcc

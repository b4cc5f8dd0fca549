// Induction-variable strength reduction of addresses in counted loops: `a[i][k]` inside
// `for (...; ...; k++)` becomes a pointer that steps by the row's size, instead of an index
// multiplied and added on every iteration.
//
// Needs: a `for` or `while` loop that steps a 32-bit integer local `k` by `k++`, `k--`, `k += c`
// or `k -= c`, either in its increment or in a statement of the body's own block, where `k` has
// no address, is not volatile and is changed nowhere else in the loop; no label inside the loop
// and no case label of a switch outside it (control enters only through the loop's head).
// Does: the maximal pointer expressions of the loop's condition and body that are affine in `k`
// over values the loop never changes (constants, unchanged locals without an address, addresses
// of objects) are grouped by what they are apart from a constant offset; a group worth it gets a
// new pointer local, and its members become that pointer plus their offsets. The pointer is set
// from the group's first expression right after the loop's initialisation and advanced by the
// expression's stride times c right after `k` steps, so it equals the expression wherever the
// loop reads it. The code generator computes both forms modulo 2^32, so X(k + c) = X(k) +
// c * stride exactly, whatever the values. A counted `for` whose counter is used only in such
// addresses retires the counter (see retire()): the loop then tests a pointer against its end,
// and a small body with an even trip count runs twice per test.
// Keeps: every load and store of the source, in the same order (only address arithmetic moves;
// it has no side effects and cannot trap), and the loop's exits. Inner loops are reduced first,
// so an inner loop's starting pointer can in turn step with the outer loop.
#include "live_ranges.h"
#include "loop_counter.h"
#include "optimize.h"

#include "types.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;
// Loop bodies up to this many nodes are unrolled by two when their counter retires.
constexpr int kMaxUnrolledNodes = 40;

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

// Index `idx` of a pointer addition without its constant terms, which go to `elements`: word
// additions and subtractions of constants and the casts between word types around them change
// no bit of the sum modulo 2^32. Null when the index is a constant.
const Node* withoutConstant(const Node* idx, uint32_t& elements) {
    while (idx) {
        if (idx->kind == NodeKind::Num) {
            elements += static_cast<uint32_t>(idx->value);
            return nullptr;
        }
        if (!isWord(idx->type)) return idx;
        if (idx->kind == NodeKind::Cast && isWord(idx->lhs->type)) {
            idx = idx->lhs;
        } else if (idx->kind == NodeKind::Add && idx->rhs->kind == NodeKind::Num) {
            elements += static_cast<uint32_t>(idx->rhs->value);
            idx = idx->lhs;
        } else if (idx->kind == NodeKind::Add && idx->lhs->kind == NodeKind::Num) {
            elements += static_cast<uint32_t>(idx->lhs->value);
            idx = idx->rhs;
        } else if (idx->kind == NodeKind::Sub && idx->rhs->kind == NodeKind::Num) {
            elements -= static_cast<uint32_t>(idx->rhs->value);
            idx = idx->lhs;
        } else {
            return idx;
        }
    }
    return idx;
}

// The tree under `e` as text: equal texts, equal trees (of expressions without side effects).
void describeTree(const Node* e, std::string& out, int depth) {
    if (!e || depth > kMaxDepth) {
        out += e ? "?" : "-";
        return;
    }
    const Type* t = e->type;
    out += std::to_string(static_cast<int>(e->kind)) + ":";
    if (t)
        out += std::to_string(static_cast<int>(t->kind)) + "," + std::to_string(t->size) +
               (t->isUnsigned ? "u" : "s");
    out += ":" + std::to_string(e->value) + ":" + std::to_string(e->scale) + ":" +
           std::to_string(reinterpret_cast<uintptr_t>(e->var)) + ":" +
           std::to_string(reinterpret_cast<uintptr_t>(e->member)) + "(";
    describeTree(e->lhs, out, depth + 1);
    out += ",";
    describeTree(e->rhs, out, depth + 1);
    out += ")";
}

// Pointer expression `e` as text without its constant byte offset, which goes to `bytes`: two
// expressions with the same text differ by their offsets alone.
void describeAddress(const Node* e, std::string& out, uint32_t& bytes, int depth) {
    if (depth <= kMaxDepth && (e->kind == NodeKind::PtrAdd || e->kind == NodeKind::PtrSub) &&
        isWord(e->rhs->type)) {
        uint32_t elements = 0;
        const Node* idx = withoutConstant(e->rhs, elements);
        describeAddress(e->lhs, out, bytes, depth + 1);
        const uint32_t delta = elements * static_cast<uint32_t>(e->scale);
        bytes += e->kind == NodeKind::PtrAdd ? delta : 0u - delta;
        if (idx) {
            out += e->kind == NodeKind::PtrAdd ? "+" : "-";
            out += std::to_string(e->scale) + "*";
            describeTree(idx, out, depth + 1);
        }
        return;
    }
    describeTree(e, out, depth);
}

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
        : prog_(prog), fn_(fn), registers_(wordRegisters(fn, makesCalls(fn->body))), live_(fn) {
        countUses(fn->body, uses_);
    }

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
    const int registers_;
    // Where the function's own locals live, and the pointers made so far with the loops they
    // live in: a loop's pointers need registers that no local live in the loop holds.
    const LiveRanges live_;
    std::vector<LiveRange> made_;
    LiveRange loop_;
    int budget_ = 0;
    // Uses of each local in the function before any loop is reduced; retiring a counter and
    // moving address expressions leave the counts of the other locals as they are.
    std::unordered_map<const Obj*, int> uses_;

    // Registers free for new pointers in `loop`.
    int freeRegisters(const LiveRange& loop) const {
        int free = registers_ - busyWordRegisters(fn_, live_, loop);
        for (const LiveRange& r : made_)
            free -= r.overlaps(loop);
        return free;
    }

    void reduce(Node* loop) {
        loop_ = live_.loop(loop);
        budget_ = freeRegisters(loop_);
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
        // A counter the loop uses only to index memory retires: every address it is part of
        // becomes a pointer, however cheap, and the loop tests a pointer instead.
        CountedLoop counted;
        std::vector<Candidate> found;
        collect(loop->cond, affine, found, 0, false);
        collect(loop->then, affine, found, 0, false);
        const std::vector<Group> groups = grouped(found);
        const bool retiring =
            !stepList && retirable(loop, k, step, affine, counted) && worthRetiring(groups);
        std::vector<Induced> induced;
        replace(found, groups, induced, retiring ? 0 : 2);
        if (induced.empty()) return;
        if (retiring && retire(loop, k, step, counted, induced)) return;
        Node* init = block(loop->pos);
        if (loop->init) init->body.push_back(loop->init);
        std::vector<Node*> advances;
        for (const Induced& i : induced) {
            init->body.push_back(assign(i.pointer, i.start));
            advances.push_back(assign(i.pointer, stepped(i.pointer, i.stride * step)));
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

    // Whether counter `k` of `loop` can retire: the loop is counted, k is used nowhere outside
    // it, no `continue` would skip the pointers' steps once the loop is a do-while, and inside
    // the body k is used only in addresses that step with it, few enough for the registers.
    bool retirable(Node* loop, const Obj* k, uint32_t step, const Affine& affine,
                   CountedLoop& counted) const {
        if (k->isParam || !countedLoop(loop, k, step, counted) ||
            continuesTo(loop->then, loop->continueLabel))
            return false;
        int inLoop = 0;
        for (const Node* part : {loop->init, loop->cond, loop->inc, loop->then})
            inLoop += usesOf(part, k);
        auto total = uses_.find(k);
        if (uses_.count(nullptr) || total == uses_.end() || total->second != inLoop) return false;
        uint32_t boundStride = 0;
        if (counted.bound && !(affine.of(counted.bound, boundStride) && boundStride == 0))
            return false;
        int addresses = 0;
        return onlyInAddresses(loop->then, k, affine, addresses, 0) && addresses <= budget_;
    }

    // Whether every use of k under `e` is inside a pointer expression that steps with the loop;
    // counts those expressions.
    static bool onlyInAddresses(const Node* e, const Obj* k, const Affine& affine, int& count,
                                int depth) {
        if (!e) return true;
        if (depth > kMaxDepth) return false;
        uint32_t stride = 0;
        if ((e->kind == NodeKind::PtrAdd || e->kind == NodeKind::PtrSub) && affine.of(e, stride) &&
            stride != 0) {
            ++count;
            return true;
        }
        if (e->kind == NodeKind::Var && e->var == k) return false;
        for (const Node* c : {e->lhs, e->rhs, e->cond, e->then, e->els, e->init, e->inc, e->callee})
            if (!onlyInAddresses(c, k, affine, count, depth + 1)) return false;
        for (const Node* c : e->body)
            if (!onlyInAddresses(c, k, affine, count, depth + 1)) return false;
        for (const Node* c : e->args)
            if (!onlyInAddresses(c, k, affine, count, depth + 1)) return false;
        return true;
    }

    // Retires k: the loop becomes { init; do { body; step pointers } while (p != end); }, with
    // the pointers starting from their expressions at k's first value and `end` the value of
    // one of them, p, after the last iteration. Exact because the body runs `trips` >= 1 times
    // and p != end at every earlier test: p advances by m (mod 2^32) per iteration, and no
    // multiple d * m with 0 < d < trips is 0 mod 2^32. A small body with an even trip count is
    // unrolled: { body; body with every pointer one step on; step pointers twice } per test,
    // where the tests see p at an even number of steps, still short of end until the last.
    // False (nothing changed) when no pointer has such a step.
    bool retire(Node* loop, const Obj* k, uint32_t step, const CountedLoop& counted,
                const std::vector<Induced>& induced) {
        if (usesOf(loop->then, k) != 0) return false;
        const Induced* tested = nullptr;
        for (const Induced& i : induced) {
            const uint32_t m = i.stride * step;
            if (m == 0) continue;
            int zeros = 0;
            while (!((m >> zeros) & 1u))
                ++zeros;
            const bool scalable = static_cast<int32_t>(m) != INT32_MIN;
            if (counted.maxTrips <= (uint64_t{1} << (32 - zeros)) && scalable) {
                tested = &i;
                break;
            }
        }
        if (!tested) return false;
        *counted.firstAssignment = prog_.newNode(NodeKind::Null, loop->pos);
        Node* init = block(loop->pos);
        if (loop->init) init->body.push_back(loop->init);
        // With a bound in a local, the loop may run no iteration: its first test stays, as k's
        // first value compared with the bound, and the pointers start behind it.
        Node* start = counted.bound ? block(loop->pos) : init;
        // A small body with an even trip count runs twice per test.
        const bool twice =
            !counted.bound && counted.trips % 2 == 0 && unrollable(loop->then, kMaxUnrolledNodes);
        Node* advance = block(loop->pos);
        for (const Induced& i : induced) {
            start->body.push_back(
                assign(i.pointer, substituteConstant(prog_, i.start, k, counted.first)));
            advance->body.push_back(
                assign(i.pointer, stepped(i.pointer, i.stride * step * (twice ? 2u : 1u))));
        }
        Obj* end = newPointer(tested->pointer->type, loop->pos);
        const uint32_t perTrip = tested->stride * step;
        start->body.push_back(assign(
            end, counted.bound
                     ? steppedBy(tested->pointer, trips(k, counted, step), perTrip)
                     : stepped(tested->pointer, static_cast<uint32_t>(counted.trips) * perTrip)));
        Node* test = node(NodeKind::Ne, prog_.types.intT, loop->pos);
        test->lhs = var(tested->pointer, loop->pos);
        test->rhs = var(end, loop->pos);
        Node* body = block(loop->pos);
        body->body = {loop->then};
        if (twice) {
            // the second iteration sees its pointers one step on
            std::map<const Obj*, uint32_t> steps;
            for (const Induced& i : induced)
                steps[i.pointer] = i.stride * step;
            Node* second = nextIteration(prog_, loop->then, steps);
            countUses(second, uses_);
            body->body.push_back(second);
        }
        body->body.push_back(advance);
        Node* repeat = node(NodeKind::DoWhile, nullptr, loop->pos);
        repeat->then = body;
        repeat->cond = test;
        repeat->breakLabel = loop->breakLabel;
        repeat->continueLabel = loop->continueLabel;
        loop->kind = NodeKind::Block;
        loop->body = {init, repeat};
        if (counted.bound) {
            Node* entry = node(NodeKind::If, nullptr, loop->pos);
            entry->cond = substituteConstant(prog_, loop->cond, k, counted.first);
            entry->then = block(loop->pos);
            entry->then->body = {start, repeat};
            loop->body = {init, entry};
        }
        loop->init = loop->cond = loop->inc = loop->then = nullptr;
        // k is read and written nowhere now: it needs neither a register nor a stack slot
        fn_->locals.erase(std::remove(fn_->locals.begin(), fn_->locals.end(), k),
                          fn_->locals.end());
        ++budget_;
        return true;
    }

    // A maximal pointer expression of the loop that steps with it.
    struct Candidate {
        Node** slot;
        uint32_t stride;
        std::string address; // without its constant offset (describeAddress)
        uint32_t offset;
        int cost;
        bool conditional;
    };

    // `conditional`: in code that not every iteration runs (a branch of an if or ?:, the right
    // operand of && or ||, a switch's body).
    void collect(Node*& slot, const Affine& affine, std::vector<Candidate>& found, int depth,
                 bool conditional) {
        Node* e = slot;
        if (!e || depth > kMaxDepth) return;
        uint32_t stride = 0;
        if ((e->kind == NodeKind::PtrAdd || e->kind == NodeKind::PtrSub) && affine.of(e, stride) &&
            stride != 0) {
            Candidate c{&slot, stride, {}, 0, addressCost(e), conditional};
            describeAddress(e, c.address, c.offset, 0);
            found.push_back(std::move(c));
            return;
        }
        const bool branches = e->kind == NodeKind::If || e->kind == NodeKind::Cond;
        const bool logical = e->kind == NodeKind::LogAnd || e->kind == NodeKind::LogOr;
        const bool inner = conditional || e->kind == NodeKind::Switch;
        collect(e->lhs, affine, found, depth + 1, inner);
        collect(e->rhs, affine, found, depth + 1, inner || logical);
        collect(e->cond, affine, found, depth + 1, conditional);
        collect(e->then, affine, found, depth + 1, inner || branches);
        collect(e->els, affine, found, depth + 1, inner || branches);
        for (Node** k : {&e->init, &e->inc, &e->callee})
            collect(*k, affine, found, depth + 1, inner);
        for (Node*& k : e->body)
            collect(k, affine, found, depth + 1, inner);
        for (Node*& k : e->args)
            collect(k, affine, found, depth + 1, inner);
    }

    // Candidates that differ only by a constant, in the order they first appear, with what
    // their addresses cost per iteration: the same address twice is often the same access on
    // two paths (a || b), so it counts once.
    struct Group {
        std::vector<size_t> members;
        int cost = 0;
        bool conditional = true; // every member is
    };
    static std::vector<Group> grouped(const std::vector<Candidate>& found) {
        std::map<std::pair<uint32_t, std::string>, size_t> index;
        std::vector<Group> groups;
        for (size_t i = 0; i < found.size(); ++i) {
            auto [it, added] =
                index.try_emplace({found[i].stride, found[i].address}, groups.size());
            if (added) groups.emplace_back();
            Group& g = groups[it->second];
            g.members.push_back(i);
            g.conditional = g.conditional && found[i].conditional;
        }
        for (Group& g : groups) {
            std::map<uint32_t, int> costAt;
            for (size_t i : g.members)
                costAt[found[i].offset] = std::max(costAt[found[i].offset], found[i].cost);
            for (const auto& [offset, c] : costAt)
                g.cost += c;
        }
        return groups;
    }

    // Retiring saves the counter's step and its compare, about two instructions per iteration;
    // it costs one addition per iteration for each group not worth a pointer on its own whose
    // address costs nothing or is computed only on some iterations.
    static bool worthRetiring(const std::vector<Group>& groups) {
        int extra = 0;
        for (const Group& g : groups)
            extra += g.cost < 2 && (g.cost == 0 || g.conditional);
        return extra < 2;
    }

    // Each group gets one pointer, and its members constant offsets from the first of them,
    // when its addresses cost at least `minCost` instructions per iteration (two: a pointer's
    // addition is worth it; none: whenever it retires the counter), in order while registers
    // last.
    void replace(const std::vector<Candidate>& found, const std::vector<Group>& groups,
                 std::vector<Induced>& induced, int minCost) {
        for (const Group& g : groups) {
            if (budget_ <= 0 || g.cost < minCost) continue;
            const Candidate& first = found[g.members.front()];
            Node* start = *first.slot;
            Obj* p = newPointer(start->type, start->pos);
            induced.push_back({p, start, first.stride});
            for (size_t i : g.members) {
                const Candidate& c = found[i];
                Node* e = *c.slot;
                if (c.offset == first.offset) {
                    *c.slot = var(p, e->pos);
                } else {
                    *c.slot = stepped(p, c.offset - first.offset);
                    (*c.slot)->type = e->type;
                }
            }
        }
    }

    Obj* newPointer(Type* t, const SourcePos& pos) {
        Obj* p = newLocal(prog_, fn_, t, pos);
        made_.push_back(loop_);
        --budget_;
        return p;
    }
    // The trips of a loop with its bound in a local: bound - first counting up, first - bound
    // counting down, in k's type.
    Node* trips(const Obj* k, const CountedLoop& counted, uint32_t step) {
        const SourcePos& pos = counted.bound->pos;
        Node* first = node(NodeKind::Num, k->type, pos);
        first->value = static_cast<int32_t>(static_cast<uint32_t>(counted.first));
        Node* bound = var(counted.bound->var, pos);
        const bool up = static_cast<int32_t>(step) > 0;
        if (up && counted.first == 0) return bound;
        Node* n = node(NodeKind::Sub, k->type, pos);
        n->lhs = up ? bound : first;
        n->rhs = up ? first : bound;
        return n;
    }
    // p + count * bytes (modulo 2^32), as the pointer's own type
    Node* steppedBy(Obj* p, Node* count, uint32_t bytes) {
        const int32_t b = static_cast<int32_t>(bytes);
        Node* n = node(b < 0 ? NodeKind::PtrSub : NodeKind::PtrAdd, p->type, p->pos);
        n->lhs = var(p, p->pos);
        n->rhs = count;
        n->scale = b < 0 ? -b : b;
        return n;
    }
    // p + bytes, as the pointer's own type
    Node* stepped(Obj* p, uint32_t bytes) {
        Node* n = node(NodeKind::PtrAdd, p->type, p->pos);
        n->lhs = var(p, p->pos);
        n->rhs = node(NodeKind::Num, prog_.types.intT, p->pos);
        n->rhs->value = static_cast<int32_t>(bytes);
        n->scale = 1;
        return n;
    }

    Node* node(NodeKind kind, Type* t, const SourcePos& pos) {
        Node* n = prog_.newNode(kind, pos);
        n->type = t;
        return n;
    }
    Node* block(const SourcePos& pos) { return prog_.newNode(NodeKind::Block, pos); }
    Node* var(Obj* v, const SourcePos& pos) { return varNode(prog_, v, pos); }
    Node* assign(Obj* v, Node* value) { return assignStatement(prog_, v, value); }
};

} // namespace

void reduceLoopAddressing(Program& prog, Obj* fn) {
    Reducer(prog, fn).loops(fn->body);
}

} // namespace corvida::lcc

#include "codegen.h"

#include "diag.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace corvida::lcc {

namespace {

constexpr int kTemps[] = {8, 9, 10, 11, 12, 13, 14, 15, 24, 25};
constexpr int kSaved[] = {16, 17, 18, 19, 20, 21, 22, 23, 30};
constexpr int kMaxGenDepth = 1000;
constexpr int kSp = 29;

// Floating registers are numbered 32 + n for $fn; a value lives in an even register (a double in
// the pair n, n+1, low-order word in n).
constexpr int kF = 32;
constexpr int kFResult = kF + 0;
constexpr int kFTemps[] = {kF + 2,  kF + 4,  kF + 6,  kF + 8, kF + 10,
                           kF + 12, kF + 14, kF + 16, kF + 18};
constexpr int kFSaved[] = {kF + 20, kF + 22, kF + 24, kF + 26, kF + 28, kF + 30};

std::string reg(int r) {
    if (r >= kF) return "$f" + std::to_string(r - kF);
    return r == kSp ? "$sp" : "$" + std::to_string(r);
}
bool isFReg(int r) {
    return r >= kF;
}
// add/sub/mul/div: the floating instruction of an arithmetic node, without its format
const char* floatOpcode(NodeKind k) {
    return k == NodeKind::Add   ? "add"
           : k == NodeKind::Sub ? "sub"
           : k == NodeKind::Mul ? "mul"
                                : "div";
}
// ".d" or ".s": the format suffix of a floating instruction on values of type t
const char* fmt(const Type* t) {
    return t->kind == TypeKind::Float ? ".s" : ".d";
}
std::string num(int64_t v) {
    return std::to_string(static_cast<int32_t>(v));
}
std::string label(int l) {
    return "L." + std::to_string(l);
}

bool isPow2(int64_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}
int log2of(int64_t v) {
    int n = 0;
    while ((int64_t{1} << n) < v)
        ++n;
    return n;
}

// A value in a register; a long long value is a pair, `reg` the low word and `hi` the high one,
// and always owned.
struct Val {
    int reg = -1;
    bool owned = false;
    int hi = -1;
};

// A memory operand: sym + off + base register, or a register variable.
struct Addr {
    int base = -1;
    bool owned = false;
    std::string sym;
    int32_t off = 0;
    bool frameRel = false; // offset counts from the caller's stack pointer (incoming arguments)
    int varReg = -1;
    int varRegHi = -1; // high word of a long long register variable
};

// A long long operation done by a call to the runtime (see Sema::attachHelper).
bool callsRuntime(const Node* n) {
    return n->var && n->kind != NodeKind::Var && n->kind != NodeKind::MemZero;
}

// Argument words argument i of a call is aligned to. A named 8-byte scalar starts at an even
// word; variable arguments are packed, because va_arg cannot align: the stack pointer has no
// particular alignment on this platform.
int argAlign(const Node* call, size_t i) {
    const Type* ft = call->funcType;
    if (ft && ft->hasPrototype && ft->isVariadic && i >= ft->params.size()) return 1;
    return argWordAlign(call->args[i]->type);
}

bool isStructLike(const Type* t) {
    return t->kind == TypeKind::Struct || t->kind == TypeKind::Union;
}

// Register-to-register instruction of a binary arithmetic node; anything that is not one of the
// other operators is a right shift.
const char* registerOpcode(NodeKind k, bool isUnsigned) {
    switch (k) {
    case NodeKind::Add: return "addu";
    case NodeKind::Sub: return "subu";
    case NodeKind::Mul: return "mul";
    case NodeKind::Div: return isUnsigned ? "divu" : "div";
    case NodeKind::Mod: return isUnsigned ? "remu" : "rem";
    case NodeKind::BitAnd: return "and";
    case NodeKind::BitOr: return "or";
    case NodeKind::BitXor: return "xor";
    case NodeKind::Shl: return "sll";
    default: return isUnsigned ? "srl" : "sra";
    }
}

class Gen {
  public:
    Gen(Program& prog, Obj* fn, CodegenOutput& out) : prog_(prog), fn_(fn), out_(out) {}
    void run(const std::vector<std::string>& extra);

  private:
    Program& prog_;
    Obj* fn_;
    CodegenOutput& out_;
    std::vector<std::string> body_;
    bool busy_[64] = {};
    size_t fTempCount_ = std::size(kFTemps); // the first ones of kFTemps that are temporaries
    bool savedUsed_[64] = {};
    bool isLeaf_ = true;
    int maxArgWords_ = 0;
    int outArea_ = 0;
    int localsEnd_ = 0;
    int spillTop_ = 0;
    int spillMax_ = 0;
    int retLabel_ = 0;
    int depth_ = 0;
    SourcePos pos_;

    struct Depth {
        Gen& g;
        Depth(Gen& gen, const SourcePos& pos) : g(gen) {
            g.pos_ = pos;
            if (++g.depth_ > kMaxGenDepth) errorAt(pos, "expression is too complex");
        }
        ~Depth() { --g.depth_; }
    };

    // emission
    void emit(const std::string& s) { body_.push_back(s); }
    void ins(const std::string& op, const std::string& a) { emit(op + " " + a); }
    void ins(const std::string& op, const std::string& a, const std::string& b) {
        emit(op + " " + a + "," + b);
    }
    void ins(const std::string& op, const std::string& a, const std::string& b,
             const std::string& c) {
        emit(op + " " + a + "," + b + "," + c);
    }
    void place(int l) { emit(label(l) + ":"); }
    void jump(int l) { ins("b", label(l)); }

    // registers
    int allocTemp();
    int allocFTemp();
    void copyReg(int dst, int src); // move or mov.d by register class
    // A value parked in spill slots (two for a floating register); returns the first slot.
    int spillValue(Val& v);
    Val reloadValue(int slot, bool floating);
    void release(const Val& v) {
        if (v.owned) busy_[v.reg] = false;
        if (v.owned && v.hi >= 0) busy_[v.hi] = false;
    }
    void requirePair(const Val& v) const {
        if (v.hi < 0 || v.reg < 0) errorAt(pos_, "internal: a long long value without its pair");
    }
    Val newPair() {
        const int lo = allocTemp();
        return Val{lo, true, allocTemp()};
    }
    void setConst(int r, int32_t v) {
        if (v == 0)
            ins("move", reg(r), "$0");
        else
            ins("la", reg(r), num(v));
    }
    void release(const Addr& a) {
        if (a.owned) busy_[a.base] = false;
    }
    Val ownedCopy(Val v); // a temp that may be overwritten
    int freeTempCount() const;
    int spillSlot();
    // Before evaluating `next` while `held` keeps an earlier operand: a call inside `next` would
    // clobber the operand's temporary, so it goes to a stack slot (returned; -1 when not needed)
    // and `reloadSpilled` brings it back afterwards.
    int spillAcrossCall(Node* next, Val& held);
    void reloadSpilled(int slot, Val& held);
    std::string spillOperand(int off) const { return num(off) + "($sp)"; }

    // analysis
    void scan(Node* n, int loopDepth);
    void assignStorage();

    // memory
    std::string operand(const Addr& a) const;
    Addr addressOf(Node* lv);
    Addr pointerTarget(Node* p);
    void load(int dst, const Addr& a, const Type* t);
    void store(int src, const Addr& a, const Type* t);
    void copyBytes(const Addr& dst, const Addr& src, int size);
    void zeroBytes(const Addr& dst, int size);
    Val loadBitField(const Addr& a, const Member* m);
    void storeBitField(int src, const Addr& a, const Member* m);
    Addr baseOnly(int r, bool owned) {
        Addr a;
        a.base = r;
        a.owned = owned;
        return a;
    }
    Addr stackAddr(Obj* v) const;

    // expressions
    Val gen(Node* n);
    void genTo(Node* n, int dst);
    void discard(Node* n);
    void genBranch(Node* n, bool onTrue, int target);
    Val genBinary(Node* n);
    Val genCompare(Node* n);
    Val genAssign(Node* n, bool wantValue);
    Val genOpAssign(Node* n, bool wantValue);
    Val genIncDec(Node* n, bool wantValue);
    Val genCall(Node* n, bool wantValue = true);
    Val genCast(Node* n);
    Val genCond(Node* n);
    Val genLogical(Node* n);
    Val genPtrArith(Node* n);
    Val scaledIndex(Node* idx, int scale);

    // floating point
    Val genFloat(Node* n);
    Val floatConstant(double v, const Type* t);
    Val genFloatBinary(Node* n);
    // Evaluates both operands of a floating operation; the left one goes to the stack while the
    // right one runs when floating temporaries run short.
    void floatOperands(Node* n, Val& l, Val& r);
    bool floatCompare(Node* n); // sets the condition flag; returns whether flag set means true
    Val genFloatCompare(Node* n);
    Val convert(Val v, const Type* from, const Type* to);
    Val genFloatOpAssign(Node* n, bool wantValue);
    Val genFloatIncDec(Node* n, bool wantValue);
    // long long
    Val load64(const Addr& a);
    Val ownedPair(Val v); // a long long value that may be changed in place
    void store64(const Val& v, const Addr& a);
    Val genBinary64(Node* n);
    Val genCompare64(Node* n);
    Val genOpAssign64(Node* n, bool wantValue);
    Val genIncDec64(Node* n, bool wantValue);
    Val apply64(NodeKind k, bool isUnsigned, Val l, Node* rhs, Obj* helper);
    void arith64(NodeKind k, const Val& l, const Val& r);
    void shift64(NodeKind k, bool isUnsigned, const Val& v, int count);
    Val callHelper(Obj* fn, Val a, Val b);
    Val genRead64(Node* n);
    void arithConst64(NodeKind k, const Val& l, uint64_t c);
    Val equalityTest64(Node* n);
    bool narrowOperand(Node* e, bool& isSigned);
    Val genNarrowOperand(Node* e);
    Val multiplyWide(Val x, bool xSigned, Val y, bool ySigned);
    Val widen(Val v, const Type* from);
    Val narrow(Val v, const Type* to);
    void arith(NodeKind k, bool isUnsigned, int dst, int l, Node* rhs);
    void normalize(int r, const Type* t);
    bool isSimple(Node* n) const;
    static bool hasCall(Node* n, int depth = 0);
    bool constOperand(Node* n, int32_t& v) const {
        if (n->kind != NodeKind::Num) return false;
        v = n->value;
        return true;
    }

    // statements
    void stmt(Node* n);
    void genSwitch(Node* n);
    void genReturn(Node* n);
};

int Gen::allocTemp() {
    for (int r : kTemps)
        if (!busy_[r]) {
            busy_[r] = true;
            return r;
        }
    errorAt(pos_, "expression is too complex");
}

int Gen::allocFTemp() {
    for (size_t i = 0; i < fTempCount_; ++i)
        if (const int r = kFTemps[i]; !busy_[r]) {
            busy_[r] = true;
            return r;
        }
    errorAt(pos_, "expression is too complex");
}

void Gen::copyReg(int dst, int src) {
    if (dst == src) return;
    // mov.d also carries a float: the odd register of the pair is simply unused
    ins(isFReg(dst) ? "mov.d" : "move", reg(dst), reg(src));
}

int Gen::spillValue(Val& v) {
    const int slot = spillSlot();
    if (isFReg(v.reg)) {
        spillSlot();
        ins("s.d", reg(v.reg), spillOperand(slot));
    } else {
        ins("sw", reg(v.reg), spillOperand(slot));
        if (v.hi >= 0) ins("sw", reg(v.hi), spillOperand(spillSlot())); // the next slot
    }
    release(v);
    return slot;
}

Val Gen::reloadValue(int slot, bool floating) {
    const int t = floating ? allocFTemp() : allocTemp();
    ins(floating ? "l.d" : "lw", reg(t), spillOperand(slot));
    spillTop_ -= floating ? 2 : 1;
    return Val{t, true};
}

int Gen::freeTempCount() const {
    int n = 0;
    for (int r : kTemps)
        n += !busy_[r];
    return n;
}

Val Gen::ownedCopy(Val v) {
    if (v.owned) return v;
    int t = isFReg(v.reg) ? allocFTemp() : allocTemp();
    copyReg(t, v.reg);
    return Val{t, true};
}

int Gen::spillAcrossCall(Node* next, Val& held) {
    if (!hasCall(next) || !held.owned) return -1;
    return spillValue(held);
}

void Gen::reloadSpilled(int slot, Val& held) {
    if (slot < 0) return;
    if (held.hi >= 0) {
        held = newPair();
        ins("lw", reg(held.reg), spillOperand(slot));
        ins("lw", reg(held.hi), spillOperand(slot + 4));
        spillTop_ -= 2;
        return;
    }
    held = reloadValue(slot, isFReg(held.reg));
}

int Gen::spillSlot() {
    int off = localsEnd_ + spillTop_ * 4;
    ++spillTop_;
    spillMax_ = std::max(spillMax_, spillTop_);
    return off;
}

bool Gen::hasCall(Node* n, int depth) {
    if (!n || depth > kMaxGenDepth) return n != nullptr;
    if (n->kind == NodeKind::Call || callsRuntime(n)) return true;
    for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc})
        if (hasCall(k, depth + 1)) return true;
    for (Node* k : n->body)
        if (hasCall(k, depth + 1)) return true;
    return false;
}

// ---- analysis ----

void Gen::scan(Node* n, int loopDepth) {
    if (!n) return;
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Var:
        if (n->var->isLocal) n->var->useWeight += loopDepth > 6 ? 1 << 18 : 1 << (3 * loopDepth);
        break;
    case NodeKind::Call: {
        isLeaf_ = false;
        int words = n->retBuffer ? 1 : 0;
        for (size_t i = 0; i < n->args.size(); ++i) {
            const int al = argAlign(n, i);
            words = (words + al - 1) / al * al + (n->args[i]->type->size + 3) / 4;
        }
        maxArgWords_ = std::max(maxArgWords_, words);
        scan(n->callee, loopDepth);
        for (Node* a : n->args)
            scan(a, loopDepth);
        return;
    }
    case NodeKind::For:
    case NodeKind::DoWhile:
        scan(n->init, loopDepth);
        scan(n->cond, loopDepth + 1);
        scan(n->inc, loopDepth + 1);
        scan(n->then, loopDepth + 1);
        return;
    case NodeKind::Switch:
        scan(n->cond, loopDepth);
        scan(n->then, loopDepth);
        return;
    default:
        if (callsRuntime(n)) {
            isLeaf_ = false;
            maxArgWords_ = std::max(maxArgWords_, 4);
        }
        break;
    }
    for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc})
        scan(k, loopDepth);
    for (Node* k : n->body)
        scan(k, loopDepth);
}

bool regCandidate(const Obj* v) {
    // a long long takes a register pair; a double fits one floating register
    return !v->addressTaken && !v->isVolatile && !v->isStatic && isScalar(v->type) &&
           v->type->kind != TypeKind::Array &&
           (v->type->size <= 4 || is64(v->type) || isFloating(v->type));
}

void Gen::assignStorage() {
    // Registers for the most used scalar locals whose address is never taken.
    std::vector<Obj*> cands;
    for (Obj* v : fn_->locals)
        if (regCandidate(v) && v->useWeight > 0) cands.push_back(v);
    std::stable_sort(cands.begin(), cands.end(),
                     [](Obj* a, Obj* b) { return a->useWeight > b->useWeight; });
    std::vector<int> pool;
    if (isLeaf_ && !fn_->isVariadic) {
        // A leaf function keeps register parameters in their argument registers and may use
        // the other argument registers for locals.
        bool argFree[4] = {true, true, true, true};
        for (Obj* p : fn_->params)
            if (p->paramWord < 4 && regCandidate(p) && !is64(p->type) && !isFloating(p->type) &&
                p->useWeight > 0) {
                p->reg = 4 + p->paramWord;
                argFree[p->paramWord] = false;
            }
        if (isStructLike(fn_->type->base)) argFree[0] = false;
        for (int i = 0; i < 4; ++i)
            if (argFree[i]) pool.push_back(4 + i);
    }
    for (int r : kSaved)
        pool.push_back(r);
    // A long long takes two callee-saved registers, never argument registers: the prologue's
    // moves out of the argument registers would overlap.
    std::vector<bool> taken(pool.size(), false);
    auto take = [&](bool savedOnly) {
        for (size_t i = 0; i < pool.size(); ++i)
            if (!taken[i] && (!savedOnly || pool[i] >= 16)) {
                taken[i] = true;
                if (pool[i] >= 16) savedUsed_[pool[i]] = true;
                return pool[i];
            }
        return -1;
    };
    size_t nextF = 0, leafF = 0;
    for (Obj* v : cands) {
        if (v->reg >= 0) continue;
        if (isFloating(v->type)) {
            // a function that makes no calls keeps up to four in the last temporaries, which
            // need no saving
            if (isLeaf_ && leafF < 4) {
                v->reg = kFTemps[std::size(kFTemps) - 1 - leafF++];
                continue;
            }
            if (nextF >= std::size(kFSaved)) continue;
            v->reg = kFSaved[nextF++];
            savedUsed_[v->reg] = true;
            continue;
        }
        if (is64(v->type)) {
            int free = 0;
            for (size_t i = 0; i < pool.size(); ++i)
                free += !taken[i] && pool[i] >= 16;
            if (free < 2) continue;
            v->reg = take(true);
            v->regHi = take(true);
            continue;
        }
        v->reg = take(false);
    }
    fTempCount_ = std::size(kFTemps) - leafF;
    // Stack slots for everything else.
    outArea_ = isLeaf_ ? 0 : std::max(4, maxArgWords_) * 4;
    int off = outArea_;
    for (Obj* v : fn_->locals) {
        if (v->reg >= 0 || v->isParam) continue;
        int al = std::max(1, v->type->align);
        off = (off + al - 1) / al * al;
        v->offset = off;
        off += v->type->size;
        if (off > (1 << 24)) errorAt(v->pos, "local variables are too large");
    }
    localsEnd_ = (off + 3) / 4 * 4;
}

// ---- memory ----

std::string Gen::operand(const Addr& a) const {
    if (a.frameRel) return num(a.off) + "+@F($sp)";
    if (!a.sym.empty()) {
        if (a.base >= 0) {
            if (a.off == 0) return a.sym + "(" + reg(a.base) + ")";
            return a.sym + (a.off > 0 ? "+" : "-") +
                   std::to_string(a.off > 0 ? static_cast<int64_t>(a.off)
                                            : -static_cast<int64_t>(a.off)) +
                   "(" + reg(a.base) + ")";
        }
        return a.off == 0 ? a.sym : a.sym + "+" + num(a.off);
    }
    if (a.base >= 0) return num(a.off) + "(" + reg(a.base) + ")";
    return num(a.off);
}

Addr Gen::stackAddr(Obj* v) const {
    Addr a;
    if (v->isParam) {
        a.frameRel = true;
        a.off = v->paramWord * 4;
        a.base = kSp;
    } else {
        a.base = kSp;
        a.off = v->offset;
    }
    return a;
}

// The memory that pointer expression p points to.
Addr Gen::pointerTarget(Node* p) {
    Depth d(*this, p->pos);
    if (p->kind == NodeKind::Addr) return addressOf(p->lhs);
    if ((p->kind == NodeKind::PtrAdd || p->kind == NodeKind::PtrSub) &&
        p->rhs->kind == NodeKind::Num) {
        Addr a = pointerTarget(p->lhs);
        if (a.varReg >= 0) {
            Val v = ownedCopy(Val{a.varReg, false});
            a = baseOnly(v.reg, true);
        }
        int64_t delta = static_cast<int64_t>(p->rhs->value) * p->scale;
        if (p->kind == NodeKind::PtrSub) delta = -delta;
        a.off = static_cast<int32_t>(static_cast<uint32_t>(a.off) + static_cast<uint32_t>(delta));
        return a;
    }
    if (p->kind == NodeKind::PtrAdd && p->lhs->kind == NodeKind::Addr &&
        p->lhs->lhs->kind == NodeKind::Var && !p->lhs->lhs->var->isLocal) {
        // global array indexed by a register: sym(index)
        Val idx = scaledIndex(p->rhs, p->scale);
        Addr a;
        a.sym = p->lhs->lhs->var->label;
        Val o = ownedCopy(idx);
        a.base = o.reg;
        a.owned = true;
        return a;
    }
    if (p->kind == NodeKind::PtrAdd && p->lhs->kind == NodeKind::Addr &&
        p->lhs->lhs->kind == NodeKind::Var && p->lhs->lhs->var->isLocal &&
        p->lhs->lhs->var->reg < 0) {
        // local array indexed by a register: off(sp + index)
        Val idx = scaledIndex(p->rhs, p->scale);
        Val o = ownedCopy(idx);
        ins("addu", reg(o.reg), reg(o.reg), "$sp");
        Addr a = stackAddr(p->lhs->lhs->var);
        a.base = o.reg;
        a.owned = true;
        if (a.frameRel) {
            // parameters are never arrays; keep the general path correct anyway
            a.frameRel = false;
            release(o);
            Val v = gen(p);
            return baseOnly(v.reg, v.owned);
        }
        return a;
    }
    Val v = gen(p);
    return baseOnly(v.reg, v.owned);
}

Addr Gen::addressOf(Node* lv) {
    Depth d(*this, lv->pos);
    switch (lv->kind) {
    case NodeKind::Var: {
        Obj* v = lv->var;
        if (v->isLocal && !v->isStatic) {
            if (v->reg >= 0) {
                Addr a;
                a.varReg = v->reg;
                a.varRegHi = v->regHi;
                return a;
            }
            return stackAddr(v);
        }
        Addr a;
        a.sym = v->label;
        return a;
    }
    case NodeKind::Deref: return pointerTarget(lv->lhs);
    case NodeKind::Member: {
        Addr a;
        if (isStructLike(lv->lhs->type) &&
            (lv->lhs->kind == NodeKind::Var || lv->lhs->kind == NodeKind::Deref ||
             lv->lhs->kind == NodeKind::Member)) {
            a = addressOf(lv->lhs);
        } else {
            Val v = gen(lv->lhs); // a struct value is its address
            a = baseOnly(v.reg, v.owned);
        }
        a.off = static_cast<int32_t>(static_cast<uint32_t>(a.off) +
                                     static_cast<uint32_t>(lv->member->offset));
        return a;
    }
    default: {
        // struct-valued expressions (calls, assignments, conditionals) yield their address
        Val v = gen(lv);
        return baseOnly(v.reg, v.owned);
    }
    }
}

void Gen::load(int dst, const Addr& a, const Type* t) {
    if (a.varReg >= 0) {
        copyReg(dst, a.varReg);
        return;
    }
    if (isFloating(t)) {
        ins(t->kind == TypeKind::Float ? "l.s" : "l.d", reg(dst), operand(a));
        return;
    }
    const char* op = "lw";
    switch (t->size) {
    case 1: op = t->isUnsigned ? "lbu" : "lb"; break;
    case 2: op = t->isUnsigned ? "lhu" : "lh"; break;
    default: break;
    }
    ins(op, reg(dst), operand(a));
}

void Gen::store(int src, const Addr& a, const Type* t) {
    if (a.varReg >= 0) {
        copyReg(a.varReg, src);
        return;
    }
    if (isFloating(t)) {
        ins(t->kind == TypeKind::Float ? "s.s" : "s.d", reg(src), operand(a));
        return;
    }
    const char* op = t->size == 1 ? "sb" : t->size == 2 ? "sh" : "sw";
    ins(op, reg(src), operand(a));
}

void Gen::copyBytes(const Addr& dst, const Addr& src, int size) {
    if (size > 64) {
        // a loop over words: p = src, q = dst, end = src + words*4
        int p = allocTemp(), q = allocTemp(), e = allocTemp(), t = allocTemp();
        Addr s0 = src, d0 = dst;
        ins("la", reg(p), operand(s0));
        ins("la", reg(q), operand(d0));
        int words = size / 4;
        ins("addu", reg(e), reg(p), num(words * 4));
        int top = prog_.newLabel();
        place(top);
        ins("lw", reg(t), "0(" + reg(p) + ")");
        ins("sw", reg(t), "0(" + reg(q) + ")");
        ins("addu", reg(p), reg(p), "4");
        ins("addu", reg(q), reg(q), "4");
        ins("bne", reg(p), reg(e), label(top));
        for (int i = words * 4; i < size; ++i) {
            ins("lbu", reg(t), num(i - words * 4) + "(" + reg(p) + ")");
            ins("sb", reg(t), num(i - words * 4) + "(" + reg(q) + ")");
        }
        busy_[p] = busy_[q] = busy_[e] = busy_[t] = false;
        return;
    }
    int t = allocTemp();
    int i = 0;
    while (i < size) {
        int w = size - i >= 4 ? 4 : size - i >= 2 ? 2 : 1;
        Addr s = src, d = dst;
        s.off = static_cast<int32_t>(static_cast<uint32_t>(s.off) + static_cast<uint32_t>(i));
        d.off = static_cast<int32_t>(static_cast<uint32_t>(d.off) + static_cast<uint32_t>(i));
        const char* l = w == 4 ? "lw" : w == 2 ? "lhu" : "lbu";
        const char* st = w == 4 ? "sw" : w == 2 ? "sh" : "sb";
        ins(l, reg(t), operand(s));
        ins(st, reg(t), operand(d));
        i += w;
    }
    busy_[t] = false;
}

void Gen::zeroBytes(const Addr& dst, int size) {
    if (size > 64) {
        int p = allocTemp(), e = allocTemp();
        ins("la", reg(p), operand(dst));
        int words = size / 4;
        ins("addu", reg(e), reg(p), num(words * 4));
        int top = prog_.newLabel();
        place(top);
        ins("sw", "$0", "0(" + reg(p) + ")");
        ins("addu", reg(p), reg(p), "4");
        ins("bne", reg(p), reg(e), label(top));
        for (int i = words * 4; i < size; ++i)
            ins("sb", "$0", num(i - words * 4) + "(" + reg(p) + ")");
        busy_[p] = busy_[e] = false;
        return;
    }
    int i = 0;
    while (i < size) {
        int w = size - i >= 4 ? 4 : size - i >= 2 ? 2 : 1;
        Addr d = dst;
        d.off = static_cast<int32_t>(static_cast<uint32_t>(d.off) + static_cast<uint32_t>(i));
        ins(w == 4 ? "sw" : w == 2 ? "sh" : "sb", "$0", operand(d));
        i += w;
    }
}

Val Gen::loadBitField(const Addr& a, const Member* m) {
    int t = allocTemp();
    Type unit = *m->type;
    load(t, a, m->type);
    int unitBits = m->type->size * 8;
    // move the field to the top of the word, then shift it down with the right extension
    int left = 32 - unitBits + (unitBits - m->bitOffset - m->bitWidth);
    if (m->type->size < 4) {
        // load sign- or zero-extended the unit; place the unit's bits at the top first
        left = 32 - m->bitOffset - m->bitWidth;
    }
    if (left > 0) ins("sll", reg(t), reg(t), num(left));
    int right = 32 - m->bitWidth;
    if (right > 0)
        ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra", reg(t), reg(t),
            num(right));
    (void)unit;
    return Val{t, true};
}

void Gen::storeBitField(int src, const Addr& a, const Member* m) {
    int u = allocTemp(), s = allocTemp();
    load(u, a, m->type);
    uint32_t mask = m->bitWidth == 32 ? 0xffffffffu : ((1u << m->bitWidth) - 1u);
    ins("and", reg(s), reg(src), num(static_cast<int32_t>(mask)));
    if (m->bitOffset) ins("sll", reg(s), reg(s), num(m->bitOffset));
    ins("and", reg(u), reg(u), num(static_cast<int32_t>(~(mask << m->bitOffset))));
    ins("or", reg(u), reg(u), reg(s));
    store(u, a, m->type);
    busy_[u] = busy_[s] = false;
}

// ---- expressions ----

bool Gen::isSimple(Node* n) const {
    return n->kind == NodeKind::Num ||
           (n->kind == NodeKind::Var && n->var->isLocal && n->var->reg >= 0);
}

void Gen::normalize(int r, const Type* t) {
    switch (t->kind) {
    case TypeKind::Bool: ins("sltu", reg(r), "$0", reg(r)); break;
    case TypeKind::Char:
        if (t->isUnsigned) {
            ins("and", reg(r), reg(r), "255");
        } else {
            ins("sll", reg(r), reg(r), "24");
            ins("sra", reg(r), reg(r), "24");
        }
        break;
    case TypeKind::Short:
        if (t->isUnsigned) {
            ins("and", reg(r), reg(r), "65535");
        } else {
            ins("sll", reg(r), reg(r), "16");
            ins("sra", reg(r), reg(r), "16");
        }
        break;
    default: break;
    }
}

void Gen::genTo(Node* n, int dst) {
    Depth d(*this, n->pos);
    if (is64(n->type)) errorAt(n->pos, "internal: a long long value in one register");
    if (n->kind == NodeKind::Num) {
        if (n->value == 0)
            ins("move", reg(dst), "$0");
        else
            ins("la", reg(dst), num(n->value));
        return;
    }
    if (n->kind == NodeKind::Addr && n->lhs->kind == NodeKind::Var && !n->lhs->var->isLocal) {
        ins("la", reg(dst), n->lhs->var->label);
        return;
    }
    if (isFReg(dst) && (n->kind == NodeKind::Add || n->kind == NodeKind::Sub ||
                        n->kind == NodeKind::Mul || n->kind == NodeKind::Div)) {
        // straight into the destination (a register variable or $f0, never a temporary)
        Val l, r;
        floatOperands(n, l, r);
        release(l);
        release(r);
        ins(std::string(floatOpcode(n->kind)) + fmt(n->type), reg(dst), reg(l.reg), reg(r.reg));
        return;
    }
    Val v = gen(n);
    copyReg(dst, v.reg);
    release(v);
}

Val Gen::gen(Node* n) {
    Depth d(*this, n->pos);
    if (isFloating(n->type)) return genFloat(n);
    switch (n->kind) {
    case NodeKind::Num: {
        if (is64(n->type)) {
            Val v = newPair();
            const uint64_t x = static_cast<uint64_t>(n->value);
            setConst(v.reg, static_cast<int32_t>(static_cast<uint32_t>(x)));
            setConst(v.hi, static_cast<int32_t>(static_cast<uint32_t>(x >> 32)));
            return v;
        }
        int t = allocTemp();
        if (n->value == 0)
            ins("move", reg(t), "$0");
        else
            ins("la", reg(t), num(n->value));
        return Val{t, true};
    }
    case NodeKind::Var:
    case NodeKind::Deref:
    case NodeKind::Member: {
        if (n->kind == NodeKind::Var && n->var->isLocal && !n->var->isStatic && n->var->reg >= 0)
            return n->var->regHi >= 0 ? ownedPair(Val{n->var->reg, false, n->var->regHi})
                                      : Val{n->var->reg, false};
        Addr a = addressOf(n);
        if (isStructLike(n->type) || n->type->kind == TypeKind::Array ||
            n->type->kind == TypeKind::Func) {
            if (a.base >= 0 && a.owned && a.off == 0 && a.sym.empty() && !a.frameRel)
                return Val{a.base, true};
            release(a);
            int t = allocTemp();
            ins("la", reg(t), operand(a));
            return Val{t, true};
        }
        if (n->kind == NodeKind::Member && n->member->isBitField) {
            release(a);
            Val v = loadBitField(a, n->member);
            return v;
        }
        if (is64(n->type)) {
            Val v = load64(a);
            release(a);
            return v;
        }
        release(a);
        int t = allocTemp();
        load(t, a, n->type);
        return Val{t, true};
    }
    case NodeKind::Addr: {
        Node* x = n->lhs;
        if (x->kind == NodeKind::Var && x->var->isFunction) {
            int t = allocTemp();
            ins("la", reg(t), x->var->label);
            return Val{t, true};
        }
        Addr a = addressOf(x);
        if (a.varReg >= 0) errorAt(n->pos, "internal: address of a register variable");
        if (a.base >= 0 && a.owned && a.off == 0 && a.sym.empty() && !a.frameRel)
            return Val{a.base, true};
        release(a);
        int t = allocTemp();
        ins("la", reg(t), operand(a));
        return Val{t, true};
    }
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div:
    case NodeKind::Mod:
    case NodeKind::BitAnd:
    case NodeKind::BitOr:
    case NodeKind::BitXor:
    case NodeKind::Shl:
    case NodeKind::Shr: return is64(n->type) ? genBinary64(n) : genBinary(n);
    case NodeKind::Eq:
    case NodeKind::Ne:
    case NodeKind::Lt:
    case NodeKind::Le: return is64(n->lhs->type) ? genCompare64(n) : genCompare(n);
    case NodeKind::LogAnd:
    case NodeKind::LogOr: return genLogical(n);
    case NodeKind::Not: {
        Val v = gen(n->lhs);
        if (v.hi >= 0) {
            ins("or", reg(v.reg), reg(v.reg), reg(v.hi));
            busy_[v.hi] = false;
            ins("sltiu", reg(v.reg), reg(v.reg), "1");
            return Val{v.reg, true};
        }
        release(v);
        int t = allocTemp();
        ins("sltiu", reg(t), reg(v.reg), "1");
        return Val{t, true};
    }
    case NodeKind::Neg: {
        Val v = gen(n->lhs);
        if (v.hi >= 0) {
            // 0 - x: the high word borrows unless the low word is 0
            int c = allocTemp();
            ins("sltu", reg(c), "$0", reg(v.reg));
            ins("subu", reg(v.reg), "$0", reg(v.reg));
            ins("subu", reg(v.hi), "$0", reg(v.hi));
            ins("subu", reg(v.hi), reg(v.hi), reg(c));
            busy_[c] = false;
            return v;
        }
        release(v);
        int t = allocTemp();
        ins("subu", reg(t), "$0", reg(v.reg));
        return Val{t, true};
    }
    case NodeKind::BitNot: {
        Val v = gen(n->lhs);
        if (v.hi >= 0) {
            ins("not", reg(v.reg), reg(v.reg));
            ins("not", reg(v.hi), reg(v.hi));
            return v;
        }
        release(v);
        int t = allocTemp();
        ins("not", reg(t), reg(v.reg));
        return Val{t, true};
    }
    case NodeKind::Cast: return genCast(n);
    case NodeKind::Assign: return genAssign(n, true);
    case NodeKind::OpAssign: return genOpAssign(n, true);
    case NodeKind::PreInc:
    case NodeKind::PostInc: return genIncDec(n, true);
    case NodeKind::Cond: return genCond(n);
    case NodeKind::Comma: discard(n->lhs); return gen(n->rhs);
    case NodeKind::Call: return genCall(n);
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub:
    case NodeKind::PtrDiff: return genPtrArith(n);
    case NodeKind::VaStart: {
        int words = 0;
        for (Obj* p : fn_->params)
            words = std::max(words, p->paramWord + (p->type->size + 3) / 4);
        if (isStructLike(fn_->type->base) && words == 0) words = 1;
        int t = allocTemp();
        ins("la", reg(t), num(words * 4) + "+@F($sp)");
        Addr a = addressOf(n->lhs);
        store(t, a, n->lhs->type);
        release(a);
        return Val{t, true};
    }
    case NodeKind::MemZero: {
        Addr a = stackAddr(n->var);
        zeroBytes(a, n->var->type->size);
        return Val{0, false};
    }
    default: errorAt(n->pos, "internal: unexpected expression");
    }
}

void Gen::discard(Node* n) {
    if (!n) return;
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Assign: release(genAssign(n, false)); return;
    case NodeKind::OpAssign: release(genOpAssign(n, false)); return;
    case NodeKind::PreInc:
    case NodeKind::PostInc: release(genIncDec(n, false)); return;
    case NodeKind::Comma:
        discard(n->lhs);
        discard(n->rhs);
        return;
    case NodeKind::Cast:
        if (n->type->kind == TypeKind::Void) {
            discard(n->lhs);
            return;
        }
        break;
    case NodeKind::Cond: {
        int lElse = prog_.newLabel(), lEnd = prog_.newLabel();
        genBranch(n->cond, false, lElse);
        discard(n->then);
        jump(lEnd);
        place(lElse);
        discard(n->els);
        place(lEnd);
        return;
    }
    case NodeKind::Call: release(genCall(n, false)); return;
    case NodeKind::Num:
    case NodeKind::Var: return;
    default: break;
    }
    release(gen(n));
}

// dst = l op rhs, using the immediate forms for constants.
void Gen::arith(NodeKind k, bool isUnsigned, int dst, int l, Node* rhs) {
    int32_t c = 0;
    bool isConst = constOperand(rhs, c);
    auto rhsReg = [&]() -> Val {
        if (isConst) {
            int t = allocTemp();
            ins("la", reg(t), num(c));
            return Val{t, true};
        }
        return gen(rhs);
    };
    switch (k) {
    case NodeKind::Add:
        if (isConst) {
            ins("addu", reg(dst), reg(l), num(c));
            return;
        }
        break;
    case NodeKind::Sub:
        if (isConst) {
            ins("addu", reg(dst), reg(l), num(static_cast<int32_t>(0u - static_cast<uint32_t>(c))));
            return;
        }
        break;
    case NodeKind::Mul:
        if (isConst && isPow2(c)) {
            ins("sll", reg(dst), reg(l), num(log2of(c)));
            return;
        }
        if (isConst && c == 0) {
            ins("move", reg(dst), "$0");
            return;
        }
        break;
    case NodeKind::Div:
        if (isConst && c == 1) {
            if (dst != l) ins("move", reg(dst), reg(l));
            return;
        }
        if (isConst && isUnsigned && isPow2(static_cast<uint32_t>(c))) {
            ins("srl", reg(dst), reg(l), num(log2of(static_cast<uint32_t>(c))));
            return;
        }
        break;
    case NodeKind::Mod:
        if (isConst && isUnsigned && isPow2(static_cast<uint32_t>(c))) {
            ins("and", reg(dst), reg(l), num(static_cast<int32_t>(static_cast<uint32_t>(c) - 1)));
            return;
        }
        break;
    case NodeKind::BitAnd:
    case NodeKind::BitOr:
    case NodeKind::BitXor:
    case NodeKind::Shl:
    case NodeKind::Shr:
        if (isConst) {
            const char* op = k == NodeKind::BitAnd   ? "and"
                             : k == NodeKind::BitOr  ? "or"
                             : k == NodeKind::BitXor ? "xor"
                             : k == NodeKind::Shl    ? "sll"
                             : isUnsigned            ? "srl"
                                                     : "sra";
            int32_t v = (k == NodeKind::Shl || k == NodeKind::Shr) ? (c & 31) : c;
            ins(op, reg(dst), reg(l), num(v));
            return;
        }
        break;
    default: break;
    }
    Val r = rhsReg();
    std::string op;
    switch (k) {
    case NodeKind::Add: op = "addu"; break;
    case NodeKind::Sub: op = "subu"; break;
    case NodeKind::Mul: op = "mul"; break;
    case NodeKind::Div: op = isUnsigned ? "divu" : "div"; break;
    case NodeKind::Mod: op = isUnsigned ? "remu" : "rem"; break;
    case NodeKind::BitAnd: op = "and"; break;
    case NodeKind::BitOr: op = "or"; break;
    case NodeKind::BitXor: op = "xor"; break;
    case NodeKind::Shl: op = "sll"; break;
    case NodeKind::Shr: op = isUnsigned ? "srl" : "sra"; break;
    default: errorAt(rhs->pos, "internal: bad arithmetic");
    }
    ins(op, reg(dst), reg(l), reg(r.reg));
    release(r);
}

Val Gen::genBinary(Node* n) {
    Val l = gen(n->lhs);
    int slot = -1;
    if (!isSimple(n->rhs) && (hasCall(n->rhs) ? l.owned : freeTempCount() < 4)) {
        // keep the left value in memory while the right side runs
        if (!hasCall(n->rhs) || l.owned) {
            slot = spillSlot();
            ins("sw", reg(l.reg), spillOperand(slot));
            release(l);
        }
    }
    if (slot >= 0) {
        Val r = gen(n->rhs);
        int t = allocTemp();
        ins("lw", reg(t), spillOperand(slot));
        --spillTop_;
        // r is already in a register: do the operation register to register
        std::string op;
        bool u = n->type->isUnsigned;
        op = registerOpcode(n->kind, u);
        ins(op, reg(t), reg(t), reg(r.reg));
        release(r);
        return Val{t, true};
    }
    bool u = n->kind == NodeKind::Shr ? n->lhs->type->isUnsigned : n->type->isUnsigned;
    // compute into the left temp when it is ours, else into a fresh one
    if (l.owned) {
        arith(n->kind, u, l.reg, l.reg, n->rhs);
        return l;
    }
    // the right side is evaluated before the result register is taken
    int32_t c;
    if (constOperand(n->rhs, c)) {
        int t = allocTemp();
        arith(n->kind, u, t, l.reg, n->rhs);
        return Val{t, true};
    }
    Val r = gen(n->rhs);
    int t = r.owned ? r.reg : allocTemp();
    std::string op;
    op = registerOpcode(n->kind, u);
    ins(op, reg(t), reg(l.reg), reg(r.reg));
    return Val{t, true};
}

Val Gen::genCompare(Node* n) {
    if (isFloating(n->lhs->type)) return genFloatCompare(n);
    bool u = n->lhs->type->isUnsigned || n->lhs->type->kind == TypeKind::Ptr;
    Val l = gen(n->lhs);
    int32_t c = 0;
    bool isConst = constOperand(n->rhs, c);
    Val r{};
    if (!isConst) {
        const int slot = spillAcrossCall(n->rhs, l);
        r = gen(n->rhs);
        reloadSpilled(slot, l);
    }
    release(l);
    release(r);
    int t = allocTemp();
    std::string lt = u ? "sltu" : "slt";
    std::string lti = u ? "sltiu" : "slti";
    switch (n->kind) {
    case NodeKind::Eq:
    case NodeKind::Ne:
        if (isConst && c == 0) {
            if (n->kind == NodeKind::Eq)
                ins("sltiu", reg(t), reg(l.reg), "1");
            else
                ins("sltu", reg(t), "$0", reg(l.reg));
            break;
        }
        if (isConst)
            ins("xor", reg(t), reg(l.reg), num(c));
        else
            ins("xor", reg(t), reg(l.reg), reg(r.reg));
        if (n->kind == NodeKind::Eq)
            ins("sltiu", reg(t), reg(t), "1");
        else
            ins("sltu", reg(t), "$0", reg(t));
        break;
    case NodeKind::Lt:
        if (isConst)
            ins(lti, reg(t), reg(l.reg), num(c));
        else
            ins(lt, reg(t), reg(l.reg), reg(r.reg));
        break;
    case NodeKind::Le:
        if (isConst && (u ? static_cast<uint32_t>(c) != 0xffffffffu : c != INT32_MAX)) {
            ins(lti, reg(t), reg(l.reg), num(static_cast<int64_t>(c) + 1));
            break;
        }
        if (isConst) {
            ins("la", reg(t), "1"); // everything is <= the maximum
            break;
        }
        ins(lt, reg(t), reg(r.reg), reg(l.reg));
        ins("xor", reg(t), reg(t), "1");
        break;
    default: break;
    }
    return Val{t, true};
}

Val Gen::genLogical(Node* n) {
    int t = allocTemp();
    int lFalse = prog_.newLabel(), lEnd = prog_.newLabel();
    busy_[t] = false; // free while the operands run; taken again for the result
    genBranch(n, false, lFalse);
    busy_[t] = true;
    ins("la", reg(t), "1");
    jump(lEnd);
    place(lFalse);
    ins("move", reg(t), "$0");
    place(lEnd);
    return Val{t, true};
}

Val Gen::genCond(Node* n) {
    int lElse = prog_.newLabel(), lEnd = prog_.newLabel();
    genBranch(n->cond, false, lElse);
    if (is64(n->type)) {
        // the result pair stays reserved while either arm runs
        Val t = newPair();
        for (Node* arm : {n->then, n->els}) {
            Val a = gen(arm);
            ins("move", reg(t.reg), reg(a.reg));
            ins("move", reg(t.hi), reg(a.hi));
            release(a);
            if (arm == n->then) {
                jump(lEnd);
                place(lElse);
            }
        }
        place(lEnd);
        return t;
    }
    if (n->type->kind == TypeKind::Void) {
        discard(n->then);
        jump(lEnd);
        place(lElse);
        discard(n->els);
        place(lEnd);
        return Val{0, false};
    }
    // the result register must survive both arms: take it first
    int t = isFloating(n->type) ? allocFTemp() : allocTemp();
    busy_[t] = false;
    Val a = gen(n->then);
    busy_[t] = true;
    if (a.reg != t) {
        copyReg(t, a.reg);
        release(a);
    }
    jump(lEnd);
    place(lElse);
    busy_[t] = false;
    Val b = gen(n->els);
    busy_[t] = true;
    if (b.reg != t) {
        copyReg(t, b.reg);
        release(b);
    }
    place(lEnd);
    return Val{t, true};
}

Val Gen::genCast(Node* n) {
    Type* to = n->type;
    Type* from = n->lhs->type;
    if (to->kind == TypeKind::Void) {
        discard(n->lhs);
        return Val{0, false};
    }
    Val v = gen(n->lhs);
    if (isFloating(to) || isFloating(from)) return convert(v, from, to);
    if (is64(from) && is64(to)) return v;
    if (is64(from)) return narrow(v, to);
    if (is64(to)) return widen(v, from);
    bool needs = false;
    if (to->kind == TypeKind::Bool) {
        needs = from->kind != TypeKind::Bool;
    } else if (to->size < 4) {
        if (from->size < to->size && isInteger(from))
            needs = !(from->isUnsigned || !to->isUnsigned);
        else if (from->size == to->size && isInteger(from))
            needs = from->isUnsigned != to->isUnsigned;
        else
            needs = true;
    }
    if (!needs) return v;
    Val t = ownedCopy(v);
    if (t.reg != v.reg) release(v);
    normalize(t.reg, to);
    return t;
}

Val Gen::scaledIndex(Node* idx, int scale) {
    Val v = gen(idx);
    if (scale == 1) return v;
    Val t = v.owned ? v : Val{allocTemp(), true};
    if (isPow2(scale)) {
        ins("sll", reg(t.reg), reg(v.reg), num(log2of(scale)));
    } else {
        int c = allocTemp();
        ins("la", reg(c), num(scale));
        ins("mul", reg(t.reg), reg(v.reg), reg(c));
        busy_[c] = false;
    }
    return t;
}

Val Gen::genPtrArith(Node* n) {
    if (n->kind == NodeKind::PtrDiff) {
        Val l = gen(n->lhs);
        const int slot = spillAcrossCall(n->rhs, l);
        Val r = gen(n->rhs);
        reloadSpilled(slot, l);
        release(l);
        release(r);
        int t = allocTemp();
        ins("subu", reg(t), reg(l.reg), reg(r.reg));
        if (n->scale > 1) {
            if (isPow2(n->scale)) {
                ins("sra", reg(t), reg(t), num(log2of(n->scale)));
            } else {
                int c = allocTemp();
                ins("la", reg(c), num(n->scale));
                ins("div", reg(t), reg(t), reg(c));
                busy_[c] = false;
            }
        }
        return Val{t, true};
    }
    int32_t c;
    if (constOperand(n->rhs, c)) {
        // fold into an address when the pointer is an object's address
        if (n->lhs->kind == NodeKind::Addr) {
            Node d;
            d.kind = NodeKind::Deref;
            Addr a = pointerTarget(n);
            if (a.varReg < 0) {
                if (a.base >= 0 && a.owned && a.off == 0 && a.sym.empty() && !a.frameRel)
                    return Val{a.base, true};
                release(a);
                int t = allocTemp();
                ins("la", reg(t), operand(a));
                return Val{t, true};
            }
            release(a);
        }
        Val p = gen(n->lhs);
        int64_t delta = static_cast<int64_t>(c) * n->scale;
        if (n->kind == NodeKind::PtrSub) delta = -delta;
        Val t = p.owned ? p : Val{allocTemp(), true};
        ins("addu", reg(t.reg), reg(p.reg), num(delta));
        return t;
    }
    Val p = gen(n->lhs);
    const int slot = spillAcrossCall(n->rhs, p);
    Val i = scaledIndex(n->rhs, n->scale);
    reloadSpilled(slot, p);
    release(p);
    release(i);
    int t = allocTemp();
    ins(n->kind == NodeKind::PtrAdd ? "addu" : "subu", reg(t), reg(p.reg), reg(i.reg));
    return Val{t, true};
}

Val Gen::genAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    if (isStructLike(lv->type)) {
        Val src = gen(n->rhs);
        Addr dst = addressOf(lv);
        copyBytes(dst, baseOnly(src.reg, false), lv->type->size);
        release(src);
        if (!wantValue) {
            release(dst);
            return Val{0, false};
        }
        if (dst.base >= 0 && dst.owned && dst.off == 0 && dst.sym.empty() && !dst.frameRel)
            return Val{dst.base, true};
        release(dst);
        int t = allocTemp();
        ins("la", reg(t), operand(dst));
        return Val{t, true};
    }
    if (is64(lv->type)) {
        // a call inside the destination saves and restores the value's registers
        Val v = gen(n->rhs);
        Addr a = addressOf(lv);
        store64(v, a);
        release(a);
        if (wantValue) return v;
        release(v);
        return Val{0, false};
    }
    if (lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic && lv->var->reg >= 0) {
        genTo(n->rhs, lv->var->reg);
        return Val{lv->var->reg, false};
    }
    Val v = gen(n->rhs);
    int slot = -1;
    if (v.owned && hasCall(lv)) slot = spillValue(v);
    Addr a = addressOf(lv);
    if (slot >= 0) v = reloadValue(slot, isFReg(v.reg));
    if (lv->kind == NodeKind::Member && lv->member->isBitField) {
        storeBitField(v.reg, a, lv->member);
        release(a);
        if (!wantValue) {
            release(v);
            return Val{0, false};
        }
        // the value of the assignment is the value the field now holds
        Val t = ownedCopy(v);
        if (t.reg != v.reg) release(v);
        const Member* m = lv->member;
        if (m->bitWidth < 32) {
            ins("sll", reg(t.reg), reg(t.reg), num(32 - m->bitWidth));
            ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra", reg(t.reg),
                reg(t.reg), num(32 - m->bitWidth));
        }
        return t;
    }
    store(v.reg, a, lv->type);
    release(a);
    if (!wantValue) {
        release(v);
        return Val{0, false};
    }
    return v;
}

Val Gen::genOpAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* opType = n->inc ? n->inc->type : lv->type;
    if (isFloating(opType) || isFloating(lv->type)) return genFloatOpAssign(n, wantValue);
    if (is64(lv->type) || is64(opType)) return genOpAssign64(n, wantValue);
    bool u = opType->isUnsigned;
    if (n->op == NodeKind::Shr) u = opType->isUnsigned;
    NodeKind k = n->op;
    auto apply = [&](int dst, int cur) {
        if (k == NodeKind::PtrAdd || k == NodeKind::PtrSub) {
            int32_t c;
            if (constOperand(n->rhs, c)) {
                int64_t delta = static_cast<int64_t>(c) * n->scale;
                if (k == NodeKind::PtrSub) delta = -delta;
                ins("addu", reg(dst), reg(cur), num(delta));
                return;
            }
            Val i = scaledIndex(n->rhs, n->scale);
            ins(k == NodeKind::PtrAdd ? "addu" : "subu", reg(dst), reg(cur), reg(i.reg));
            release(i);
            return;
        }
        arith(k, u, dst, cur, n->rhs);
    };
    bool narrow = lv->type->size < 4 || lv->type->kind == TypeKind::Bool;
    if (lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic && lv->var->reg >= 0) {
        int r = lv->var->reg;
        apply(r, r);
        if (narrow) normalize(r, lv->type);
        return Val{r, false};
    }
    Addr a = addressOf(lv);
    bool bit = lv->kind == NodeKind::Member && lv->member->isBitField;
    Val cur;
    if (bit) {
        cur = loadBitField(a, lv->member);
    } else {
        cur = Val{allocTemp(), true};
        load(cur.reg, a, lv->type);
    }
    int slot = -1;
    if (hasCall(n->rhs)) {
        // the address and current value live in memory across the call
        slot = spillSlot();
        int slot2 = spillSlot();
        ins("sw", reg(cur.reg), spillOperand(slot));
        if (a.base >= 0 && a.owned) ins("sw", reg(a.base), spillOperand(slot2));
        release(cur);
        Val r = gen(n->rhs);
        int c2 = allocTemp();
        ins("lw", reg(c2), spillOperand(slot));
        if (a.base >= 0 && a.owned) ins("lw", reg(a.base), spillOperand(slot2));
        spillTop_ -= 2;
        // operate register to register
        Node fake;
        cur = Val{c2, true};
        std::string op;
        if (k == NodeKind::PtrAdd || k == NodeKind::PtrSub) {
            if (n->scale != 1) {
                int s = allocTemp();
                ins("la", reg(s), num(n->scale));
                ins("mul", reg(r.reg), reg(r.reg), reg(s));
                busy_[s] = false;
            }
            ins(k == NodeKind::PtrAdd ? "addu" : "subu", reg(c2), reg(c2), reg(r.reg));
        } else {
            op = registerOpcode(k, u);
            ins(op, reg(c2), reg(c2), reg(r.reg));
        }
        release(r);
    } else {
        apply(cur.reg, cur.reg);
    }
    (void)slot;
    if (bit) {
        storeBitField(cur.reg, a, lv->member);
        const Member* m = lv->member;
        if (wantValue && m->bitWidth < 32) {
            ins("sll", reg(cur.reg), reg(cur.reg), num(32 - m->bitWidth));
            ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra",
                reg(cur.reg), reg(cur.reg), num(32 - m->bitWidth));
        }
    } else {
        if (narrow && wantValue) normalize(cur.reg, lv->type);
        store(cur.reg, a, lv->type);
    }
    release(a);
    if (!wantValue) {
        release(cur);
        return Val{0, false};
    }
    return cur;
}

Val Gen::genIncDec(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    if (isFloating(lv->type)) return genFloatIncDec(n, wantValue);
    if (is64(lv->type)) return genIncDec64(n, wantValue);
    bool post = n->kind == NodeKind::PostInc;
    bool narrow = lv->type->size < 4 || lv->type->kind == TypeKind::Bool;
    if (lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic && lv->var->reg >= 0) {
        int r = lv->var->reg;
        Val old{};
        if (post && wantValue) {
            old = Val{allocTemp(), true};
            ins("move", reg(old.reg), reg(r));
        }
        if (lv->type->kind == TypeKind::Bool)
            ins("la", reg(r), n->scale > 0 ? "1" : "0");
        else
            ins("addu", reg(r), reg(r), num(n->scale));
        if (narrow && lv->type->kind != TypeKind::Bool) normalize(r, lv->type);
        if (post && wantValue) return old;
        return Val{r, false};
    }
    Addr a = addressOf(lv);
    bool bit = lv->kind == NodeKind::Member && lv->member->isBitField;
    Val cur;
    if (bit) {
        cur = loadBitField(a, lv->member);
    } else {
        cur = Val{allocTemp(), true};
        load(cur.reg, a, lv->type);
    }
    Val old{};
    if (post && wantValue) {
        old = Val{allocTemp(), true};
        ins("move", reg(old.reg), reg(cur.reg));
    }
    if (lv->type->kind == TypeKind::Bool)
        ins("la", reg(cur.reg), n->scale > 0 ? "1" : "0");
    else
        ins("addu", reg(cur.reg), reg(cur.reg), num(n->scale));
    if (bit) {
        storeBitField(cur.reg, a, lv->member);
        const Member* m = lv->member;
        if (wantValue && !post && m->bitWidth < 32) {
            ins("sll", reg(cur.reg), reg(cur.reg), num(32 - m->bitWidth));
            ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra",
                reg(cur.reg), reg(cur.reg), num(32 - m->bitWidth));
        }
    } else {
        if (narrow && wantValue && !post) normalize(cur.reg, lv->type);
        store(cur.reg, a, lv->type);
    }
    release(a);
    if (!wantValue) {
        release(cur);
        return Val{0, false};
    }
    if (post) {
        release(cur);
        return old;
    }
    return cur;
}

Val Gen::genCall(Node* n, bool wantValue) {
    // Temporaries live across the call in spill slots.
    std::vector<std::pair<int, int>> saved; // register, slot
    for (const int* pool : {std::begin(kTemps), std::begin(kFTemps)}) {
        const int* end = pool == std::begin(kTemps) ? std::end(kTemps) : std::end(kFTemps);
        for (const int* r = pool; r != end; ++r)
            if (busy_[*r]) {
                Val v{*r, true};
                saved.push_back({*r, spillValue(v)});
            }
    }

    struct ArgPlan {
        Node* node;
        int word;
        int words;
        int slot = -1; // value (or struct address) parked in a spill slot
        bool floating = false;
    };
    std::vector<ArgPlan> plan;
    int word = n->retBuffer ? 1 : 0;
    for (size_t i = 0; i < n->args.size(); ++i) {
        Node* a = n->args[i];
        int w = (a->type->size + 3) / 4;
        const int al = argAlign(n, i);
        word = (word + al - 1) / al * al;
        plan.push_back(ArgPlan{a, word, w, -1, isFloating(a->type)});
        word += w;
    }
    bool direct = n->callee->kind == NodeKind::Addr && n->callee->lhs->kind == NodeKind::Var &&
                  n->callee->lhs->var->isFunction;
    int calleeSlot = -1;
    // Arguments that make calls of their own run first, into spill slots.
    for (ArgPlan& p : plan)
        if (hasCall(p.node)) {
            Val v = gen(p.node);
            p.slot = spillValue(v);
        }
    if (!direct && hasCall(n->callee)) {
        Val v = gen(n->callee);
        calleeSlot = spillValue(v);
    }
    for (ArgPlan& p : plan) {
        if (p.floating) {
            // a floating argument travels in its argument words like the bits in memory
            Val v;
            if (p.slot >= 0) {
                v = Val{allocFTemp(), true};
                ins("l.d", reg(v.reg), spillOperand(p.slot));
            } else {
                v = gen(p.node);
            }
            if (p.word >= 4) {
                ins(p.words == 2 ? "s.d" : "s.s", reg(v.reg), num(p.word * 4) + "($sp)");
            } else {
                // a packed variable argument may start in $7 and end on the stack
                for (int j = 0; j < p.words; ++j) {
                    const int w = p.word + j;
                    if (w < 4) {
                        ins("mfc1", reg(4 + w), reg(v.reg + j));
                    } else {
                        const int t = allocTemp();
                        ins("mfc1", reg(t), reg(v.reg + j));
                        ins("sw", reg(t), num(w * 4) + "($sp)");
                        busy_[t] = false;
                    }
                }
            }
            release(v);
            continue;
        }
        bool structArg = isStructLike(p.node->type);
        if (is64(p.node->type)) {
            Val v;
            if (p.slot >= 0) {
                v = newPair();
                ins("lw", reg(v.reg), spillOperand(p.slot));
                ins("lw", reg(v.hi), spillOperand(p.slot + 4));
            } else {
                v = gen(p.node);
            }
            // a packed variable argument may start in $7 and end on the stack
            for (int half = 0; half < 2; ++half) {
                const int w = p.word + half, r = half ? v.hi : v.reg;
                if (w < 4)
                    ins("move", reg(4 + w), reg(r));
                else
                    ins("sw", reg(r), num(w * 4) + "($sp)");
            }
            release(v);
            continue;
        }
        if (!structArg) {
            if (p.word < 4) {
                if (p.slot >= 0)
                    ins("lw", reg(4 + p.word), spillOperand(p.slot));
                else
                    genTo(p.node, 4 + p.word);
            } else {
                Val v;
                if (p.slot >= 0) {
                    v = Val{allocTemp(), true};
                    ins("lw", reg(v.reg), spillOperand(p.slot));
                } else {
                    v = gen(p.node);
                }
                ins("sw", reg(v.reg), num(p.word * 4) + "($sp)");
                release(v);
            }
            continue;
        }
        Val addr;
        if (p.slot >= 0) {
            addr = Val{allocTemp(), true};
            ins("lw", reg(addr.reg), spillOperand(p.slot));
        } else {
            addr = gen(p.node);
        }
        int t = allocTemp();
        for (int j = 0; j < p.words; ++j) {
            int w = p.word + j;
            std::string src = num(j * 4) + "(" + reg(addr.reg) + ")";
            if (w < 4) {
                ins("lw", reg(4 + w), src);
            } else {
                ins("lw", reg(t), src);
                ins("sw", reg(t), num(w * 4) + "($sp)");
            }
        }
        busy_[t] = false;
        release(addr);
    }
    if (n->retBuffer) ins("la", "$4", num(n->retBuffer->offset) + "($sp)");
    if (direct) {
        ins("jal", n->callee->lhs->var->label);
    } else {
        int t = allocTemp();
        if (calleeSlot >= 0)
            ins("lw", reg(t), spillOperand(calleeSlot));
        else
            genTo(n->callee, t);
        ins("jal", reg(t));
        busy_[t] = false;
    }
    // release argument slots, then bring the temporaries back
    for (ArgPlan& p : plan)
        if (p.slot >= 0) spillTop_ -= p.floating || is64(p.node->type) ? 2 : 1;
    if (calleeSlot >= 0) --spillTop_;
    int result = -1, resultHi = -1;
    if (n->type->kind != TypeKind::Void && wantValue) {
        for (auto& [r, slot] : saved)
            busy_[r] = true;
        result = isFloating(n->type) ? allocFTemp() : allocTemp();
        if (is64(n->type)) resultHi = allocTemp();
        for (auto& [r, slot] : saved)
            busy_[r] = false;
        if (resultHi >= 0) ins("move", reg(resultHi), "$3");
        if (isStructLike(n->type))
            ins("la", reg(result), num(n->retBuffer->offset) + "($sp)");
        else
            copyReg(result, isFloating(n->type) ? kFResult : 2);
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        const bool floating = isFReg(it->first);
        ins(floating ? "l.d" : "lw", reg(it->first), spillOperand(it->second));
        spillTop_ -= floating ? 2 : 1;
        busy_[it->first] = true;
    }
    if (result < 0) return Val{0, false};
    busy_[result] = true;
    if (resultHi >= 0) busy_[resultHi] = true;
    return Val{result, true, resultHi};
}

void Gen::genBranch(Node* n, bool onTrue, int target) {
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Num:
        if ((n->value != 0) == onTrue) jump(target);
        return;
    case NodeKind::Not: genBranch(n->lhs, !onTrue, target); return;
    case NodeKind::LogAnd:
    case NodeKind::LogOr: {
        bool isAnd = n->kind == NodeKind::LogAnd;
        if (isAnd != onTrue) {
            // and/false or or/true: either side decides
            genBranch(n->lhs, onTrue, target);
            genBranch(n->rhs, onTrue, target);
        } else {
            int skip = prog_.newLabel();
            genBranch(n->lhs, !onTrue, skip);
            genBranch(n->rhs, onTrue, target);
            place(skip);
        }
        return;
    }
    case NodeKind::Eq:
    case NodeKind::Ne:
    case NodeKind::Lt:
    case NodeKind::Le:
        if (!is64(n->lhs->type)) break;
        if (n->kind == NodeKind::Eq || n->kind == NodeKind::Ne) {
            Val v = equalityTest64(n);
            ins((n->kind == NodeKind::Eq) == onTrue ? "beq" : "bne", reg(v.reg), "$0",
                label(target));
            release(v);
            return;
        }
        [[fallthrough]];
    default: {
        Val v = gen(n);
        if (v.hi >= 0) ins("or", reg(v.reg), reg(v.reg), reg(v.hi));
        ins(onTrue ? "bne" : "beq", reg(v.reg), "$0", label(target));
        release(v);
        return;
    }
    }
    if (isFloating(n->lhs->type)) {
        const bool flagMeansTrue = floatCompare(n);
        ins(flagMeansTrue == onTrue ? "bc1t" : "bc1f", label(target));
        return;
    }
    bool u = n->lhs->type->isUnsigned || n->lhs->type->kind == TypeKind::Ptr;
    int32_t c = 0;
    bool rConst = constOperand(n->rhs, c);
    if (n->kind == NodeKind::Eq || n->kind == NodeKind::Ne) {
        bool eq = (n->kind == NodeKind::Eq) == onTrue;
        Val l = gen(n->lhs);
        Val r;
        if (rConst && c == 0) {
            r = Val{0, false};
        } else {
            const int slot = spillAcrossCall(n->rhs, l);
            r = gen(n->rhs);
            reloadSpilled(slot, l);
        }
        ins(eq ? "beq" : "bne", reg(l.reg), reg(r.reg), label(target));
        release(l);
        release(r);
        return;
    }
    bool le = n->kind == NodeKind::Le;
    // comparisons against zero use the single-register branches
    if (!u && rConst && c == 0) {
        Val l = gen(n->lhs);
        const char* op = le ? (onTrue ? "blez" : "bgtz") : (onTrue ? "bltz" : "bgez");
        ins(op, reg(l.reg), label(target));
        release(l);
        return;
    }
    int32_t lc = 0;
    if (!u && constOperand(n->lhs, lc) && lc == 0) {
        Val r = gen(n->rhs);
        // 0 < r: r > 0; 0 <= r: r >= 0
        const char* op = le ? (onTrue ? "bgez" : "bltz") : (onTrue ? "bgtz" : "blez");
        ins(op, reg(r.reg), label(target));
        release(r);
        return;
    }
    Val l = gen(n->lhs);
    int t;
    bool branchIfSet; // the slt result is 1 when the comparison holds
    if (rConst) {
        if (le) {
            bool atMax = u ? static_cast<uint32_t>(c) == 0xffffffffu : c == INT32_MAX;
            if (atMax) {
                release(l);
                if (onTrue) jump(target);
                return;
            }
            ++c;
        }
        release(l);
        t = allocTemp();
        ins(u ? "sltiu" : "slti", reg(t), reg(l.reg), num(c));
        branchIfSet = true;
    } else {
        const int slot = spillAcrossCall(n->rhs, l);
        Val r = gen(n->rhs);
        reloadSpilled(slot, l);
        release(l);
        release(r);
        t = allocTemp();
        if (le) {
            ins(u ? "sltu" : "slt", reg(t), reg(r.reg), reg(l.reg)); // r < l: not (l <= r)
            branchIfSet = false;
        } else {
            ins(u ? "sltu" : "slt", reg(t), reg(l.reg), reg(r.reg));
            branchIfSet = true;
        }
    }
    ins(branchIfSet == onTrue ? "bne" : "beq", reg(t), "$0", label(target));
    busy_[t] = false;
}

// ---- long long: (low, high) register pairs ----

Addr highWord(Addr a) {
    a.off = static_cast<int32_t>(static_cast<uint32_t>(a.off) + 4u);
    return a;
}

Val Gen::ownedPair(Val v) {
    if (v.owned) return v;
    Val t = newPair();
    ins("move", reg(t.reg), reg(v.reg));
    ins("move", reg(t.hi), reg(v.hi));
    return t;
}

Val Gen::load64(const Addr& a) {
    if (a.varReg >= 0) return ownedPair(Val{a.varReg, false, a.varRegHi});
    Val v = newPair(); // taken before the address registers are released
    ins("lw", reg(v.reg), operand(a));
    ins("lw", reg(v.hi), operand(highWord(a)));
    return v;
}

void Gen::store64(const Val& v, const Addr& a) {
    if (a.varReg >= 0) {
        if (v.reg != a.varReg) ins("move", reg(a.varReg), reg(v.reg));
        if (v.hi != a.varRegHi) ins("move", reg(a.varRegHi), reg(v.hi));
        return;
    }
    ins("sw", reg(v.reg), operand(a));
    ins("sw", reg(v.hi), operand(highWord(a)));
}

// A 32-bit value as a long long: the high word is its sign (pointers and unsigned types are
// zero-extended; narrow types are already extended in their register).
Val Gen::widen(Val v, const Type* from) {
    Val t = ownedCopy(v);
    if (t.reg != v.reg) release(v);
    t.hi = allocTemp();
    if (from->isUnsigned)
        ins("move", reg(t.hi), "$0");
    else
        ins("sra", reg(t.hi), reg(t.reg), "31");
    return t;
}

// A long long value converted to a type of 32 bits or fewer.
Val Gen::narrow(Val v, const Type* to) {
    requirePair(v);
    if (to->kind == TypeKind::Bool) {
        ins("or", reg(v.reg), reg(v.reg), reg(v.hi));
        ins("sltu", reg(v.reg), "$0", reg(v.reg));
    }
    busy_[v.hi] = false;
    Val t{v.reg, true};
    if (to->kind != TypeKind::Bool && to->size < 4) normalize(t.reg, to);
    return t;
}

// l = l op r for the operators done inline; r's registers serve as scratch.
void Gen::arith64(NodeKind k, const Val& l, const Val& r) {
    requirePair(l);
    requirePair(r);
    const std::string al = reg(l.reg), ah = reg(l.hi), bl = reg(r.reg), bh = reg(r.hi);
    switch (k) {
    case NodeKind::Add:
    case NodeKind::Sub: {
        // r may be a register variable: the carry or borrow goes to a temporary
        const int t = allocTemp();
        if (k == NodeKind::Add) {
            ins("addu", al, al, bl);
            ins("sltu", reg(t), al, bl); // carry: the low sum wrapped below an addend
            ins("addu", ah, ah, bh);
            ins("addu", ah, ah, reg(t));
        } else {
            ins("sltu", reg(t), al, bl); // borrow from the high word
            ins("subu", al, al, bl);
            ins("subu", ah, ah, bh);
            ins("subu", ah, ah, reg(t));
        }
        busy_[t] = false;
        return;
    }
    case NodeKind::BitAnd:
    case NodeKind::BitOr:
    case NodeKind::BitXor: {
        const char* op = registerOpcode(k, false);
        ins(op, al, al, bl);
        ins(op, ah, ah, bh);
        return;
    }
    default: errorAt(pos_, "internal: bad long long arithmetic");
    }
}

// v shifted in place by a constant count (taken modulo 64).
void Gen::shift64(NodeKind k, bool isUnsigned, const Val& v, int count) {
    requirePair(v);
    count &= 63;
    if (count == 0) return;
    const std::string lo = reg(v.reg), hi = reg(v.hi);
    if (k == NodeKind::Shl) {
        if (count >= 32) {
            ins("sll", hi, lo, num(count - 32));
            ins("move", lo, "$0");
            return;
        }
        int t = allocTemp();
        ins("srl", reg(t), lo, num(32 - count));
        ins("sll", hi, hi, num(count));
        ins("or", hi, hi, reg(t));
        ins("sll", lo, lo, num(count));
        busy_[t] = false;
        return;
    }
    const char* down = isUnsigned ? "srl" : "sra";
    if (count >= 32) {
        ins(down, lo, hi, num(count - 32));
        if (isUnsigned)
            ins("move", hi, "$0");
        else
            ins("sra", hi, hi, "31");
        return;
    }
    int t = allocTemp();
    ins("sll", reg(t), hi, num(32 - count));
    ins("srl", lo, lo, num(count));
    ins("or", lo, lo, reg(t));
    ins(down, hi, hi, num(count));
    busy_[t] = false;
}

// A call of a runtime function with a long long first argument (words 0-1) and a second one
// that is a long long (words 2-3) or a count (word 2); the result comes back in $2/$3.
Val Gen::callHelper(Obj* fn, Val a, Val b) {
    if (!fn) errorAt(pos_, "internal: long long operation without its runtime function");
    requirePair(a);
    std::vector<std::pair<int, int>> saved; // register, slot
    for (int r : kTemps)
        if (busy_[r] && r != a.reg && r != a.hi && r != b.reg && r != b.hi) {
            int slot = spillSlot();
            ins("sw", reg(r), spillOperand(slot));
            saved.push_back({r, slot});
            busy_[r] = false;
        }
    ins("move", "$4", reg(a.reg));
    ins("move", "$5", reg(a.hi));
    ins("move", "$6", reg(b.reg));
    if (b.hi >= 0) ins("move", "$7", reg(b.hi));
    release(a);
    release(b);
    ins("jal", fn->label);
    for (auto& [r, slot] : saved)
        busy_[r] = true;
    Val res = newPair();
    for (auto& [r, slot] : saved)
        busy_[r] = false;
    ins("move", reg(res.reg), "$2");
    ins("move", reg(res.hi), "$3");
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        ins("lw", reg(it->first), spillOperand(it->second));
        busy_[it->first] = true;
        --spillTop_;
    }
    return res;
}

// l op rhs, where l is an owned pair and rhs not yet evaluated.
Val Gen::apply64(NodeKind k, bool isUnsigned, Val l, Node* rhs, Obj* helper) {
    if (k == NodeKind::Shl || k == NodeKind::Shr) {
        int32_t c;
        if (constOperand(rhs, c)) {
            shift64(k, isUnsigned, l, c);
            return l;
        }
        return callHelper(helper, l, gen(rhs));
    }
    if (rhs->kind == NodeKind::Num && k != NodeKind::Mul && k != NodeKind::Div &&
        k != NodeKind::Mod) {
        arithConst64(k, l, static_cast<uint64_t>(rhs->value));
        return l;
    }
    Val r = genRead64(rhs);
    if (k == NodeKind::Mul || k == NodeKind::Div || k == NodeKind::Mod)
        return callHelper(helper, l, r);
    arith64(k, l, r);
    release(r);
    return l;
}

// A long long operand that is only read: a register pair variable is used where it lives.
Val Gen::genRead64(Node* n) {
    if (n->kind == NodeKind::Var && n->var->isLocal && !n->var->isStatic && n->var->regHi >= 0)
        return Val{n->var->reg, false, n->var->regHi};
    return gen(n);
}

// l = l op c with immediates, leaving out what a zero (or all-ones) word makes no-ops.
void Gen::arithConst64(NodeKind k, const Val& l, uint64_t c) {
    requirePair(l);
    if (k == NodeKind::Sub) {
        c = 0 - c;
        k = NodeKind::Add;
    }
    const uint32_t words[2] = {static_cast<uint32_t>(c), static_cast<uint32_t>(c >> 32)};
    const int regs[2] = {l.reg, l.hi};
    if (k == NodeKind::Add) {
        if (words[0]) {
            int t = allocTemp();
            ins("addu", reg(l.reg), reg(l.reg), num(words[0]));
            ins("sltiu", reg(t), reg(l.reg), num(words[0])); // carry
            ins("addu", reg(l.hi), reg(l.hi), reg(t));
            busy_[t] = false;
        }
        if (words[1]) ins("addu", reg(l.hi), reg(l.hi), num(words[1]));
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string r = reg(regs[i]);
        switch (k) {
        case NodeKind::BitAnd:
            if (words[i] == 0)
                ins("move", r, "$0");
            else if (words[i] != 0xffffffffu)
                ins("and", r, r, num(words[i]));
            break;
        case NodeKind::BitOr:
        case NodeKind::BitXor:
            if (words[i]) ins(registerOpcode(k, false), r, r, num(words[i]));
            break;
        default: errorAt(pos_, "internal: bad long long arithmetic");
        }
    }
}

// For == and !=: a register that is 0 exactly when the operands are equal.
Val Gen::equalityTest64(Node* n) {
    Val l = genRead64(n->lhs);
    requirePair(l);
    // the differences go to l's own registers when it owns them
    const int lo = l.owned ? l.reg : allocTemp(), hi = l.owned ? l.hi : allocTemp();
    if (n->rhs->kind == NodeKind::Num) {
        const uint64_t c = static_cast<uint64_t>(n->rhs->value);
        if (lo != l.reg || static_cast<uint32_t>(c))
            ins("xor", reg(lo), reg(l.reg), num(static_cast<uint32_t>(c)));
        if (hi != l.hi || (c >> 32))
            ins("xor", reg(hi), reg(l.hi), num(static_cast<uint32_t>(c >> 32)));
    } else {
        Val r = genRead64(n->rhs);
        requirePair(r);
        ins("xor", reg(lo), reg(l.reg), reg(r.reg));
        ins("xor", reg(hi), reg(l.hi), reg(r.hi));
        release(r);
    }
    ins("or", reg(lo), reg(lo), reg(hi));
    busy_[hi] = false;
    return Val{lo, true};
}

// A long long operand that is a 32-bit value widened (a conversion or a constant in range).
bool Gen::narrowOperand(Node* e, bool& isSigned) {
    if (e->kind == NodeKind::Cast && isInteger(e->lhs->type) && !is64(e->lhs->type)) {
        isSigned = !e->lhs->type->isUnsigned;
        return true;
    }
    if (e->kind == NodeKind::Num && e->value >= INT32_MIN && e->value <= UINT32_MAX) {
        isSigned = e->value < 0;
        return true;
    }
    return false;
}

Val Gen::genNarrowOperand(Node* e) {
    if (e->kind == NodeKind::Cast) return ownedCopy(gen(e->lhs));
    int t = allocTemp();
    setConst(t, static_cast<int32_t>(static_cast<uint32_t>(e->value)));
    return Val{t, true};
}

// The 64-bit product of two 32-bit values, inline: the low word is one mul, the high word comes
// from 16-bit partial products (the simulator leaves HI at 0), less the corrections for
// negative signed operands.
Val Gen::multiplyWide(Val x, bool xSigned, Val y, bool ySigned) {
    const std::string X = reg(x.reg), Y = reg(y.reg);
    int c = allocTemp(), t = allocTemp(), lo = allocTemp(), x1 = allocTemp(), a = allocTemp();
    const std::string C = reg(c), T = reg(t), LO = reg(lo), X1 = reg(x1), A = reg(a);
    ins("move", C, "$0");
    if (xSigned) {
        ins("sra", T, X, "31");
        ins("and", T, T, Y);
        ins("addu", C, C, T);
    }
    if (ySigned) {
        ins("sra", T, Y, "31");
        ins("and", T, T, X);
        ins("addu", C, C, T);
    }
    ins("mul", LO, X, Y);
    ins("srl", X1, X, "16");
    ins("and", X, X, "65535"); // x0
    ins("srl", T, Y, "16");    // y1
    ins("and", Y, Y, "65535"); // y0
    ins("mul", A, X, Y);       // x0*y0
    ins("mul", X, X, T);       // x0*y1
    ins("mul", Y, X1, Y);      // x1*y0
    ins("mul", X1, X1, T);     // x1*y1
    // mid = (x0*y0 >> 16) + low halves of the cross products; its carry reaches the high word
    ins("srl", A, A, "16");
    ins("and", T, X, "65535");
    ins("addu", A, A, T);
    ins("and", T, Y, "65535");
    ins("addu", A, A, T);
    ins("srl", A, A, "16");
    ins("srl", X, X, "16");
    ins("srl", Y, Y, "16");
    ins("addu", X1, X1, X);
    ins("addu", X1, X1, Y);
    ins("addu", X1, X1, A);
    ins("subu", X1, X1, C);
    release(x);
    release(y);
    busy_[c] = busy_[t] = busy_[a] = false;
    return Val{lo, true, x1};
}

Val Gen::genBinary64(Node* n) {
    bool xSigned = false, ySigned = false;
    if (n->kind == NodeKind::Mul && narrowOperand(n->lhs, xSigned) &&
        narrowOperand(n->rhs, ySigned) && freeTempCount() >= 8) {
        Val x = genNarrowOperand(n->lhs);
        Val y = genNarrowOperand(n->rhs);
        return multiplyWide(x, xSigned, y, ySigned);
    }
    Val l = gen(n->lhs);
    int slot = -1;
    if (!isSimple(n->rhs) && freeTempCount() < 6) {
        // short of registers: the left value waits in memory while the right side runs
        slot = spillSlot();
        spillSlot();
        ins("sw", reg(l.reg), spillOperand(slot));
        ins("sw", reg(l.hi), spillOperand(slot + 4));
        release(l);
        Val r = gen(n->rhs);
        l = newPair();
        ins("lw", reg(l.reg), spillOperand(slot));
        ins("lw", reg(l.hi), spillOperand(slot + 4));
        spillTop_ -= 2;
        if (n->kind == NodeKind::Shl || n->kind == NodeKind::Shr || n->kind == NodeKind::Mul ||
            n->kind == NodeKind::Div || n->kind == NodeKind::Mod)
            return callHelper(n->var, l, r);
        arith64(n->kind, l, r);
        release(r);
        return l;
    }
    return apply64(n->kind, n->lhs->type->isUnsigned, l, n->rhs, n->var);
}

// 0 or 1 in one register.
Val Gen::genCompare64(Node* n) {
    if (n->kind == NodeKind::Eq || n->kind == NodeKind::Ne) {
        Val v = equalityTest64(n);
        if (n->kind == NodeKind::Eq)
            ins("sltiu", reg(v.reg), reg(v.reg), "1");
        else
            ins("sltu", reg(v.reg), "$0", reg(v.reg));
        return v;
    }
    Val l = genRead64(n->lhs);
    Val r = genRead64(n->rhs);
    requirePair(l);
    requirePair(r);
    // a < b: the high words decide (signed or not), equal high words leave it to the low words
    // (always unsigned); a <= b is !(b < a)
    const bool le = n->kind == NodeKind::Le;
    const Val& a = le ? r : l;
    const Val& b = le ? l : r;
    const char* hiLess = n->lhs->type->isUnsigned ? "sltu" : "slt";
    if (l.owned && r.owned) {
        // both are temporaries: work in their registers
        ins("sltu", reg(a.reg), reg(a.reg), reg(b.reg));
        ins(hiLess, reg(b.reg), reg(a.hi), reg(b.hi));
        ins("xor", reg(a.hi), reg(a.hi), reg(b.hi));
        ins("sltiu", reg(a.hi), reg(a.hi), "1");
        ins("and", reg(a.reg), reg(a.reg), reg(a.hi));
        ins("or", reg(a.reg), reg(a.reg), reg(b.reg));
        if (le) ins("xor", reg(a.reg), reg(a.reg), "1");
        const int result = a.reg;
        busy_[a.hi] = false;
        busy_[b.reg] = busy_[b.hi] = false;
        return Val{result, true};
    }
    const int t = allocTemp(), h = allocTemp(), e = allocTemp();
    ins("sltu", reg(t), reg(a.reg), reg(b.reg));
    ins(hiLess, reg(h), reg(a.hi), reg(b.hi));
    ins("xor", reg(e), reg(a.hi), reg(b.hi));
    ins("sltiu", reg(e), reg(e), "1");
    ins("and", reg(t), reg(t), reg(e));
    ins("or", reg(t), reg(t), reg(h));
    if (le) ins("xor", reg(t), reg(t), "1");
    busy_[h] = busy_[e] = false;
    release(l);
    release(r);
    return Val{t, true};
}

Val Gen::genOpAssign64(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* opType = n->inc->type;
    const bool bit = lv->kind == NodeKind::Member && lv->member->isBitField;
    Addr a = addressOf(lv);
    Val cur;
    if (is64(lv->type) && a.varReg >= 0) {
        cur = Val{a.varReg, false, a.varRegHi}; // a register pair is updated in place
    } else if (is64(lv->type)) {
        cur = load64(a);
    } else {
        if (bit) {
            cur = loadBitField(a, lv->member);
        } else {
            cur = Val{allocTemp(), true};
            load(cur.reg, a, lv->type);
        }
        cur = widen(cur, lv->type);
    }
    bool u = opType->isUnsigned;
    cur = apply64(n->op, u, cur, n->rhs, n->var);
    if (is64(lv->type)) {
        store64(cur, a);
        release(a);
        if (wantValue) return ownedPair(cur);
        release(cur);
        return Val{0, false};
    }
    Val t = narrow(cur, lv->type);
    if (bit) {
        storeBitField(t.reg, a, lv->member);
        const Member* m = lv->member;
        if (wantValue && m->bitWidth < 32) {
            ins("sll", reg(t.reg), reg(t.reg), num(32 - m->bitWidth));
            ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra", reg(t.reg),
                reg(t.reg), num(32 - m->bitWidth));
        }
    } else {
        store(t.reg, a, lv->type);
    }
    release(a);
    if (wantValue) return t;
    release(t);
    return Val{0, false};
}

Val Gen::genIncDec64(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    const bool post = n->kind == NodeKind::PostInc;
    Addr a = addressOf(lv);
    Val cur = a.varReg >= 0 ? Val{a.varReg, false, a.varRegHi} : load64(a);
    Val old{};
    if (post && wantValue) {
        old = newPair();
        ins("move", reg(old.reg), reg(cur.reg));
        ins("move", reg(old.hi), reg(cur.hi));
    }
    int c = allocTemp();
    if (n->scale > 0) {
        ins("addu", reg(cur.reg), reg(cur.reg), "1");
        ins("sltiu", reg(c), reg(cur.reg), "1"); // carry when the low word wrapped to 0
        ins("addu", reg(cur.hi), reg(cur.hi), reg(c));
    } else {
        ins("sltiu", reg(c), reg(cur.reg), "1"); // borrow when the low word was 0
        ins("addu", reg(cur.reg), reg(cur.reg), "-1");
        ins("subu", reg(cur.hi), reg(cur.hi), reg(c));
    }
    busy_[c] = false;
    store64(cur, a);
    release(a);
    if (!wantValue) {
        release(cur);
        return Val{0, false};
    }
    if (post) {
        release(cur);
        return old;
    }
    return ownedPair(cur);
}

// ---- statements ----

void Gen::genReturn(Node* n) {
    if (n->lhs) {
        Type* rt = fn_->type->base;
        if (isStructLike(rt)) {
            Val src = gen(n->lhs);
            int p = allocTemp();
            ins("lw", reg(p), "0+@F($sp)");
            copyBytes(baseOnly(p, false), baseOnly(src.reg, false), rt->size);
            ins("move", "$2", reg(p));
            busy_[p] = false;
            release(src);
        } else if (rt->kind == TypeKind::Void) {
            discard(n->lhs);
        } else if (is64(rt)) {
            Val v = gen(n->lhs);
            ins("move", "$2", reg(v.reg));
            ins("move", "$3", reg(v.hi));
            release(v);
        } else {
            genTo(n->lhs, isFloating(rt) ? kFResult : 2);
        }
    }
    jump(retLabel_);
}

void Gen::genSwitch(Node* n) {
    if (is64(n->cond->type)) {
        // one comparison of both words per case
        Val sel = gen(n->cond);
        requirePair(sel);
        int t = allocTemp(), u = allocTemp();
        for (Node* c : n->cases) {
            const uint64_t x = static_cast<uint64_t>(c->caseLow);
            ins("xor", reg(t), reg(sel.reg), num(static_cast<int32_t>(static_cast<uint32_t>(x))));
            ins("xor", reg(u), reg(sel.hi),
                num(static_cast<int32_t>(static_cast<uint32_t>(x >> 32))));
            ins("or", reg(t), reg(t), reg(u));
            ins("beq", reg(t), "$0", label(c->label));
        }
        jump(n->defaultCase ? n->defaultCase->label : n->breakLabel);
        busy_[t] = busy_[u] = false;
        release(sel);
        stmt(n->then);
        place(n->breakLabel);
        return;
    }
    Val v = gen(n->cond);
    Val sel = ownedCopy(v);
    if (sel.reg != v.reg) release(v);
    int dflt = n->defaultCase ? n->defaultCase->label : n->breakLabel;
    int64_t count = 0, lo = INT64_MAX, hi = INT64_MIN;
    for (Node* c : n->cases) {
        count += c->caseHigh - c->caseLow + 1;
        lo = std::min(lo, c->caseLow);
        hi = std::max(hi, c->caseHigh);
    }
    int t = allocTemp();
    if (count >= 4 && hi - lo + 1 <= 3 * count && hi - lo + 1 <= 4096) {
        // jump table over lo..hi
        int64_t range = hi - lo + 1;
        DataRequest table;
        table.label = label(prog_.newLabel());
        std::vector<std::string> words(static_cast<size_t>(range), label(dflt));
        for (Node* c : n->cases)
            for (int64_t k = c->caseLow; k <= c->caseHigh; ++k)
                words[static_cast<size_t>(k - lo)] = label(c->label);
        table.words = std::move(words);
        if (lo != 0) ins("addu", reg(sel.reg), reg(sel.reg), num(-lo));
        ins("sltiu", reg(t), reg(sel.reg), num(range));
        ins("beq", reg(t), "$0", label(dflt));
        ins("sll", reg(sel.reg), reg(sel.reg), "2");
        ins("lw", reg(t), table.label + "(" + reg(sel.reg) + ")");
        ins("j", reg(t));
        out_.data.push_back(std::move(table));
    } else {
        for (Node* c : n->cases) {
            if (c->caseLow == c->caseHigh) {
                if (c->caseLow == 0) {
                    ins("beq", reg(sel.reg), "$0", label(c->label));
                } else {
                    ins("xor", reg(t), reg(sel.reg), num(c->caseLow));
                    ins("beq", reg(t), "$0", label(c->label));
                }
            } else {
                ins("addu", reg(t), reg(sel.reg), num(-c->caseLow));
                ins("sltiu", reg(t), reg(t), num(c->caseHigh - c->caseLow + 1));
                ins("bne", reg(t), "$0", label(c->label));
            }
        }
        jump(dflt);
    }
    busy_[t] = false;
    release(sel);
    stmt(n->then);
    place(n->breakLabel);
}

void Gen::stmt(Node* n) {
    if (!n) return;
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Null: return;
    case NodeKind::ExprStmt: discard(n->lhs); return;
    case NodeKind::Block:
        for (Node* s : n->body)
            stmt(s);
        return;
    case NodeKind::If: {
        int lElse = prog_.newLabel();
        genBranch(n->cond, false, lElse);
        stmt(n->then);
        if (n->els) {
            int lEnd = prog_.newLabel();
            jump(lEnd);
            place(lElse);
            stmt(n->els);
            place(lEnd);
        } else {
            place(lElse);
        }
        return;
    }
    case NodeKind::For: {
        stmt(n->init);
        int body = prog_.newLabel();
        if (n->cond) genBranch(n->cond, false, n->breakLabel);
        place(body);
        stmt(n->then);
        place(n->continueLabel);
        stmt(n->inc);
        if (n->cond)
            genBranch(n->cond, true, body);
        else
            jump(body);
        place(n->breakLabel);
        return;
    }
    case NodeKind::DoWhile: {
        int body = prog_.newLabel();
        place(body);
        stmt(n->then);
        place(n->continueLabel);
        genBranch(n->cond, true, body);
        place(n->breakLabel);
        return;
    }
    case NodeKind::Switch: genSwitch(n); return;
    case NodeKind::Case:
    case NodeKind::Label:
        place(n->label);
        stmt(n->then);
        return;
    case NodeKind::Break:
    case NodeKind::Continue:
    case NodeKind::Goto: jump(n->label); return;
    case NodeKind::Return: genReturn(n); return;
    default: discard(n); return;
    }
}

// ---- floating point ----

Val Gen::genFloat(Node* n) {
    switch (n->kind) {
    case NodeKind::FNum: return floatConstant(n->fvalue, n->type);
    case NodeKind::Var:
    case NodeKind::Deref:
    case NodeKind::Member: {
        if (n->kind == NodeKind::Var && n->var->isLocal && !n->var->isStatic && n->var->reg >= 0)
            return Val{n->var->reg, false};
        Addr a = addressOf(n);
        release(a);
        int t = allocFTemp();
        load(t, a, n->type);
        return Val{t, true};
    }
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div: return genFloatBinary(n);
    case NodeKind::Neg: {
        Val v = gen(n->lhs);
        release(v);
        int t = allocFTemp();
        ins(std::string("neg") + fmt(n->type), reg(t), reg(v.reg));
        return Val{t, true};
    }
    case NodeKind::Cast: return genCast(n);
    case NodeKind::Assign: return genAssign(n, true);
    case NodeKind::OpAssign: return genOpAssign(n, true);
    case NodeKind::PreInc:
    case NodeKind::PostInc: return genIncDec(n, true);
    case NodeKind::Cond: return genCond(n);
    case NodeKind::Comma: discard(n->lhs); return gen(n->rhs);
    case NodeKind::Call: return genCall(n);
    default: errorAt(n->pos, "internal: unexpected floating expression");
    }
}

// Zero comes from $0; other constants are loaded from the data segment, one copy per value.
Val Gen::floatConstant(double v, const Type* t) {
    const int r = allocFTemp();
    const bool single = t->kind == TypeKind::Float;
    uint64_t bits = 0;
    if (single) {
        const float f = static_cast<float>(v);
        uint32_t b32 = 0;
        std::memcpy(&b32, &f, 4);
        bits = b32;
    } else {
        std::memcpy(&bits, &v, 8);
    }
    if (bits == 0) {
        ins("mtc1", "$0", reg(r));
        if (!single) ins("mtc1", "$0", reg(r + 1));
        return Val{r, true};
    }
    std::string& lab =
        single ? out_.floatConstants[static_cast<uint32_t>(bits)] : out_.doubleConstants[bits];
    if (lab.empty()) {
        lab = label(prog_.newLabel());
        DataRequest d;
        d.label = lab;
        d.words.push_back(num(static_cast<int64_t>(bits & 0xffffffffu)));
        if (!single) d.words.push_back(num(static_cast<int64_t>(bits >> 32)));
        d.align = single ? 4 : 8;
        out_.data.push_back(std::move(d));
    }
    ins(single ? "l.s" : "l.d", reg(r), lab);
    return Val{r, true};
}

void Gen::floatOperands(Node* n, Val& l, Val& r) {
    // a call inside the right operand saves the left one with the other live temporaries
    l = gen(n->lhs);
    const bool simple =
        n->rhs->kind == NodeKind::FNum || (n->rhs->kind == NodeKind::Var && n->rhs->var->isLocal &&
                                           !n->rhs->var->isStatic && n->rhs->var->reg >= 0);
    int freeTemps = 0;
    for (size_t i = 0; i < fTempCount_; ++i)
        freeTemps += !busy_[kFTemps[i]];
    if (!l.owned || simple || freeTemps >= 3) {
        r = gen(n->rhs);
        return;
    }
    const int slot = spillValue(l);
    r = gen(n->rhs);
    l = reloadValue(slot, true);
}

Val Gen::genFloatBinary(Node* n) {
    Val l, r;
    floatOperands(n, l, r);
    release(l);
    release(r);
    const int t = allocFTemp();
    ins(std::string(floatOpcode(n->kind)) + fmt(n->type), reg(t), reg(l.reg), reg(r.reg));
    return Val{t, true};
}

// c.eq/c.lt/c.le are false for unordered operands, so a != b is "not c.eq": true with a NaN.
bool Gen::floatCompare(Node* n) {
    Val l, r;
    floatOperands(n, l, r);
    const char* op = n->kind == NodeKind::Lt ? "c.lt" : n->kind == NodeKind::Le ? "c.le" : "c.eq";
    ins(std::string(op) + fmt(n->lhs->type), reg(l.reg), reg(r.reg));
    release(l);
    release(r);
    return n->kind != NodeKind::Ne;
}

Val Gen::genFloatCompare(Node* n) {
    const bool flagMeansTrue = floatCompare(n);
    const int t = allocTemp();
    const int done = prog_.newLabel();
    ins("la", reg(t), "1");
    ins(flagMeansTrue ? "bc1t" : "bc1f", label(done));
    ins("move", reg(t), "$0");
    place(done);
    return Val{t, true};
}

Val Gen::convert(Val v, const Type* from, const Type* to) {
    if (isFloating(from) && isFloating(to)) {
        if (from->kind == to->kind) return v;
        release(v);
        const int t = allocFTemp();
        ins(to->kind == TypeKind::Float ? "cvt.s.d" : "cvt.d.s", reg(t), reg(v.reg));
        return Val{t, true};
    }
    if (isFloating(to)) {
        const int t = allocFTemp();
        ins("mtc1", reg(v.reg), reg(t));
        if (!(from->isUnsigned && from->size == 4)) {
            // narrower types are already extended to a full word
            release(v);
            ins(to->kind == TypeKind::Float ? "cvt.s.w" : "cvt.d.w", reg(t), reg(t));
            return Val{t, true};
        }
        // an unsigned word with its top bit set reads as 2^32 too small when taken as signed
        ins("cvt.d.w", reg(t), reg(t));
        const int done = prog_.newLabel();
        ins("bgez", reg(v.reg), label(done));
        Val c = floatConstant(4294967296.0, prog_.types.doubleT);
        ins("add.d", reg(t), reg(t), reg(c.reg));
        release(c);
        place(done);
        release(v);
        if (to->kind == TypeKind::Float) ins("cvt.s.d", reg(t), reg(t));
        return Val{t, true};
    }
    const int r = allocTemp();
    if (to->kind == TypeKind::Bool) {
        Val zero = floatConstant(0, from);
        ins(std::string("c.eq") + fmt(from), reg(v.reg), reg(zero.reg));
        release(zero);
        release(v);
        const int done = prog_.newLabel();
        ins("la", reg(r), "1");
        ins("bc1f", label(done));
        ins("move", reg(r), "$0");
        place(done);
        return Val{r, true};
    }
    if (to->isUnsigned && to->size == 4) {
        // values from 2^31 up do not fit the signed truncation: take 2^31 off, put the bit back
        Val d = v;
        if (from->kind == TypeKind::Float) {
            release(v);
            d = Val{allocFTemp(), true};
            ins("cvt.d.s", reg(d.reg), reg(v.reg));
        }
        Val c = floatConstant(2147483648.0, prog_.types.doubleT);
        const int ft = allocFTemp();
        const int small = prog_.newLabel(), done = prog_.newLabel();
        ins("c.le.d", reg(c.reg), reg(d.reg));
        ins("bc1f", label(small));
        ins("sub.d", reg(ft), reg(d.reg), reg(c.reg));
        ins("trunc.w.d", reg(ft), reg(ft));
        ins("mfc1", reg(r), reg(ft));
        ins("xor", reg(r), reg(r), num(INT32_MIN));
        jump(done);
        place(small);
        ins("trunc.w.d", reg(ft), reg(d.reg));
        ins("mfc1", reg(r), reg(ft));
        place(done);
        busy_[ft] = false;
        release(c);
        release(d);
        return Val{r, true};
    }
    release(v);
    const int ft = allocFTemp();
    ins(from->kind == TypeKind::Float ? "cvt.w.s" : "trunc.w.d", reg(ft), reg(v.reg));
    ins("mfc1", reg(r), reg(ft));
    busy_[ft] = false;
    if (to->size < 4) normalize(r, to);
    return Val{r, true};
}

// x op= y where the operation is done in floating point: x is read, converted to the
// operation's type, combined, converted back and stored.
Val Gen::genFloatOpAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* lt = lv->type;
    Type* common = n->inc ? n->inc->type : lt;
    const bool regVar =
        lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic && lv->var->reg >= 0;
    const Member* bits =
        lv->kind == NodeKind::Member && lv->member->isBitField ? lv->member : nullptr;
    const char* op = floatOpcode(n->op);
    if (regVar && lt->kind == common->kind) {
        // s += x on a register variable: straight into the register
        Val r = gen(n->rhs);
        ins(std::string(op) + fmt(common), reg(lv->var->reg), reg(lv->var->reg), reg(r.reg));
        release(r);
        return Val{lv->var->reg, false};
    }
    Addr a;
    Val cur;
    if (regVar) {
        cur = Val{lv->var->reg, false};
    } else {
        a = addressOf(lv);
        if (bits) {
            cur = loadBitField(a, bits);
        } else {
            cur = Val{isFloating(lt) ? allocFTemp() : allocTemp(), true};
            load(cur.reg, a, lt);
        }
    }
    Val x = convert(cur, lt, common);
    Val r = gen(n->rhs);
    release(x);
    release(r);
    const int t = allocFTemp();
    ins(std::string(op) + fmt(common), reg(t), reg(x.reg), reg(r.reg));
    Val res = convert(Val{t, true}, common, lt);
    if (regVar) {
        copyReg(lv->var->reg, res.reg);
        release(res);
        return Val{lv->var->reg, false};
    }
    if (bits)
        storeBitField(res.reg, a, bits);
    else
        store(res.reg, a, lt);
    release(a);
    if (!wantValue) {
        release(res);
        return Val{0, false};
    }
    return res;
}

Val Gen::genFloatIncDec(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* t = lv->type;
    const bool post = n->kind == NodeKind::PostInc;
    const bool regVar =
        lv->kind == NodeKind::Var && lv->var->isLocal && !lv->var->isStatic && lv->var->reg >= 0;
    Addr a;
    Val cur;
    if (regVar) {
        cur = Val{lv->var->reg, false};
    } else {
        a = addressOf(lv);
        cur = Val{allocFTemp(), true};
        load(cur.reg, a, t);
    }
    Val old{};
    if (post && wantValue) {
        old = Val{allocFTemp(), true};
        copyReg(old.reg, cur.reg);
    }
    Val one = floatConstant(1.0, t);
    ins(std::string(n->scale > 0 ? "add" : "sub") + fmt(t), reg(cur.reg), reg(cur.reg),
        reg(one.reg));
    release(one);
    if (!regVar) store(cur.reg, a, t);
    release(a);
    if (!wantValue) {
        release(cur);
        return Val{0, false};
    }
    if (post) {
        release(cur);
        return old;
    }
    return cur;
}

void Gen::run(const std::vector<std::string>& extra) {
    for (Obj* v : fn_->locals)
        v->useWeight = 0;
    scan(fn_->body, 0);
    // parameters used anywhere count once more so that they win ties
    assignStorage();
    retLabel_ = prog_.newLabel();
    pos_ = fn_->pos;
    stmt(fn_->body);
    // Frame: outgoing arguments, locals, spill slots, saved registers.
    int off = localsEnd_ + spillMax_ * 4;
    std::vector<std::pair<int, int>> saves;
    if (!isLeaf_) saves.push_back({31, 0});
    for (int r : kSaved)
        if (savedUsed_[r]) saves.push_back({r, 0});
    for (auto& s : saves) {
        s.second = off;
        off += 4;
    }
    // callee-saved floating registers keep their whole pair, 8-aligned
    if (std::any_of(std::begin(kFSaved), std::end(kFSaved), [&](int r) { return savedUsed_[r]; }))
        off = (off + 7) / 8 * 8;
    for (int r : kFSaved)
        if (savedUsed_[r]) {
            saves.push_back({r, off});
            off += 8;
        }
    auto saveOp = [](int r) { return isFReg(r) ? "s.d " : "sw "; };
    auto restoreOp = [](int r) { return isFReg(r) ? "l.d " : "lw "; };
    int frame = (off + 7) / 8 * 8;
    std::vector<std::string>& L = out_.lines;
    L.push_back(fn_->label + ":");
    if (frame) L.push_back("addu $sp,$sp," + num(-frame));
    for (auto& [r, o] : saves)
        L.push_back(saveOp(r) + reg(r) + "," + num(o) + "($sp)");
    auto frameOp = [&](int k) { return num(frame + k) + "($sp)"; };
    // Register arguments that live in memory go to their home slots in the caller's frame.
    int namedWords = isStructLike(fn_->type->base) ? 1 : 0;
    for (Obj* p : fn_->params)
        namedWords = std::max(namedWords, p->paramWord + (p->type->size + 3) / 4);
    if (fn_->isVariadic) {
        for (int w = 0; w < 4; ++w)
            L.push_back("sw $" + std::to_string(4 + w) + "," + frameOp(w * 4));
    } else {
        if (isStructLike(fn_->type->base)) L.push_back("sw $4," + frameOp(0));
        for (Obj* p : fn_->params) {
            if (p->reg >= 0) continue;
            int words = (p->type->size + 3) / 4;
            for (int w = p->paramWord; w < p->paramWord + words && w < 4; ++w)
                L.push_back("sw $" + std::to_string(4 + w) + "," + frameOp(w * 4));
        }
    }
    for (Obj* p : fn_->params) {
        if (p->regHi >= 0) {
            for (int half = 0; half < 2; ++half) {
                const int w = p->paramWord + half, r = half ? p->regHi : p->reg;
                if (w < 4)
                    L.push_back("move " + reg(r) + ",$" + std::to_string(4 + w));
                else
                    L.push_back("lw " + reg(r) + "," + frameOp(w * 4));
            }
            continue;
        }
        if (p->reg < 0 || p->reg == 4 + p->paramWord) continue;
        if (isFloating(p->type)) {
            // the argument words hold the value's bits
            if (p->paramWord < 4) {
                for (int w = 0; w < p->type->size / 4; ++w)
                    L.push_back("mtc1 $" + std::to_string(4 + p->paramWord + w) + "," +
                                reg(p->reg + w));
            } else {
                L.push_back(std::string(p->type->kind == TypeKind::Float ? "l.s " : "l.d ") +
                            reg(p->reg) + "," + frameOp(p->paramWord * 4));
            }
            continue;
        }
        if (p->paramWord < 4)
            L.push_back("move " + reg(p->reg) + ",$" + std::to_string(4 + p->paramWord));
        else
            L.push_back("lw " + reg(p->reg) + "," + frameOp(p->paramWord * 4));
        // a narrow parameter arrives promoted; it is already in range for its type
    }
    for (const std::string& s : extra)
        L.push_back(s);
    std::string fstr = std::to_string(frame);
    for (std::string& s : body_) {
        size_t at;
        while ((at = s.find("@F")) != std::string::npos)
            s.replace(at, 2, fstr);
        L.push_back(std::move(s));
    }
    // drop a branch to the return label right before it
    if (!L.empty() && L.back() == "b " + label(retLabel_)) L.pop_back();
    L.push_back(label(retLabel_) + ":");
    for (auto& [r, o] : saves)
        L.push_back(restoreOp(r) + reg(r) + "," + num(o) + "($sp)");
    if (frame) L.push_back("addu $sp,$sp," + num(frame));
    L.push_back("j $31");
}

} // namespace

void generateFunction(Program& prog, Obj* fn, const std::vector<std::string>& extra,
                      CodegenOutput& out) {
    Gen g(prog, fn, out);
    g.run(extra);
}

} // namespace corvida::lcc

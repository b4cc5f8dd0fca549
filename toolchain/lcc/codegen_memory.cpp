// Memory operands: addresses of lvalues, loads and stores, block copies and bit fields.
#include "codegen_internal.h"

namespace corvida::lcc {

// ---- memory ----

std::string Gen::operand(const Addr& a) const {
    // A parameter's offset is counted from @F, which stays symbolic in the text here: word index 2
    // gives an offset of 8 plus @F. The symbol and base fields are ignored in this case.
    if (a.frameRel) return num(a.off) + "+@F(" + reg(frameBase()) + ")";
    if (!a.sym.empty()) {
        if (a.base >= 0) {
            if (a.off == 0) return a.sym + "(" + reg(a.base) + ")";
            // The sign goes between the symbol and the magnitude, so -4 gives sym-4(reg). Widening
            // to 64 bits first lets the lowest 32-bit offset be negated without overflow.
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
        a.base = frameBase();
    } else {
        a.base = frameBase();
        a.off = v->offset;
    }
    return a;
}

// The memory that pointer expression p points to.
Addr Gen::pointerTarget(Node* p) {
    Depth d(*this, p->pos);
    // Turns *&x back into x without computing the address in a register. addressOf calls back here
    // for a dereference, so the two functions walk nested lvalues together.
    if (p->kind == NodeKind::Addr) return addressOf(p->lhs);
    if ((p->kind == NodeKind::PtrAdd || p->kind == NodeKind::PtrSub) &&
        p->rhs->kind == NodeKind::Num) {
        Addr a = pointerTarget(p->lhs);
        if (a.varReg >= 0) {
            Val v = ownedCopy(Val{a.varReg, false});
            a = baseOnly(v.reg, true);
        }
        // A constant index folds into the offset: p + 3 with a scale of 4 adds 12, p - 3 subtracts
        // 12. The unsigned sum wraps on overflow, where a signed one would be undefined.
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
        // The frame base is added in place, so the index needs a register of its own; otherwise a
        // variable used as the index would change.
        Val o = ownedCopy(idx);
        ins("addu", reg(o.reg), reg(o.reg), reg(frameBase()));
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
        Node* object = lv->lhs;
        // a structure a constant condition picked is that object, only unassignable
        if (object->kind == NodeKind::Comma && object->lhs->kind == NodeKind::Num)
            object = object->rhs;
        if (isStructLike(object->type) &&
            (object->kind == NodeKind::Var || object->kind == NodeKind::Deref ||
             object->kind == NodeKind::Member)) {
            a = addressOf(object);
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
        // At 70 bytes, words is 17: the loop moves 68 bytes and the last 2 go singly from where p
        // and q stopped. The loop tests at its end, which works because more than 64 bytes means
        // at least 16 words.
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
        // Takes the widest step that still fits: 7 bytes go as 4, 2 and 1 at offsets 0, 4 and 6,
        // and a size of zero emits no moves. The word steps need both addresses aligned to 4.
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
        // The loop advances its pointer, so the address goes into a temporary and the base
        // register of dst survives. Zeros come from $0, which saves a data register.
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

// Reads the whole unit, replaces the field's bits and writes it back, so neighbouring fields keep
// their values. src is masked into a separate register and stays unchanged, which storeUpdated
// relies on.
void Gen::storeBitField(int src, const Addr& a, const Member* m) {
    int u = allocTemp(), s = allocTemp();
    load(u, a, m->type);
    // Shifting a 32-bit one by 32 is undefined, hence the separate full-width case. For 5 bits at
    // offset 3 the mask is 0x1f and the bits cleared in the unit are 0xf8.
    uint32_t mask = m->bitWidth == 32 ? 0xffffffffu : ((1u << m->bitWidth) - 1u);
    ins("and", reg(s), reg(src), num(static_cast<int32_t>(mask)));
    if (m->bitOffset) ins("sll", reg(s), reg(s), num(m->bitOffset));
    ins("and", reg(u), reg(u), num(static_cast<int32_t>(~(mask << m->bitOffset))));
    ins("or", reg(u), reg(u), reg(s));
    store(u, a, m->type);
    busy_[u] = busy_[s] = false;
}

// Gives r the value that reading the field back would yield: 5 in a signed 3-bit field becomes -3,
// in an unsigned one it stays 5.
void Gen::truncateToBitField(int r, const Member* m) {
    if (m->bitWidth >= 32) return;
    ins("sll", reg(r), reg(r), num(32 - m->bitWidth));
    ins(m->type->isUnsigned || m->type->kind == TypeKind::Bool ? "srl" : "sra", reg(r), reg(r),
        num(32 - m->bitWidth));
}

// Reads the old value into a temporary the caller owns. Even a register variable is copied, so the
// old value survives a later storeUpdated on the same address.
Val Gen::loadForUpdate(const Addr& a, Node* lv) {
    if (isBitField64(lv)) {
        Val v = loadBitField64(a, lv->member);
        busy_[v.hi] = false; // the field's value fits in an int
        return Val{v.reg, true};
    }
    if (lv->kind == NodeKind::Member && lv->member->isBitField) return loadBitField(a, lv->member);
    Val cur{allocTemp(), true};
    load(cur.reg, a, lv->type);
    return cur;
}

// Writes r to the lvalue. With wantNewValue, r must end up holding what the lvalue now contains,
// which can differ from the value computed.
void Gen::storeUpdated(int r, const Addr& a, Node* lv, bool wantNewValue) {
    if (isBitField64(lv)) {
        Val v = widen(Val{r, false}, lv->type);
        storeBitField64(v, a, lv->member);
        if (wantNewValue) truncateToBitField64(v, lv->member);
        busy_[v.hi] = false;
        if (v.reg != r) {
            ins("move", reg(r), reg(v.reg));
            busy_[v.reg] = false;
        }
        return;
    }
    if (lv->kind == NodeKind::Member && lv->member->isBitField) {
        // The store masks the value itself, so truncating r can wait until after it and is skipped
        // when the result is unused.
        storeBitField(r, a, lv->member);
        if (wantNewValue) truncateToBitField(r, lv->member);
        return;
    }
    const bool isNarrow = lv->type->size < 4 || lv->type->kind == TypeKind::Bool;
    if (isNarrow && wantNewValue) normalize(r, lv->type);
    store(r, a, lv->type);
}

} // namespace corvida::lcc

// long long values in (low, high) register pairs, with runtime helpers for the hard cases.
#include "codegen_internal.h"

#include <utility>

namespace corvida::lcc {

// ---- long long: (low, high) register pairs ----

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
    std::vector<SavedTemp> saved;
    for (int r : kTemps)
        if (busy_[r] && r != a.reg && r != a.hi && r != b.reg && r != b.hi)
            saved.push_back(saveAcrossCall(r));
    ins("move", "$4", reg(a.reg));
    ins("move", "$5", reg(a.hi));
    ins("move", "$6", reg(b.reg));
    if (b.hi >= 0) ins("move", "$7", reg(b.hi));
    release(a);
    release(b);
    ins("jal", fn->label);
    for (const SavedTemp& t : saved)
        busy_[t.reg] = true;
    Val res = newPair();
    for (const SavedTemp& t : saved)
        busy_[t.reg] = false;
    ins("move", reg(res.reg), "$2");
    ins("move", reg(res.hi), "$3");
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        restoreAfterCall(*it);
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
    Val r;
    if (l.owned && !isSimple(n->rhs) && freeTempCount() < 6) {
        // short of registers: the left value waits in memory while the right side runs, as in
        // genBinary64
        const int slot = spillSlot();
        spillSlot();
        ins("sw", reg(l.reg), spillOperand(slot));
        ins("sw", reg(l.hi), spillOperand(slot + 4));
        release(l);
        r = genRead64(n->rhs);
        l = newPair();
        ins("lw", reg(l.reg), spillOperand(slot));
        ins("lw", reg(l.hi), spillOperand(slot + 4));
        spillTop_ -= 2;
    } else {
        r = genRead64(n->rhs);
    }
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
    } else if (isBitField64(lv)) {
        cur = loadBitField64(a, lv->member);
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
    if (isBitField64(lv)) {
        storeBitField64(cur, a, lv->member);
        release(a);
        if (!wantValue) {
            release(cur);
            return Val{0, false};
        }
        Val t = ownedPair(cur);
        truncateToBitField64(t, lv->member);
        return t;
    }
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
        if (wantValue) truncateToBitField(t.reg, lv->member);
    } else {
        store(t.reg, a, lv->type);
    }
    release(a);
    return valueIfWanted(t, wantValue);
}

Val Gen::genIncDec64(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    const bool post = n->kind == NodeKind::PostInc;
    Addr a = addressOf(lv);
    const bool bit = isBitField64(lv);
    Val cur = bit             ? loadBitField64(a, lv->member)
              : a.varReg >= 0 ? Val{a.varReg, false, a.varRegHi}
                              : load64(a);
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
    if (bit) {
        storeBitField64(cur, a, lv->member);
        truncateToBitField64(cur, lv->member); // the new value wraps at the field's width
    } else {
        store64(cur, a);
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
    return ownedPair(cur);
}

} // namespace corvida::lcc

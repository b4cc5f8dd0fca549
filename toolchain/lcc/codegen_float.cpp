// float and double values in the floating registers: constants, arithmetic, comparisons, compound
// assignment and conversions. gen() dispatches to them; loads, stores, calls, assignments and the
// other shared node kinds are the common code's, which picks the floating registers by type.
#include "codegen_internal.h"

#include <cstring>

namespace corvida::lcc {

// ---- floating point ----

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
    // The test is on the bit pattern, not the value: -0.0 compares equal to 0.0 but has its sign
    // bit set, so it takes the data segment path and keeps its sign.
    if (bits == 0) {
        ins("mtc1", "$0", reg(r));
        if (!single) ins("mtc1", "$0", reg(r + 1));
        return Val{r, true};
    }
    // operator[] adds an empty label on first use, and since lab is a reference, the assignment
    // below records the new label for later uses. The two maps stay apart because the same bits
    // mean different numbers in each format.
    std::string& lab =
        single ? out_.floatConstants[static_cast<uint32_t>(bits)] : out_.doubleConstants[bits];
    if (lab.empty()) {
        lab = label(prog_.newLabel());
        DataRequest d;
        d.label = lab;
        // Low word first, as in the register pair. For the double 1.0, bits 0x3ff0000000000000,
        // the words are 0 and 1072693248.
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
    if (optimize_ && n->lhs->kind == NodeKind::FNum && hasCall(n->rhs)) {
        // a constant is loaded after the call rather than kept across it
        r = gen(n->rhs);
        l = gen(n->lhs);
        return;
    }
    l = gen(n->lhs);
    const bool simple = n->rhs->kind == NodeKind::FNum || isRegisterVar(n->rhs);
    int freeTemps = 0;
    for (size_t i = 0; i < fTempCount_; ++i)
        freeTemps += !busy_[kFTemps[i]];
    if (!l.owned || simple || (optimize_ && hasCall(n->rhs) && keepInSavedRegister(l)) ||
        freeTemps >= 3) {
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
    // Both operands are given up before the result is allocated, so a chain such as a + b + c can
    // keep reusing one register; the instruction reads its sources before it writes.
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
    // The format comes from an operand, since the comparison's own type is not the type being
    // compared.
    ins(std::string(op) + fmt(n->lhs->type), reg(l.reg), reg(r.reg));
    release(l);
    release(r);
    return n->kind != NodeKind::Ne;
}

Val Gen::genFloatCompare(Node* n) {
    const bool flagMeansTrue = floatCompare(n);
    const int t = allocTemp();
    const int done = prog_.newLabel();
    // Start from 1 and let the branch skip the clearing move. For 2.0 < 1.0 the flag is clear,
    // bc1t falls through and the result becomes 0.
    ins("la", reg(t), "1");
    ins(flagMeansTrue ? "bc1t" : "bc1f", label(done));
    ins("move", reg(t), "$0");
    place(done);
    return Val{t, true};
}

Val Gen::convert(Val v, const Type* from, const Type* to) {
    if (isFloating(from) && isFloating(to)) {
        // Ownership passes through unchanged, so the result may still be a variable's register.
        if (from->kind == to->kind) return v;
        release(v);
        const int t = allocFTemp();
        ins(to->kind == TypeKind::Float ? "cvt.s.d" : "cvt.d.s", reg(t), reg(v.reg));
        return Val{t, true};
    }
    if (isFloating(to)) {
        const int t = allocFTemp();
        // mtc1 copies the raw bits; the number only becomes floating with the cvt that follows.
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
        // The branch tests the original integer register, which is why v is not released until
        // after the join. For 4294967295 the signed reading gives -1.0, and adding 4294967296.0
        // restores the value.
        ins("bgez", reg(v.reg), label(done));
        Val c = floatConstant(4294967296.0, prog_.types.doubleT);
        ins("add.d", reg(t), reg(t), reg(c.reg));
        release(c);
        place(done);
        release(v);
        // The correction is done in double, which holds every 32-bit integer exactly, so a float
        // result is rounded just once, here.
        if (to->kind == TypeKind::Float) ins("cvt.s.d", reg(t), reg(t));
        return Val{t, true};
    }
    const int r = allocTemp();
    if (to->kind == TypeKind::Bool) {
        // Comparing with zero rather than truncating makes 0.5 true. A NaN is unordered, leaves
        // the flag clear and also gives 1.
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
        // Widening a float is exact and lets both source types share the double code below.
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
        // The difference goes to ft, not d, because d may be a register variable that must keep
        // its value. For 3000000000.0 it is 852516352; the xor then sets the clear top bit, giving
        // 3000000000 as an unsigned word.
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
    // The word can hold more than a char or short does, and narrow values are expected to be
    // already extended in their registers.
    if (to->size < 4) normalize(r, to);
    return Val{r, true};
}

// x op= y where the operation is done in floating point: x is read, converted to the
// operation's type, combined, converted back and stored.
Val Gen::genFloatOpAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* lt = lv->type;
    // The operation's type can differ from the target's: with int i = 7, i *= 1.5 runs as 7.0 *
    // 1.5 = 10.5 in double and stores 10.
    Type* common = n->inc ? n->inc->type : lt;
    const bool regVar = isRegisterVar(lv);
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
        // Unowned, and left intact by the conversion: the types differ on this path, so convert()
        // writes its result to a new temporary.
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
    // The old value is read and converted before the right side is evaluated, and x stays marked
    // busy meanwhile so that its register is not handed out again.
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
    // The address registers serve both the load and the store, so they are held until here.
    release(a);
    return valueIfWanted(res, wantValue);
}

Val Gen::genFloatIncDec(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    Type* t = lv->type;
    const bool post = n->kind == NodeKind::PostInc;
    const bool regVar = isRegisterVar(lv);
    Addr a;
    Val cur;
    if (regVar) {
        // Here cur is the variable itself, so the add below updates it in place and no store is
        // needed.
        cur = Val{lv->var->reg, false};
    } else {
        a = addressOf(lv);
        cur = Val{allocFTemp(), true};
        load(cur.reg, a, t);
    }
    Val old{};
    // The old value has to be copied before the add overwrites cur; prefix forms and unused
    // results skip the copy.
    if (post && wantValue) {
        old = Val{allocFTemp(), true};
        copyReg(old.reg, cur.reg);
    }
    Val one = floatConstant(1.0, t);
    // Only the sign of scale matters here: it picks add or sub, and the step is 1.0 in the
    // operand's own format.
    ins(std::string(n->scale > 0 ? "add" : "sub") + fmt(t), reg(cur.reg), reg(cur.reg),
        reg(one.reg));
    release(one);
    if (!regVar) store(cur.reg, a, t);
    release(a);
    return incDecResult(cur, old, post, wantValue);
}

} // namespace corvida::lcc

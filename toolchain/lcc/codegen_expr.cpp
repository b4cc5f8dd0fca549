// Expressions and conditions compiled to branches. gen() dispatches every node kind once; the
// type chooses the register class and, for arithmetic, the instructions: floating ones are in
// codegen_float.cpp, long long pairs in codegen_int64.cpp, one-word integers and pointers here.
// Needs: storage assigned to every local. Keeps: a temporary is busy from allocation to release.
#include "codegen_internal.h"

#include <algorithm>

namespace corvida::lcc {

namespace {

// Zero and negatives are rejected before the bit test, which clears the lowest set bit: 8 & 7 is
// 0, but 6 & 5 is 4. The 64-bit parameter matters: 0x80000000 passes when a caller widens it from
// uint32_t, and fails when it comes from a negative int32_t.
bool isPow2(int64_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}
// Counts up to the first power of two that is not below v, so 8 gives 3 and 1 gives 0. The answer
// is exact only for a power of two, and the callers test isPow2() first.
int log2of(int64_t v) {
    int n = 0;
    while ((int64_t{1} << n) < v)
        ++n;
    return n;
}

} // namespace

// ---- expressions ----

bool Gen::isSimple(Node* n) const {
    // Such a node occupies no new temporary as an operand: a constant can be an immediate or be
    // loaded last, and a register variable is read where it lives. genBinary() uses this to skip
    // spilling its left value.
    return n->kind == NodeKind::Num ||
           (n->kind == NodeKind::Var && n->var->isLocal && n->var->reg >= 0);
}

// Cuts a register back to the range of a narrow type after arithmetic or a cast; types other than
// Bool, Char and Short pass unchanged. For 0x1ff, an unsigned char keeps 255, while a signed one
// is shifted left and then arithmetically right by 24, giving -1. Bool becomes 1 for any nonzero
// value, because 0 < r is tested unsigned.
void Gen::normalize(int r, const Type* t) {
    switch (t->kind) {
    case TypeKind::Bool: ins("sltu", reg(r), "$0", reg(r)); break;
    case TypeKind::Char:
    case TypeKind::Short:
        if (t->isUnsigned) {
            ins("and", reg(r), reg(r), t->size == 1 ? "255" : "65535");
        } else {
            const std::string shift = t->size == 1 ? "24" : "16";
            ins("sll", reg(r), reg(r), shift);
            ins("sra", reg(r), reg(r), shift);
        }
        break;
    default: break;
    }
}

// Leaves the value of n in a register the caller has chosen, which may be an integer or a floating
// one. dst is neither allocated nor released here, so the caller answers for it. The special cases
// avoid a temporary and a copy; the rest goes through gen() and copyReg().
void Gen::genTo(Node* n, int dst) {
    Depth d(*this, n->pos);
    Stretch stretch(*this, n);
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
        // The operands are given back before the instruction that reads them. That holds because
        // no register is allocated in between, so the order must not be broken by an allocation.
        release(l);
        release(r);
        ins(std::string(floatOpcode(n->kind)) + fmt(n->type), reg(dst), reg(l.reg), reg(r.reg));
        return;
    }
    Val v = gen(n);
    copyReg(dst, v.reg);
    release(v);
}

namespace {

// The node kinds that may have a floating type: the others compute integers or pointers only.
bool hasFloatingForm(NodeKind k) {
    // A node kind that gains a floating form has to be listed here as well, or gen() stops with an
    // internal error as soon as it meets one with a floating type.
    switch (k) {
    case NodeKind::FNum:
    case NodeKind::Var:
    case NodeKind::Deref:
    case NodeKind::Member:
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div:
    case NodeKind::Neg:
    case NodeKind::Cast:
    case NodeKind::Assign:
    case NodeKind::OpAssign:
    case NodeKind::PreInc:
    case NodeKind::PostInc:
    case NodeKind::Cond:
    case NodeKind::Comma:
    case NodeKind::StmtExpr:
    case NodeKind::Call: return true;
    default: return false;
    }
}

} // namespace

// One dispatch for every node kind; the type decides the register class and, for arithmetic,
// the instructions (floating, long long pair or one word).
Val Gen::gen(Node* n) {
    // The Val returned names the register with the result. When it is owned, the caller must
    // release it and may overwrite it; when it is not, it may be a variable's own register and
    // must be left alone. hi >= 0 marks the upper word of a long long pair.
    Depth d(*this, n->pos);
    Stretch stretch(*this, n);
    const bool floating = isFloating(n->type);
    if (floating && !hasFloatingForm(n->kind))
        errorAt(n->pos, "internal: unexpected floating expression");
    switch (n->kind) {
    case NodeKind::FNum: return floatConstant(n->fvalue, n->type);
    case NodeKind::Num: {
        if (is64(n->type)) {
            Val v = newPair();
            // Going through uint64_t keeps the shift free of sign effects. 0x100000002 puts 2 in
            // the low register and 1 in the high one; -1 puts -1 in both.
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
        // A one-word register variable is handed back in place and unowned, with no copy. A pair
        // goes through ownedPair() instead, since the long long cases of Not, Neg and BitNot below
        // change their operand where it stands.
        if (isRegisterVar(n))
            return n->var->regHi >= 0 ? ownedPair(Val{n->var->reg, false, n->var->regHi})
                                      : Val{n->var->reg, false};
        Addr a = addressOf(n);
        // Structs, arrays and functions do not fit a register, so their value is their address.
        if (isStructLike(n->type) || n->type->kind == TypeKind::Array ||
            n->type->kind == TypeKind::Func) {
            // When the address is nothing but an owned base register, that register becomes the
            // result. Ownership moves into the Val, which is why the Addr is not released on this
            // path.
            if (a.base >= 0 && a.owned && a.off == 0 && a.sym.empty() && !a.frameRel)
                return Val{a.base, true};
            release(a);
            int t = allocTemp();
            ins("la", reg(t), operand(a));
            return Val{t, true};
        }
        if (isBitField64(n)) {
            Val v = loadBitField64(a, n->member);
            release(a);
            return v;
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
        // Releasing the address first lets the loaded value reuse the base register, as one load
        // reads the base before it writes the destination. The pair above is loaded with the
        // address still held, because it takes more than one word from it.
        release(a);
        const int t = floating ? allocFTemp() : allocTemp();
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
        // A register has no address, so a variable whose address is taken must have been given a
        // place in memory before code generation.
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
        if (floating) return genFloatBinary(n);
        return is64(n->type) ? genBinary64(n) : genBinary(n);
    case NodeKind::Mod:
    case NodeKind::BitAnd:
    case NodeKind::BitOr:
    case NodeKind::BitXor:
    case NodeKind::Shl:
    case NodeKind::Shr: return is64(n->type) ? genBinary64(n) : genBinary(n);
    case NodeKind::Eq:
    case NodeKind::Ne:
    case NodeKind::Lt:
    // The result of a comparison is a single word, so the operand type, not the node's own type,
    // decides whether pairs are compared.
    case NodeKind::Le: return is64(n->lhs->type) ? genCompare64(n) : genCompare(n);
    case NodeKind::LogAnd:
    case NodeKind::LogOr: return genLogical(n);
    case NodeKind::Not: {
        Val v = gen(n->lhs);
        if (v.hi >= 0) {
            // A pair is zero only if the OR of its halves is zero. The low register then carries
            // the result, so just the high one is freed. The unsigned test x < 1 holds for 0 alone
            // and yields the 1 or 0 wanted.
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
        if (floating) {
            release(v);
            const int t = allocFTemp();
            ins(std::string("neg") + fmt(n->type), reg(t), reg(v.reg));
            return Val{t, true};
        }
        if (v.hi >= 0) {
            // 0 - x: the high word borrows unless the low word is 0
            int c = allocTemp();
            // The borrow has to be taken before the low word is overwritten. For x = 1, c is 1,
            // the low word becomes 0xffffffff and the high word 0 - 0 - 1 = 0xffffffff, which
            // together make -1.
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
        // Finds the first argument word after the named parameters: the furthest end of any of
        // them, with sizes rounded up to whole words, so 5 bytes take 2. A function that returns a
        // struct and has no parameters starts at word 1 instead of 0.
        int words = 0;
        for (Obj* p : fn_->params)
            words = std::max(words, p->paramWord + (p->type->size + 3) / 4);
        if (isStructLike(fn_->type->base) && words == 0) words = 1;
        int t = allocTemp();
        ins("la", reg(t), num(words * 4) + "+@F(" + reg(frameBase()) + ")");
        Addr a = addressOf(n->lhs);
        store(t, a, n->lhs->type);
        release(a);
        return Val{t, true};
    }
    case NodeKind::StmtExpr: {
        for (size_t i = 0; i + 1 < n->body.size(); ++i)
            stmt(n->body[i]);
        Node* last = n->body.empty() ? nullptr : n->body.back();
        // The last statement gives the value, so it goes through gen() rather than stmt(), which
        // would not return its register. In the other cases an unowned register 0 stands for no
        // value, and releasing it is harmless to the temporaries.
        if (last && last->kind == NodeKind::ExprStmt && n->type->kind != TypeKind::Void)
            return gen(last->lhs);
        stmt(last);
        return Val{0, false};
    }
    case NodeKind::Halt:
        // the result register, then record 0, where the run ends
        genTo(n->lhs, 2);
        ins("j", "$0");
        return Val{0, false};
    case NodeKind::MemZero: {
        Addr a = stackAddr(n->var);
        zeroBytes(a, n->var->type->size);
        return Val{0, false};
    }
    case NodeKind::StackAlloc: return genStackAlloc(n);
    case NodeKind::StackRestore: genStackRestore(n); return Val{0, false};
    default: errorAt(n->pos, "internal: unexpected expression");
    }
}

// Runs an expression for its side effects alone. Assignments and increments are told that no value
// is wanted, which spares the copies they would make for one. A null node is accepted and emits
// nothing, as do a plain constant and a plain variable.
void Gen::discard(Node* n) {
    if (!n) return;
    Depth d(*this, n->pos);
    Stretch stretch(*this, n);
    switch (n->kind) {
    case NodeKind::Assign: release(genAssign(n, false)); return;
    case NodeKind::OpAssign: release(genOpAssign(n, false)); return;
    case NodeKind::PreInc:
    case NodeKind::PostInc: release(genIncDec(n, false)); return;
    case NodeKind::Comma:
        discard(n->lhs);
        discard(n->rhs);
        return;
    // Only a cast to void is looked through. Other casts are generated in full by gen() below and
    // their result is then released.
    case NodeKind::Cast:
        if (n->type->kind == TypeKind::Void) {
            discard(n->lhs);
            return;
        }
        break;
    // Neither arm leaves a value, so no result register is reserved, unlike in genCond().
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
    // l must stay held by the caller while this runs, because a right side that is not constant is
    // evaluated here, after l is already in its register. dst may be the same register as l, but
    // it must not be one that evaluating rhs could take.
    bool isConst = constOperand(rhs, c);
    // A constant gets here only when no immediate form fits it, for example a division by 7; it is
    // then loaded into a temporary.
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
            // Subtraction of a constant becomes addition of its negation: x - 5 adds -5. Negating
            // as unsigned avoids overflow for INT32_MIN, which maps to itself and is still right
            // modulo 2^32.
            ins("addu", reg(dst), reg(l), num(static_cast<int32_t>(0u - static_cast<uint32_t>(c))));
            return;
        }
        break;
    case NodeKind::Mul:
        // Multiplying by 8 is a shift by 3. The low 32 bits are the same for signed and unsigned
        // operands, so the sign does not matter here.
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
        // This works for unsigned operands only. A signed shift rounds down while division
        // truncates: -7 / 2 is -3, but -7 shifted right by one is -4. The cast to uint32_t lets
        // 0x80000000 count as a power of two, with a shift of 31.
        if (isConst && isUnsigned && isPow2(static_cast<uint32_t>(c))) {
            ins("srl", reg(dst), reg(l), num(log2of(static_cast<uint32_t>(c))));
            return;
        }
        break;
    case NodeKind::Mod:
        // Unsigned x % 8 is x & 7. A signed operand would go wrong, since -1 % 8 is -1 while -1 &
        // 7 is 7.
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
            // The shift count is reduced to five bits, so 33 acts as 1, which is what the MIPS
            // shifts by a register do too.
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

// The left value normally comes first and has to survive the right side. It waits in a
// callee-saved register, in a spill slot, or simply in its temporary, and the result goes into an
// operand's register where one is owned. A constant on the left of a call is the exception and is
// loaded last.
Val Gen::genBinary(Node* n) {
    if (optimize_ && n->lhs->kind == NodeKind::Num && hasCall(n->rhs)) {
        // a constant is not worth keeping across the call: the right side runs first
        Val r = gen(n->rhs);
        const int t = r.owned ? r.reg : allocTemp();
        const NodeKind k = n->kind;
        // For these operators the order does not matter, so the constant can serve as the
        // immediate: 5 + f() becomes the call followed by an add of 5. The others need the
        // constant in a register of its own on the left.
        if (k == NodeKind::Add || k == NodeKind::Mul || k == NodeKind::BitAnd ||
            k == NodeKind::BitOr || k == NodeKind::BitXor) {
            arith(k, n->type->isUnsigned, t, r.reg, n->lhs);
        } else {
            Val l = gen(n->lhs);
            // For a right shift, the left operand's type alone chooses between logical and
            // arithmetic.
            const bool u = k == NodeKind::Shr ? n->lhs->type->isUnsigned : n->type->isUnsigned;
            ins(registerOpcode(k, u), reg(t), reg(l.reg), reg(r.reg));
            release(l);
        }
        return Val{t, true};
    }
    Val l = gen(n->lhs);
    int slot = -1;
    // a left value kept in a callee-saved register needs no slot: calls leave it there
    const bool kept = optimize_ && l.owned && hasCall(n->rhs) && keepInSavedRegister(l);
    // With a call on the right, only an owned left value is saved. Without one, saving starts once
    // fewer than four temporaries are free, so that a deeply nested right side still has registers
    // to work with.
    if (!kept && !isSimple(n->rhs) && (hasCall(n->rhs) ? l.owned : freeTempCount() < 4)) {
        // keep the left value in memory while the right side runs
        if (!hasCall(n->rhs) || l.owned) {
            slot = spillSlot();
            ins("sw", reg(l.reg), spillOperand(slot));
            release(l);
        }
    }
    if (slot >= 0) {
        Val r = gen(n->rhs);
        // r is still held here, so an owned r cannot be given the same register as the reloaded
        // left value.
        int t = allocTemp();
        ins("lw", reg(t), spillOperand(slot));
        // Slots are taken and given back like a stack. Whatever the right side took must already
        // be returned, or this would drop the wrong one.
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
    // With a constant on the right nothing more is evaluated, so the result register can be taken
    // at once.
    if (constOperand(n->rhs, c)) {
        int t = allocTemp();
        arith(n->kind, u, t, l.reg, n->rhs);
        return Val{t, true};
    }
    Val r = gen(n->rhs);
    // Writing over r is fine even for subtraction, because the instruction reads both operands
    // before it writes its result. An unowned r belongs to a variable and must not be written,
    // hence the fresh temporary.
    int t = r.owned ? r.reg : allocTemp();
    std::string op;
    op = registerOpcode(n->kind, u);
    ins(op, reg(t), reg(l.reg), reg(r.reg));
    return Val{t, true};
}

Val Gen::genCompare(Node* n) {
    if (isFloating(n->lhs->type)) return genFloatCompare(n);
    // Pointers are compared as unsigned, so that addresses at and above 0x80000000 sort after the
    // lower ones.
    bool u = n->lhs->type->isUnsigned || n->lhs->type->kind == TypeKind::Ptr;
    Val l = gen(n->lhs);
    int32_t c = 0;
    bool isConst = constOperand(n->rhs, c);
    Val r{};
    if (!isConst) {
        // The spill and the reload bracket the evaluation of the right side. Both are needed when
        // it contains a call, and the reload must come before l is read again.
        const int slot = spillAcrossCall(n->rhs, l);
        r = gen(n->rhs);
        reloadSpilled(slot, l);
    }
    // Both operands are free before t is taken, so t may be one of their registers. Each sequence
    // below therefore reads the operands in its first instruction and only t afterwards.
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
        // The XOR is 0 exactly when both sides are equal, which reduces the question to the
        // comparison with 0 handled above.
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
        // x <= 7 is emitted as x < 8. The largest value of the type is left out because adding 1
        // would wrap around: unsigned 0xffffffff would turn into x < 0, which is never true.
        if (isConst && (u ? static_cast<uint32_t>(c) != 0xffffffffu : c != INT32_MAX)) {
            ins(lti, reg(t), reg(l.reg), num(static_cast<int64_t>(c) + 1));
            break;
        }
        if (isConst) {
            ins("la", reg(t), "1"); // everything is <= the maximum
            break;
        }
        // l <= r is the opposite of r < l, so the operands are swapped and the 0 or 1 is flipped.
        ins(lt, reg(t), reg(r.reg), reg(l.reg));
        ins("xor", reg(t), reg(t), "1");
        break;
    default: break;
    }
    return Val{t, true};
}

// The operands are compiled as branches, which gives the short circuit: for a && b, a false a
// jumps to lFalse before b runs. The result is then set to 1 or 0 on the two paths, whatever
// nonzero value an operand had.
Val Gen::genLogical(Node* n) {
    int t = allocTemp();
    int lFalse = prog_.newLabel(), lEnd = prog_.newLabel();
    busy_[t] = false; // free while the operands run; taken again for the result
    genBranch(n, false, lFalse);
    // genBranch() has released the temporaries it used by the time it returns, so t can be marked
    // busy again without a new allocation.
    busy_[t] = true;
    ins("la", reg(t), "1");
    jump(lEnd);
    place(lFalse);
    ins("move", reg(t), "$0");
    place(lEnd);
    return Val{t, true};
}

// Both arms must leave their value in the same register or pair, since the code after lEnd cannot
// tell which arm ran. The condition is compiled before the result is taken, so it has every free
// temporary to itself.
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
            // The jump over the second arm and the else label belong between the two arms, so they
            // are emitted after the first pass only.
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
    auto armInto = [&](Node* arm) {
        // t is lent to the arm, which may well produce its value there and need no copy. Otherwise
        // the value is copied into t and its own register released. At run time only one arm
        // executes, so the second cannot destroy the first one's result.
        busy_[t] = false;
        Val v = gen(arm);
        busy_[t] = true;
        if (v.reg != t) {
            copyReg(t, v.reg);
            release(v);
        }
    };
    armInto(n->then);
    jump(lEnd);
    place(lElse);
    armInto(n->els);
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
    if (is64(from) && is64(to)) {
        if (!to->precision) return v;
        // to a 'long long' bit-field's value type: the bits above its width follow its sign
        Val t = ownedPair(v);
        // For a width of 40, shifting left and then right by 24 drops the upper bits; the right
        // shift fills with zeros or with the sign according to the target type.
        shift64(NodeKind::Shl, false, t, 64 - to->precision);
        shift64(NodeKind::Shr, to->isUnsigned, t, 64 - to->precision);
        return t;
    }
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
    // The value may be a variable's own register, which normalize() would alter, so it works on an
    // owned copy. If v was already owned and is used directly, it must not be released.
    Val t = ownedCopy(v);
    if (t.reg != v.reg) release(v);
    normalize(t.reg, to);
    return t;
}

// Turns an element index into a byte offset: scale 4 shifts left by 2, scale 12 multiplies. With
// scale 1 the value comes back as it is, perhaps unowned, so a caller must not write to it without
// checking.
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
        // The byte difference is divided by the element size. Pointers into one array differ by a
        // whole number of elements, so the arithmetic shift is exact for negative differences too:
        // -8 with scale 4 gives -2.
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
            // An object that lives in a register gives no address to build on; the code then falls
            // through to the general form below.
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
        // The constant is scaled at compile time in 64 bits: p + 3 with 4-byte elements adds 12,
        // and p - 3 adds -12. An unowned p is a variable, so the sum goes to a fresh register.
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

// The right side is evaluated before the address of the destination, so it is the right value that
// must survive a call inside the destination. With wantValue false, the caller only releases what
// comes back and must not read it as the value.
Val Gen::genAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    if (isStructLike(lv->type)) {
        Val src = gen(n->rhs);
        Addr dst = addressOf(lv);
        // The source address is passed as an unowned base, so src keeps its register and is
        // released once, after the copy.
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
        if (!isBitField64(lv)) {
            store64(v, a);
            release(a);
            return valueIfWanted(v, wantValue);
        }
        storeBitField64(v, a, lv->member);
        release(a);
        if (!wantValue) {
            release(v);
            return Val{0, false};
        }
        // the value of the assignment is the value the field now holds
        Val t = ownedPair(v);
        truncateToBitField64(t, lv->member);
        return t;
    }
    // The value is computed directly in the variable's register. Nothing is narrowed here, so the
    // right side must already have been converted to the variable's type.
    if (isRegisterVar(lv)) {
        genTo(n->rhs, lv->var->reg);
        return Val{lv->var->reg, false};
    }
    Val v = gen(n->rhs);
    int slot = -1;
    // A call while the address is computed would destroy a value in a temporary. A callee-saved
    // register is tried first, and a spill slot is used if that fails. A register variable is not
    // owned and is left where it is.
    if (v.owned && hasCall(lv) && !keepInSavedRegister(v)) slot = spillValue(v);
    Addr a = addressOf(lv);
    // The old register number is used only to tell whether to reload into a floating or an integer
    // register.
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
        truncateToBitField(t.reg, lv->member);
        return t;
    }
    store(v.reg, a, lv->type);
    release(a);
    return valueIfWanted(v, wantValue);
}

Val Gen::genOpAssign(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    // The operation is carried out in the type of n->inc when there is one, and that type also
    // decides between signed and unsigned instructions; the left side's own type only governs the
    // load and the store.
    Type* opType = n->inc ? n->inc->type : lv->type;
    if (isFloating(opType) || isFloating(lv->type)) return genFloatOpAssign(n, wantValue);
    // a 'long long' bit-field with an int value is updated as an int
    if ((is64(lv->type) && !(isBitField64(lv) && !is64(opType))) || is64(opType))
        return genOpAssign64(n, wantValue);
    bool u = opType->isUnsigned;
    if (n->op == NodeKind::Shr) u = opType->isUnsigned;
    NodeKind k = n->op;
    // Computes dst = cur op rhs and evaluates the right side on the way, so cur must be held until
    // it is done. A constant pointer step is folded: p += 3 with scale 4 adds 12.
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
    if (isRegisterVar(lv)) {
        int r = lv->var->reg;
        apply(r, r);
        // The register may now hold more than the type allows: an unsigned char of 250 plus 10 is
        // 260 and has to become 4.
        if (narrow) normalize(r, lv->type);
        return Val{r, false};
    }
    // The address is computed once and used for both the load and the store, so side effects in
    // the left side, as in a[i++] += 2, happen a single time.
    Addr a = addressOf(lv);
    Val cur = loadForUpdate(a, lv);
    int slot = -1;
    if (optimize_ && hasCall(n->rhs)) {
        // the current value and the address wait in callee-saved registers where that pays;
        // the call saves whatever is still in a temporary
        keepInSavedRegister(cur);
        // keepInSavedRegister() may move the base to another register, so the address has to be
        // updated, or the store would go through the old one.
        if (Val base{a.base, true}; a.base >= 0 && a.owned && keepInSavedRegister(base))
            a.base = base.reg;
        apply(cur.reg, cur.reg);
    } else if (hasCall(n->rhs)) {
        // the address and current value live in memory across the call
        slot = spillSlot();
        int slot2 = spillSlot();
        ins("sw", reg(cur.reg), spillOperand(slot));
        // A base that is not owned is no temporary of this expression, so it needs no saving. An
        // owned one is never released here, which is why it can be reloaded into the same
        // register.
        if (a.base >= 0 && a.owned) ins("sw", reg(a.base), spillOperand(slot2));
        release(cur);
        Val r = gen(n->rhs);
        int c2 = allocTemp();
        ins("lw", reg(c2), spillOperand(slot));
        if (a.base >= 0 && a.owned) ins("lw", reg(a.base), spillOperand(slot2));
        // Both slots go back together, after both reloads and after the right side has returned
        // its own.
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
    storeUpdated(cur.reg, a, lv, wantValue);
    release(a);
    return valueIfWanted(cur, wantValue);
}

// n->scale is the signed step, already in bytes for a pointer: ++ on a pointer to 4-byte elements
// adds 4. The old value is copied only for a postfix form whose value is used, so i++ as a
// statement costs no extra register.
Val Gen::genIncDec(Node* n, bool wantValue) {
    Node* lv = n->lhs;
    if (isFloating(lv->type)) return genFloatIncDec(n, wantValue);
    if (is64(lv->type)) return genIncDec64(n, wantValue);
    bool post = n->kind == NodeKind::PostInc;
    bool narrow = lv->type->size < 4 || lv->type->kind == TypeKind::Bool;
    if (isRegisterVar(lv)) {
        int r = lv->var->reg;
        Val old{};
        if (post && wantValue) {
            old = Val{allocTemp(), true};
            ins("move", reg(old.reg), reg(r));
        }
        // Incrementing a Bool makes it 1 whatever it held before, so no addition is needed.
        if (lv->type->kind == TypeKind::Bool)
            ins("la", reg(r), n->scale > 0 ? "1" : "0");
        else
            ins("addu", reg(r), reg(r), num(n->scale));
        // An unsigned char of 255 has become 256 at this point and must wrap to 0.
        if (narrow && lv->type->kind != TypeKind::Bool) normalize(r, lv->type);
        if (post && wantValue) return old;
        return Val{r, false};
    }
    Addr a = addressOf(lv);
    Val cur = loadForUpdate(a, lv);
    Val old{};
    if (post && wantValue) {
        old = Val{allocTemp(), true};
        ins("move", reg(old.reg), reg(cur.reg));
    }
    if (lv->type->kind == TypeKind::Bool)
        ins("la", reg(cur.reg), n->scale > 0 ? "1" : "0");
    else
        ins("addu", reg(cur.reg), reg(cur.reg), num(n->scale));
    // Only the prefix form yields the value as stored; the postfix form returns the copy made
    // earlier.
    storeUpdated(cur.reg, a, lv, wantValue && !post);
    release(a);
    return incDecResult(cur, old, post, wantValue);
}

// Jumps to target when the truth of n equals onTrue and falls through otherwise. It leaves no
// value and holds no temporary on return. Integer comparisons are folded into the branch instead
// of producing a 0 or 1 first.
void Gen::genBranch(Node* n, bool onTrue, int target) {
    Depth d(*this, n->pos);
    Stretch stretch(*this, n);
    switch (n->kind) {
    case NodeKind::Num:
        // A constant condition gives either an unconditional jump or no code at all.
        if ((n->value != 0) == onTrue) jump(target);
        return;
    case NodeKind::Not: genBranch(n->lhs, !onTrue, target); return;
    case NodeKind::LogAnd:
    case NodeKind::LogOr: {
        bool isAnd = n->kind == NodeKind::LogAnd;
        // For a && b with onTrue false, a false a or a false b jumps straight to target, and a ||
        // b with onTrue true mirrors this.
        if (isAnd != onTrue) {
            // and/false or or/true: either side decides
            genBranch(n->lhs, onTrue, target);
            genBranch(n->rhs, onTrue, target);
        } else {
            int skip = prog_.newLabel();
            // For a && b with onTrue true, a false a must skip b and fall through, so it jumps to
            // a local label placed after the test of b.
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
        // The tested register is 0 exactly when the two pairs are equal. Ordered long long
        // comparisons fall to the default case, where gen() produces a 0 or 1 to branch on.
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
        // Both halves count: 0x100000000 has a low word of 0 but is true.
        if (v.hi >= 0) ins("or", reg(v.reg), reg(v.reg), reg(v.hi));
        ins(onTrue ? "bne" : "beq", reg(v.reg), "$0", label(target));
        release(v);
        return;
    }
    }
    // Only comparisons of floating or one-word operands get this far, as every other case has
    // returned. floatCompare() reports whether a set flag means that n holds, and that is matched
    // with onTrue to pick the branch.
    if (isFloating(n->lhs->type)) {
        const bool flagMeansTrue = floatCompare(n);
        ins(flagMeansTrue == onTrue ? "bc1t" : "bc1f", label(target));
        return;
    }
    bool u = n->lhs->type->isUnsigned || n->lhs->type->kind == TypeKind::Ptr;
    int32_t c = 0;
    bool rConst = constOperand(n->rhs, c);
    if (n->kind == NodeKind::Eq || n->kind == NodeKind::Ne) {
        // True when the jump is to be taken on equality: == with onTrue, or != without it.
        bool eq = (n->kind == NodeKind::Eq) == onTrue;
        Val l = gen(n->lhs);
        Val r;
        if (rConst && c == 0) {
            // Register 0 always reads as zero on MIPS, so nothing is loaded, and being unowned it
            // is not freed. Any other constant goes through gen(), since the branch compares two
            // registers.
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
            // x <= maximum always holds. The left side has already been generated for its side
            // effects, so what remains is a plain jump or nothing.
            bool atMax = u ? static_cast<uint32_t>(c) == 0xffffffffu : c == INT32_MAX;
            if (atMax) {
                release(l);
                if (onTrue) jump(target);
                return;
            }
            // x <= c is x < c + 1; unsigned, 0x7fffffff + 1 is 0x80000000 (no int overflow)
            c = static_cast<int32_t>(static_cast<uint32_t>(c) + 1u);
        }
        // l is released first so that t may reuse its register; the comparison reads it before
        // writing.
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
    // With l = 3, r = 5 and <=, the test r < l gives 0 and branchIfSet is false, so for onTrue the
    // branch is beq, which is taken on 0 as required.
    ins(branchIfSet == onTrue ? "bne" : "beq", reg(t), "$0", label(target));
    busy_[t] = false;
}

} // namespace corvida::lcc

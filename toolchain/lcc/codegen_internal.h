// Internals of the code generator, shared by its source files: the per-function generator
// `Gen`, the register conventions and the small value/operand types it works with.
#pragma once

#include "codegen.h"
#include "diag.h"
#include "live_ranges.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvida::lcc {

inline constexpr int kTemps[] = {8, 9, 10, 11, 12, 13, 14, 15, 24, 25};
inline constexpr int kSaved[] = {16, 17, 18, 19, 20, 21, 22, 23, 30};
inline constexpr int kMaxGenDepth = 1000;
inline constexpr int kSp = 29;
inline constexpr int kFramePointer = 30;

// Floating registers are numbered 32 + n for $fn; a value lives in an even register (a double in
// the pair n, n+1, low-order word in n).
inline constexpr int kF = 32;
inline constexpr int kFResult = kF + 0;
inline constexpr int kFTemps[] = {kF + 2,  kF + 4,  kF + 6,  kF + 8, kF + 10,
                                  kF + 12, kF + 14, kF + 16, kF + 18};
inline constexpr int kFSaved[] = {kF + 20, kF + 22, kF + 24, kF + 26, kF + 28, kF + 30};

inline std::string reg(int r) {
    if (r >= kF) return "$f" + std::to_string(r - kF);
    return r == kSp ? "$sp" : "$" + std::to_string(r);
}
inline bool isFReg(int r) {
    return r >= kF;
}
// add/sub/mul/div: the floating instruction of an arithmetic node, without its format
inline const char* floatOpcode(NodeKind k) {
    return k == NodeKind::Add   ? "add"
           : k == NodeKind::Sub ? "sub"
           : k == NodeKind::Mul ? "mul"
                                : "div";
}
// ".d" or ".s": the format suffix of a floating instruction on values of type t
inline const char* fmt(const Type* t) {
    return t->kind == TypeKind::Float ? ".s" : ".d";
}
inline std::string num(int64_t v) {
    return std::to_string(static_cast<int32_t>(v));
}
inline std::string label(int l) {
    return "L." + std::to_string(l);
}

// A local variable the allocator keeps in a register for its whole life: it has no address.
inline bool isRegisterVar(const Node* n) {
    return n->kind == NodeKind::Var && n->var->isLocal && !n->var->isStatic && n->var->reg >= 0;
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
inline bool callsRuntime(const Node* n) {
    return n->var && n->kind != NodeKind::Var && n->kind != NodeKind::MemZero;
}

// Argument words argument i of a call is aligned to. A named 8-byte scalar starts at an even
// word; variable arguments are packed, because va_arg cannot align: the stack pointer has no
// particular alignment on this platform.
inline int argAlign(const Node* call, size_t i) {
    const Type* ft = call->funcType;
    if (ft && ft->hasPrototype && ft->isVariadic && i >= ft->params.size()) return 1;
    return argWordAlign(call->args[i]->type);
}

// The second word of a long long in memory.
inline Addr highWord(Addr a) {
    a.off = static_cast<int32_t>(static_cast<uint32_t>(a.off) + 4u);
    return a;
}
inline bool isStructLike(const Type* t) {
    return t->kind == TypeKind::Struct || t->kind == TypeKind::Union;
}

// Register-to-register instruction of a binary arithmetic node; anything that is not one of the
// other operators is a right shift.
inline const char* registerOpcode(NodeKind k, bool isUnsigned) {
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
    Gen(Program& prog, Obj* fn, CodegenOutput& out, bool optimize)
        : prog_(prog), fn_(fn), out_(out), optimize_(optimize) {}
    // The steps of one function, in this order (codegen_frame.cpp).
    void run(const std::vector<std::string>& extra);

  private:
    Program& prog_;
    Obj* fn_;
    CodegenOutput& out_;
    bool optimize_;
    std::vector<std::string> body_;
    bool busy_[64] = {};
    size_t fTempCount_ = std::size(kFTemps); // the first ones of kFTemps that are temporaries
    bool savedUsed_[64] = {};
    bool localSaved_[64] = {}; // callee-saved registers that hold locals
    bool keptSaved_[64] = {};  // callee-saved registers taken for values kept across calls
    int loopDepth_ = 0;        // loops around the statement being generated
    // When optimising: the live ranges the locals' registers were given by, the locals in the
    // callee-saved registers, and the outermost loop or expression being generated (the stretch
    // a value kept across a call lives in).
    std::optional<LiveRanges> live_;
    std::vector<std::pair<int, const Obj*>> savedLocals_; // (register, local), if it calls
    const Node* stretch_ = nullptr;
    struct Stretch {
        Gen& g;
        bool outermost;
        Stretch(Gen& gen, const Node* n) : g(gen), outermost(!gen.stretch_) {
            if (outermost) g.stretch_ = n;
        }
        ~Stretch() {
            if (outermost) g.stretch_ = nullptr;
        }
    };
    // Whether the locals that callee-saved register `r` holds are all dead over the stretch.
    bool freeOfLocals(int r) const;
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
    // An expression's result: `v` when the caller uses it, otherwise released.
    Val valueIfWanted(Val v, bool wantValue) {
        if (wantValue) return v;
        release(v);
        return Val{0, false};
    }
    // The result of ++/--: the old value for the postfix forms, the new one `cur` otherwise.
    Val incDecResult(Val cur, Val old, bool post, bool wantValue) {
        if (wantValue && post) {
            release(cur);
            return old;
        }
        return valueIfWanted(cur, wantValue);
    }
    Val ownedCopy(Val v); // a temp that may be overwritten
    int freeTempCount() const;
    int spillSlot();
    // Before evaluating `next` while `held` keeps an earlier operand: a call inside `next` would
    // clobber the operand's temporary, so it goes to a stack slot (returned; -1 when not needed)
    // and `reloadSpilled` brings it back afterwards.
    int spillAcrossCall(Node* next, Val& held);
    void reloadSpilled(int slot, Val& held);
    // When optimising, moves `held` (an owned one-register value) into a callee-saved register
    // that holds no local live over the stretch, where calls leave it alone, when that pays:
    // inside a loop, or when the prologue saves the register already. Returns whether `held`
    // is now there.
    bool keepInSavedRegister(Val& held);
    // The callee-saved register such a value would take (-1: none, or it does not pay), and
    // that register taken with a copy of register `from` in it.
    int pickSavedRegister(bool floating);
    int takeSavedRegister(int from);
    // A temporary live across a call that its holder does not keep: parked in a spill slot, or
    // in a callee-saved register the way keepInSavedRegister picks one; the call may use the
    // temporary meanwhile, and the value comes back to it afterwards.
    struct SavedTemp {
        int reg;
        int slot = -1;     // a spill slot, or
        int savedReg = -1; // the callee-saved register
    };
    SavedTemp saveAcrossCall(int r);
    void restoreAfterCall(const SavedTemp& t);
    static bool isCalleeSaved(int r) {
        return (r >= 16 && r <= 23) || r == kFramePointer || r >= kF + 20;
    }
    std::string spillOperand(int off) const { return num(off) + "(" + reg(frameBase()) + ")"; }
    // The register the fixed frame is reached through: $sp, or $30 in a function that moves $sp
    // for variable length arrays.
    int frameBase() const { return fn_->hasVla ? kFramePointer : kSp; }
    Val genStackAlloc(Node* n);
    void genStackRestore(Node* n);

    // the steps of run()
    void allocateStorage();
    void generateBody();
    void layOutFrame();
    void emitPrologue(std::vector<std::string>& L) const;
    void homeParameters(std::vector<std::string>& L) const;
    void appendBody(std::vector<std::string>& L);
    void emitEpilogue(std::vector<std::string>& L) const;
    int frame_ = 0;                          // bytes, a multiple of 8
    std::vector<std::pair<int, int>> saves_; // saved register, its offset in the frame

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
    // Brings the field value just stored from `r` to what the field now reads back as.
    void truncateToBitField(int r, const Member* m);
    // A bit-field in the 8-byte unit of a 'long long' (codegen_bitfield64.cpp), as a word pair.
    Val loadBitField64(const Addr& a, const Member* m);
    void storeBitField64(const Val& v, const Addr& a, const Member* m);
    void truncateToBitField64(const Val& v, const Member* m);
    static bool isBitField64(const Node* lv) {
        return lv->kind == NodeKind::Member && lv->member->isBitField && is64(lv->type);
    }
    // The current value of an integer lvalue about to be updated in place (+=, ++).
    Val loadForUpdate(const Addr& a, Node* lv);
    // Stores the updated value `r` back; with `wantNewValue`, `r` then holds what `lv` now reads.
    void storeUpdated(int r, const Addr& a, Node* lv, bool wantNewValue);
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

} // namespace corvida::lcc

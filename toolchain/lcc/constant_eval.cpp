// Constant evaluation: folding of constant operands as nodes are built, and the values of
// constant expressions (integer, address and floating) that declarations and initialisers need.
#include "constant_eval.h"
#include "sema.h"

#include <cmath>

namespace corvida::lcc {

namespace {

// Truncation towards zero as the target's conversion does it: beyond the int range it saturates
// and NaN gives 0 (C leaves those cases undefined; the host must not meet them either).
uint32_t truncateToWord(double v) {
    // NaN has to go first: each comparison below is false for it, so it would reach the cast,
    // which is undefined for NaN on the host.
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return 0x80000000u;
    if (v >= 2147483647.0) return 0x7fffffffu;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// double to unsigned as the generated code does it: values from 2^31 up are shifted down by 2^31
// before truncating and get the top bit back afterwards.
uint32_t truncateToUnsigned(double v) {
    // For example 3000000000.0 becomes 852516352, and flipping the top bit gives 3000000000 again.
    // From 2^32 up the inner call saturates to 0x7fffffff, so the result is 0xffffffff. Negative
    // values and NaN fail the test and take the signed path, where -1.0 gives 0xffffffff.
    if (v >= 2147483648.0) return truncateToWord(v - 2147483648.0) ^ 0x80000000u;
    return truncateToWord(v);
}

// Cuts a 32-bit word down to the width of `to` and extends it back to 32 bits by that type's
// signedness: 0x1ff becomes 0xff for an unsigned char and 0xffffffff for a signed one. Types other
// than Bool, Char and Short keep the word as it is.
uint32_t narrowTo(uint32_t v, const Type* to) {
    switch (to->kind) {
    case TypeKind::Bool: return v != 0;
    case TypeKind::Char:
        return to->isUnsigned ? (v & 0xff)
                              : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
    case TypeKind::Short:
        return to->isUnsigned
                   ? (v & 0xffff)
                   : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
    default: return v;
    }
}

// Node::value of an integer constant as a double; the host rounds correctly, as the target does.
double intToDouble(int64_t v, const Type* from) {
    if (is64(from))
        return from->isUnsigned ? static_cast<double>(static_cast<uint64_t>(v))
                                : static_cast<double>(v);
    // The low word is read again by the type's signedness, because 32-bit constants are held
    // sign-extended: an unsigned 0xffffffff is stored as -1 and must give 4294967295.0.
    return from->isUnsigned ? static_cast<double>(static_cast<uint32_t>(v))
                            : static_cast<double>(static_cast<int32_t>(v));
}

// A floating value converted to integer type `to`, as Node::value holds it. Out-of-range values
// are undefined in C; they are clamped here only so that the host never meets them.
int64_t floatToInt(double f, const Type* to) {
    // Bool compares the value itself, before any truncation: 0.5 gives 1, where truncating first
    // would give 0.
    if (to->kind == TypeKind::Bool) return f != 0;
    if (is64(to)) {
        // The unsigned bound is -1.0 and not 0, since a value such as -0.5 truncates to 0 and is
        // in range.
        if (std::isnan(f) || f <= (to->isUnsigned ? -1.0 : -9223372036854775808.0))
            return to->isUnsigned ? 0 : INT64_MIN;
        // The bounds are 2^64 and 2^63, which a double holds exactly, while INT64_MAX would round
        // up to 2^63; hence the test is >=. The -1 is the unsigned maximum, all bits set, as an
        // int64_t holds it.
        if (f >= (to->isUnsigned ? 18446744073709551616.0 : 9223372036854775808.0))
            return to->isUnsigned ? -1 : INT64_MAX;
        return to->isUnsigned ? static_cast<int64_t>(static_cast<uint64_t>(f))
                              : static_cast<int64_t>(f);
    }
    // Only a 4-byte unsigned type needs the range above 2^31. Narrower unsigned types truncate as
    // signed and are then cut down, so 300.0 to an unsigned char gives 44.
    uint32_t x = to->isUnsigned && to->size == 4 ? truncateToUnsigned(f) : truncateToWord(f);
    // The word is sign-extended whatever the signedness of `to`: an unsigned 3000000000 is kept as
    // -1294967296. The readers of 32-bit values cast back to uint32_t and get the same bits.
    return static_cast<int32_t>(narrowTo(x, to));
}

// Folds a binary operation on two 64-bit operands; false when it must wait for run time.
bool fold64Values(NodeKind k, uint64_t a, uint64_t b, bool u, uint64_t& r) {
    // Sums, differences and products use the unsigned operands, which wrap where signed ones would
    // overflow on the host. The signed views serve division, right shift and ordering.
    const int64_t sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
    switch (k) {
    case NodeKind::Add: r = a + b; return true;
    case NodeKind::Sub: r = a - b; return true;
    case NodeKind::Mul: r = a * b; return true;
    case NodeKind::Div:
    case NodeKind::Mod:
        // Both cases are undefined on the host too. `r` is left unset, so a caller may read it
        // only after a true result.
        if (b == 0 || (!u && sa == INT64_MIN && sb == -1)) return false;
        if (k == NodeKind::Div)
            r = u ? a / b : static_cast<uint64_t>(sa / sb);
        else
            r = u ? a % b : static_cast<uint64_t>(sa % sb);
        return true;
    case NodeKind::BitAnd: r = a & b; return true;
    case NodeKind::BitOr: r = a | b; return true;
    case NodeKind::BitXor: r = a ^ b; return true;
    // The count is masked because the host's shift is undefined from 64 up; a count of 65 shifts
    // by 1.
    case NodeKind::Shl: r = a << (b & 63); return true;
    case NodeKind::Shr: r = u ? a >> (b & 63) : static_cast<uint64_t>(sa >> (b & 63)); return true;
    case NodeKind::Eq: r = a == b; return true;
    case NodeKind::Ne: r = a != b; return true;
    case NodeKind::Lt: r = u ? a < b : sa < sb; return true;
    case NodeKind::Le: r = u ? a <= b : sa <= sb; return true;
    default: return false;
    }
}

} // namespace

// The value of an integer constant converted to type `to`, stored as Node::value keeps it.
int64_t convertConst(int64_t v, const Type* from, const Type* to) {
    if (is64(to)) {
        if (is64(from)) return wrapToPrecision(v, to);
        // a 32-bit value widens by its own signedness (pointers are unsigned)
        uint32_t w = static_cast<uint32_t>(v);
        // The word 0xffffffff widens to 4294967295 from an unsigned type and to -1 from a signed
        // one, whatever the signedness of `to`.
        return wrapToPrecision(from->isUnsigned ? static_cast<int64_t>(w) : static_cast<int32_t>(w),
                               to);
    }
    uint32_t x = static_cast<uint32_t>(v);
    switch (to->kind) {
    // Tests all of `v` and not the word `x`: the 64-bit value 0x100000000 has a zero low word but
    // still converts to 1.
    case TypeKind::Bool: x = v != 0; break;
    case TypeKind::Char:
        x = to->isUnsigned ? (x & 0xff)
                           : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(x)));
        break;
    case TypeKind::Short:
        x = to->isUnsigned ? (x & 0xffff)
                           : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(x)));
        break;
    default: break;
    }
    return static_cast<int32_t>(x);
}

// A constant operand converted at compile time: integer and floating constants to any arithmetic
// type.
Node* Sema::convertConstant(Node* e, Type* to, const SourcePos& pos) {
    // `e` must already be a constant node: whatever is not an FNum is read through its integer
    // value.
    if (e->kind == NodeKind::FNum) {
        if (isFloating(to)) return fnum(e->fvalue, pos, to);
        return num64(floatToInt(e->fvalue, to), pos, to);
    }
    if (isFloating(to)) {
        // a long long rounds to float directly, not through double
        if (to->kind == TypeKind::Float && is64(e->type))
            return fnum(e->type->isUnsigned ? static_cast<float>(static_cast<uint64_t>(e->value))
                                            : static_cast<float>(e->value),
                        pos, to);
        // A double holds every 32-bit integer exactly, so going through it loses nothing for
        // those; a 64-bit value gets here only when `to` is not float.
        return fnum(intToDouble(e->value, e->type), pos, to);
    }
    return num64(convertConst(e->value, e->type, to), pos, to);
}

// Folding of an operation on two floating constants, in the operation's type.
Node* Sema::foldFloat(Node* n) {
    // Returns the node itself when there is nothing to fold, so a caller can use the result either
    // way. A unary operation has no right operand and leaves here.
    if (!n->lhs || n->lhs->kind != NodeKind::FNum || !n->rhs || n->rhs->kind != NodeKind::FNum)
        return n;
    double a = n->lhs->fvalue, b = n->rhs->fvalue;
    switch (n->kind) {
    case NodeKind::Add: return fnum(a + b, n->pos, n->type);
    case NodeKind::Sub: return fnum(a - b, n->pos, n->type);
    case NodeKind::Mul: return fnum(a * b, n->pos, n->type);
    // A zero divisor is not held back as in the integer folds: IEEE division gives an infinity or
    // a NaN, which is a constant like any other.
    case NodeKind::Div: return fnum(a / b, n->pos, n->type);
    case NodeKind::Eq: return num(a == b, n->pos);
    case NodeKind::Ne: return num(a != b, n->pos);
    case NodeKind::Lt: return num(a < b, n->pos);
    case NodeKind::Le: return num(a <= b, n->pos);
    default: return n;
    }
}

// Integer constant folding with the result type's signedness; division by zero and overflowing
// division stay for run time.
Node* Sema::fold(Node* n) {
    if (n->lhs && isFloating(n->lhs->type)) return foldFloat(n);
    if (!n->lhs || n->lhs->kind != NodeKind::Num || !n->rhs || n->rhs->kind != NodeKind::Num)
        return n;
    if (!isInteger(n->type)) return n;
    if (is64(n->lhs->type) || is64(n->rhs->type)) return fold64(n);
    uint32_t a = static_cast<uint32_t>(n->lhs->value), b = static_cast<uint32_t>(n->rhs->value);
    int32_t sa = n->lhs->value, sb = n->rhs->value;
    // One unsigned operand makes the whole operation unsigned, as in C: -1 < 1u compares
    // 0xffffffff with 1 and gives 0.
    bool u = n->lhs->type->isUnsigned || n->rhs->type->isUnsigned;
    // A shift follows its left operand alone, so -8 >> 1u stays arithmetic and gives -4.
    if (n->kind == NodeKind::Shl || n->kind == NodeKind::Shr) u = n->lhs->type->isUnsigned;
    uint32_t r;
    switch (n->kind) {
    case NodeKind::Add: r = a + b; break;
    case NodeKind::Sub: r = a - b; break;
    case NodeKind::Mul: r = a * b; break;
    case NodeKind::Div:
    case NodeKind::Mod:
        // The unchanged node stays in the tree, and the division is done when the program runs.
        if (b == 0 || (!u && sa == INT32_MIN && sb == -1)) return n;
        if (n->kind == NodeKind::Div)
            r = u ? a / b : static_cast<uint32_t>(sa / sb);
        else
            r = u ? a % b : static_cast<uint32_t>(sa % sb);
        break;
    case NodeKind::BitAnd: r = a & b; break;
    case NodeKind::BitOr: r = a | b; break;
    case NodeKind::BitXor: r = a ^ b; break;
    // Masking keeps the host's shift defined: 1 << 33 shifts by 1 and gives 2.
    case NodeKind::Shl: r = a << (b & 31); break;
    case NodeKind::Shr: r = u ? a >> (b & 31) : static_cast<uint32_t>(sa >> (b & 31)); break;
    case NodeKind::Eq: r = a == b; break;
    case NodeKind::Ne: r = a != b; break;
    case NodeKind::Lt: r = u ? a < b : sa < sb; break;
    case NodeKind::Le: r = u ? a <= b : sa <= sb; break;
    default: return n;
    }
    return num(static_cast<int32_t>(r), n->pos, n->type);
}

// The part of fold for operations with a 64-bit operand on either side. It relies on fold having
// checked that both operands are Num nodes; a 32-bit operand is taken as stored, sign-extended.
Node* Sema::fold64(Node* n) {
    bool u = n->lhs->type->isUnsigned || n->rhs->type->isUnsigned;
    if (n->kind == NodeKind::Shl || n->kind == NodeKind::Shr) u = n->lhs->type->isUnsigned;
    uint64_t r;
    if (!fold64Values(n->kind, static_cast<uint64_t>(n->lhs->value),
                      static_cast<uint64_t>(n->rhs->value), u, r))
        return n;
    return num64(static_cast<int64_t>(r), n->pos, n->type);
}

// Evaluates without changing the tree. A result with a null symbol is a plain integer; with a
// symbol it is that object's address plus `value` bytes. An empty result means not constant, and
// reporting that is left to the caller.
std::optional<ConstValue> Sema::evalConst(const Node* e, int depth) const {
    // Bounds the recursion on the host's stack; a deeper expression counts as not constant.
    // evalFloat shares the count, since each passes depth + 1 to the other.
    if (depth > 200) return std::nullopt;
    auto sub = [&](const Node* n) { return evalConst(n, depth + 1); };
    switch (e->kind) {
    case NodeKind::Num: return ConstValue{e->value, nullptr};
    case NodeKind::Cast: {
        if (isFloating(e->type)) return std::nullopt;
        if (isFloating(e->lhs->type)) {
            auto f = evalFloat(e->lhs, depth + 1);
            if (!f) return std::nullopt;
            return ConstValue{floatToInt(*f, e->type), nullptr};
        }
        auto v = sub(e->lhs);
        if (!v) return v;
        // An address can pass only through a cast that keeps all its 32 bits; a narrower or wider
        // result could not be written as symbol plus offset.
        if (v->symbol) {
            if (e->type->size != 4) return std::nullopt;
            return v;
        }
        return ConstValue{convertConst(v->value, e->lhs->type, e->type), nullptr};
    }
    case NodeKind::Addr: {
        const Node* l = e->lhs;
        if (l->kind == NodeKind::Var && !l->var->isLocal) return ConstValue{0, l->var};
        // A static local has a fixed address like a global. An automatic one matches neither test
        // and ends as not constant.
        if (l->kind == NodeKind::Var && l->var->isLocal && l->var->isStatic)
            return ConstValue{0, l->var};
        // The address of a dereference is the pointer's own value, so &a[2] needs no memory read,
        // only the pointer sum.
        if (l->kind == NodeKind::Deref) return sub(l->lhs);
        // The base address plus the member's offset. Nested members recurse, so offsets 8 and 4
        // give symbol + 12. A base without a symbol stays a plain integer: &((struct T *)0)->m
        // yields the offset of m.
        if (l->kind == NodeKind::Member) {
            std::optional<ConstValue> base;
            if (l->lhs->kind == NodeKind::Deref) {
                base = sub(l->lhs->lhs);
            } else {
                // A stack node is enough: the Addr case reads only its `lhs`, and the result
                // points to the variable, not to this node.
                Node tmp;
                tmp.kind = NodeKind::Addr;
                tmp.lhs = l->lhs;
                base = sub(&tmp);
            }
            if (!base || l->member->isBitField) return std::nullopt;
            return ConstValue{static_cast<int32_t>(static_cast<uint32_t>(base->value) +
                                                   static_cast<uint32_t>(l->member->offset)),
                              base->symbol};
        }
        return std::nullopt;
    }
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub: {
        auto a = sub(e->lhs), b = sub(e->rhs);
        // Only the left operand may carry a symbol; the offset has to be a plain number.
        if (!a || !b || b->symbol) return std::nullopt;
        // The index is scaled to bytes with 32-bit wrapping: -1 with scale 4 becomes 0xfffffffc,
        // and adding that steps back 4 bytes.
        uint32_t d = static_cast<uint32_t>(b->value) * static_cast<uint32_t>(e->scale);
        uint32_t r = e->kind == NodeKind::PtrAdd ? static_cast<uint32_t>(a->value) + d
                                                 : static_cast<uint32_t>(a->value) - d;
        return ConstValue{static_cast<int32_t>(r), a->symbol};
    }
    case NodeKind::Cond: {
        auto c = sub(e->cond);
        if (!c || c->symbol) return std::nullopt;
        // Only the chosen branch is evaluated, so 1 ? 2 : 1 / 0 is the constant 2.
        return c->value ? sub(e->then) : sub(e->els);
    }
    case NodeKind::Comma: return std::nullopt;
    default: break;
    }
    if (!e->lhs || isFloating(e->type) || isFloating(e->lhs->type)) return std::nullopt;
    auto a = sub(e->lhs);
    // Past this point an address is no use: the operators below need a value known now, so even
    // !&x is not constant here.
    if (!a || a->symbol) return std::nullopt;
    if (is64(e->lhs->type)) {
        uint64_t w = static_cast<uint64_t>(a->value);
        switch (e->kind) {
        case NodeKind::Neg: return ConstValue{static_cast<int64_t>(0ull - w), nullptr};
        case NodeKind::BitNot: return ConstValue{static_cast<int64_t>(~w), nullptr};
        case NodeKind::Not: return ConstValue{w == 0, nullptr};
        default: break;
        }
        if (!e->rhs) return std::nullopt;
        // The left operand decides before the right one is looked at, so 0 && 1 / 0 is the
        // constant 0.
        if (e->kind == NodeKind::LogAnd && w == 0) return ConstValue{0, nullptr};
        if (e->kind == NodeKind::LogOr && w != 0) return ConstValue{1, nullptr};
        auto b = sub(e->rhs);
        if (!b || b->symbol) return std::nullopt;
        if (e->kind == NodeKind::LogAnd || e->kind == NodeKind::LogOr)
            return ConstValue{b->value != 0, nullptr};
        bool u = e->lhs->type->isUnsigned || e->rhs->type->isUnsigned;
        if (e->kind == NodeKind::Shl || e->kind == NodeKind::Shr) u = e->lhs->type->isUnsigned;
        uint64_t r;
        if (!fold64Values(e->kind, w, static_cast<uint64_t>(b->value), u, r)) return std::nullopt;
        // Comparisons of 64-bit operands have a narrower type, so the width follows the result and
        // not the operands.
        return ConstValue{is64(e->type) ? static_cast<int64_t>(r)
                                        : static_cast<int32_t>(static_cast<uint32_t>(r)),
                          nullptr};
    }
    uint32_t x = static_cast<uint32_t>(a->value);
    switch (e->kind) {
    case NodeKind::Neg: return ConstValue{static_cast<int32_t>(0u - x), nullptr};
    case NodeKind::BitNot: return ConstValue{static_cast<int32_t>(~x), nullptr};
    case NodeKind::Not: return ConstValue{x == 0, nullptr};
    default: break;
    }
    if (!e->rhs) return std::nullopt;
    if (e->kind == NodeKind::LogAnd && x == 0) return ConstValue{0, nullptr};
    if (e->kind == NodeKind::LogOr && x != 0) return ConstValue{1, nullptr};
    auto b = sub(e->rhs);
    if (!b || b->symbol) return std::nullopt;
    uint32_t y = static_cast<uint32_t>(b->value);
    int32_t sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
    bool u = e->lhs->type->isUnsigned || e->rhs->type->isUnsigned;
    uint32_t r;
    switch (e->kind) {
    case NodeKind::Add: r = x + y; break;
    case NodeKind::Sub: r = x - y; break;
    case NodeKind::Mul: r = x * y; break;
    case NodeKind::Div:
    case NodeKind::Mod:
        if (y == 0 || (!u && sx == INT32_MIN && sy == -1)) return std::nullopt;
        if (e->kind == NodeKind::Div)
            r = u ? x / y : static_cast<uint32_t>(sx / sy);
        else
            r = u ? x % y : static_cast<uint32_t>(sx % sy);
        break;
    case NodeKind::BitAnd: r = x & y; break;
    case NodeKind::BitOr: r = x | y; break;
    case NodeKind::BitXor: r = x ^ y; break;
    case NodeKind::Shl: r = x << (y & 31); break;
    case NodeKind::Shr:
        // Asks the left type directly, because `u` here also counts the type of the shift count.
        r = e->lhs->type->isUnsigned ? x >> (y & 31) : static_cast<uint32_t>(sx >> (y & 31));
        break;
    case NodeKind::Eq: r = x == y; break;
    case NodeKind::Ne: r = x != y; break;
    case NodeKind::Lt: r = u ? x < y : sx < sy; break;
    case NodeKind::Le: r = u ? x <= y : sx <= sy; break;
    case NodeKind::LogAnd:
    // Tests the whole right value and not `y`, as the right operand may be 64 bits wide: 1 &&
    // 0x100000000LL is 1, though its low word is 0.
    case NodeKind::LogOr: r = b->value != 0; break;
    case NodeKind::PtrDiff:
        if (e->scale == 0) return std::nullopt;
        // The byte distance is divided as a signed number, so addresses 8 and 20 with scale 4 give
        // -3 for 8 minus 20.
        r = static_cast<uint32_t>(static_cast<int32_t>(x - y) / e->scale);
        break;
    default: return std::nullopt;
    }
    return ConstValue{static_cast<int32_t>(r), nullptr};
}

// Works in double and rounds where the type is float. Integer subexpressions go to evalConst at
// the end and are converted afterwards, so they keep integer rules: in 1 / 2 + 0.5 the division
// gives 0 and the sum 0.5.
std::optional<double> Sema::evalFloat(const Node* e, int depth) const {
    if (depth > 200) return std::nullopt;
    auto sub = [&](const Node* n) { return evalFloat(n, depth + 1); };
    switch (e->kind) {
    case NodeKind::FNum: return e->fvalue;
    case NodeKind::Cast: {
        if (!isArithmetic(e->type)) return std::nullopt;
        auto v = sub(e->lhs);
        if (!v) return v;
        if (e->type->kind == TypeKind::Float) return static_cast<double>(static_cast<float>(*v));
        if (e->type->kind == TypeKind::Double) return v;
        // For a cast to an integer type the value found above only shows that the operand is
        // constant; evalConst does the conversion below, so (int)2.5 counts as 2.0.
        break;
    }
    case NodeKind::Neg:
        if (isFloating(e->type)) {
            auto v = sub(e->lhs);
            if (v) return -*v;
            return v;
        }
        break;
    case NodeKind::Cond: {
        auto c = evalConst(e->cond, depth + 1);
        if (!c || c->symbol) return std::nullopt;
        return c->value ? sub(e->then) : sub(e->els);
    }
    case NodeKind::Add:
    case NodeKind::Sub:
    case NodeKind::Mul:
    case NodeKind::Div:
        if (isFloating(e->type)) {
            auto a = sub(e->lhs), b = sub(e->rhs);
            if (!a || !b) return std::nullopt;
            double r = e->kind == NodeKind::Add   ? *a + *b
                       : e->kind == NodeKind::Sub ? *a - *b
                       : e->kind == NodeKind::Mul ? *a * *b
                                                  : *a / *b;
            // Rounded after each operation, so that a float expression does not carry a double's
            // extra precision into the next one.
            if (e->type->kind == TypeKind::Float) r = static_cast<double>(static_cast<float>(r));
            return r;
        }
        break;
    default: break;
    }
    if (!isInteger(e->type)) return std::nullopt;
    auto v = evalConst(e, depth + 1);
    if (!v || v->symbol) return std::nullopt;
    return intToDouble(v->value, e->type);
}

int32_t Sema::constInt(Node* e, const SourcePos& pos) {
    auto v = evalConst(e);
    // Addresses and constants of pointer type are refused as well as non-constants. The return
    // below reads `v`, so it relies on errorAt not coming back.
    if (!v || v->symbol || !isInteger(e->type))
        errorAt(pos, "expression is not an integer constant expression");
    return static_cast<int32_t>(v->value);
}

} // namespace corvida::lcc

/*
 * Turns parsed C expressions into typed nodes, rejecting operands whose types do not fit and
 * making C's implicit conversions explicit. A builder typically decays its operands with rvalue,
 * picks a result type with promote or usualArith, converts through cast, and then tries to fold
 * the new node to a constant. Nodes and types come from the Program passed to the constructor and
 * are linked by plain pointers. Some long long work becomes calls to runtime functions, so
 * runtimeHelper and hiddenLocal have to be set before expressions that need them are built. Errors
 * go through errorAt, and the code after a failed check counts on it not returning.
 */
#include "sema.h"

#include "constant_eval.h"

#include <algorithm>

namespace corvida::lcc {

// Searches in declaration order and enters only unnamed struct or union members, so a named member
// hides its own fields. The offset is added to extraOffset rather than stored, so the caller
// starts it at 0. With x at 0 inside an unnamed struct at 4, itself inside one at 8, the calls add
// 4 + 0 and then 8 + 4, giving 12, while the returned Member still has offset 0.
const Member* findMember(const Type* t, const std::string& name, int& extraOffset, int depth) {
    // Bounds the recursion; a name nested deeper than this is reported as not found.
    if (depth > 64) return nullptr;
    for (const Member& m : t->members) {
        if (!m.name.empty()) {
            if (m.name == name) return &m;
            continue;
        }
        if (m.type->kind == TypeKind::Struct || m.type->kind == TypeKind::Union) {
            int inner = 0;
            if (const Member* found = findMember(m.type, name, inner, depth + 1)) {
                extraOffset += m.offset + inner;
                return found;
            }
        }
    }
    return nullptr;
}

Node* Sema::make(NodeKind k, const SourcePos& pos, Type* type) {
    Node* n = prog_.newNode(k, pos);
    n->type = type;
    return n;
}

// A null type means int. The value is widened with its sign, so an unsigned int constant is held
// as its signed bit pattern: 0xFFFFFFFF is stored as -1.
Node* Sema::num(int32_t v, const SourcePos& pos, Type* type) {
    Node* n = make(NodeKind::Num, pos, type ? type : t_.intT);
    n->value = v;
    return n;
}

Node* Sema::fnum(double v, const SourcePos& pos, Type* type) {
    Node* n = make(NodeKind::FNum, pos, type);
    // A float constant is rounded to float precision at once, so later folding starts from the
    // value a float really holds: 0.1 becomes about 0.10000000149.
    n->fvalue = type->kind == TypeKind::Float ? static_cast<double>(static_cast<float>(v)) : v;
    return n;
}

Node* Sema::num64(int64_t v, const SourcePos& pos, Type* type) {
    Node* n = make(NodeKind::Num, pos, type);
    // For types that are not 64 bits wide, the low 32 bits are kept and sign-extended, the same
    // form num uses: 0x1FFFFFFFF becomes -1, for unsigned int as well.
    n->value = is64(type) ? v : static_cast<int32_t>(static_cast<uint32_t>(v));
    return n;
}

namespace {

// Multiplication and left shift have one function for both signs because the low 64 bits of the
// result are the same either way. Division, remainder and right shift depend on the sign. Null
// means the operation needs no function.
const char* helperName(NodeKind op, bool u) {
    switch (op) {
    case NodeKind::Mul: return "__corvida_mul64";
    case NodeKind::Div: return u ? "__corvida_udiv64" : "__corvida_sdiv64";
    case NodeKind::Mod: return u ? "__corvida_umod64" : "__corvida_smod64";
    case NodeKind::Shl: return "__corvida_shl64";
    case NodeKind::Shr: return u ? "__corvida_lshr64" : "__corvida_ashr64";
    default: return nullptr;
    }
}

} // namespace

// Multiplication, division, remainder and shifts by a variable count of long long values are
// calls to the runtime; the node keeps the function.
void Sema::attachHelper(Node* n, NodeKind op, bool isUnsigned) {
    // Reads n->rhs, so the right operand must be in place before this is called. A shift by a
    // constant count gets no function.
    if ((op == NodeKind::Shl || op == NodeKind::Shr) && n->rhs->kind == NodeKind::Num) return;
    const char* name = helperName(op, isUnsigned);
    if (!name) return;
    if (!runtimeHelper) errorAt(n->pos, "'long long' arithmetic needs the runtime");
    n->var = runtimeHelper(name, n->pos);
}

Node* Sema::var(Obj* obj, const SourcePos& pos) {
    Node* n = make(NodeKind::Var, pos, obj->type);
    n->var = obj;
    return n;
}

// The type a bit-field's value has when it differs from the field's declared type, else null.
// An unsigned bit-field narrower than int holds only values that int represents, so it is
// promoted to int (as char and short are), not to unsigned int. A 'long long' bit-field of at
// most 32 bits has an int or unsigned int value, as with gcc.
Type* Sema::bitFieldValueType(const Node* e) const {
    if (e->kind != NodeKind::Member || !e->member->isBitField) return nullptr;
    const int width = e->member->bitWidth;
    if (is64(e->type)) {
        if (width == 64) return nullptr;
        // A field such as `unsigned long long f : 40` gets a 40-bit type of its own, and wrapped
        // later cuts results of that type back to 40 bits.
        if (width > 32) return t_.bitPrecise(width, e->type->isUnsigned);
        return e->type->isUnsigned && width == 32 ? t_.uintT : t_.intT;
    }
    return width < 32 && e->type->isUnsigned ? t_.intT : nullptr;
}

// Gives the type without building a node, for callers such as opAssign that must keep the operand
// itself as an lvalue.
Type* Sema::valueType(const Node* e) const {
    Type* t = bitFieldValueType(e);
    return t ? t : e->type;
}

// Applying this twice is harmless: the Cast or Addr it builds has a type and kind that pass
// straight through the second time. The builders rely on that, since many call it on operands that
// cast will pass through it again. Other operands come back unchanged, with no node to mark the
// load.
Node* Sema::rvalue(Node* e) {
    if (Type* t = bitFieldValueType(e)) {
        Node* n = make(NodeKind::Cast, e->pos, t);
        n->lhs = e;
        return n;
    }
    if (e->type->kind == TypeKind::Array) {
        Node* n = make(NodeKind::Addr, e->pos, t_.pointerTo(e->type->base));
        n->lhs = e;
        // The decayed pointer refers to the variable itself, so it counts as having its address
        // taken, as in addressOf.
        if (e->kind == NodeKind::Var) e->var->addressTaken = true;
        return n;
    }
    if (e->type->kind == TypeKind::Func) {
        Node* n = make(NodeKind::Addr, e->pos, t_.pointerTo(e->type));
        n->lhs = e;
        return n;
    }
    return e;
}

// The integer cases return the arena's shared types, which also drops qualifiers: a const int
// promotes to plain int. A long long type with a precision is kept, so that arithmetic on wide
// bit-fields still wraps at their width. Floating and pointer types come back as they are.
Type* Sema::promote(Type* t) const {
    switch (t->kind) {
    case TypeKind::Bool:
    case TypeKind::Char:
    case TypeKind::Short: return t_.intT;
    case TypeKind::Int: return t->isUnsigned ? t_.uintT : t_.intT;
    case TypeKind::Enum: return t->isUnsigned ? t_.uintT : t_.intT;
    case TypeKind::Long: return t->isUnsigned ? t_.ulongT : t_.longT;
    case TypeKind::LongLong:
        if (t->precision) return t;
        return t->isUnsigned ? t_.ullongT : t_.llongT;
    default: return t;
    }
}

// The order of the tests is the rule: double wins over float, float over any integer, and only
// then are both sides promoted and compared by width and sign.
Type* Sema::usualArith(Type* a, Type* b) const {
    if (a->kind == TypeKind::Double || b->kind == TypeKind::Double) return t_.doubleT;
    if (a->kind == TypeKind::Float || b->kind == TypeKind::Float) return t_.floatT;
    a = promote(a);
    b = promote(b);
    bool anyLong = a->kind == TypeKind::Long || b->kind == TypeKind::Long;
    bool anyUnsigned = a->isUnsigned || b->isUnsigned;
    // long long holds every 32-bit value, so only an unsigned long long operand makes the
    // result unsigned
    if (is64(a) || is64(b)) {
        // the operand of more bits decides; of two with as many, an unsigned one
        const int bits = std::max(valueBits(a), valueBits(b));
        // An unsigned operand counts only if it has the larger width. An unsigned 40-bit value
        // with a signed 40-bit one gives unsigned 40 bits, but unsigned int with a signed 40-bit
        // value gives signed 40 bits, which holds both.
        const bool u =
            (valueBits(a) == bits && a->isUnsigned) || (valueBits(b) == bits && b->isUnsigned);
        if (bits < 64) return t_.bitPrecise(bits, u);
        return u ? t_.ullongT : t_.llongT;
    }
    // long is no wider than int here, so it cannot hold every unsigned int: unsigned int with long
    // gives unsigned long.
    if (anyLong) return anyUnsigned ? t_.ulongT : t_.longT;
    return anyUnsigned ? t_.uintT : t_.intT;
}

void Sema::requireScalar(Node* e, const char* what) {
    if (!isScalar(e->type))
        errorAt(e->pos,
                std::string(what) + " requires a scalar operand, not '" + typeName(e->type) + "'");
}

void Sema::requireInteger(Node* e, const char* what) {
    if (!isInteger(e->type))
        errorAt(e->pos, std::string(what) + " requires an integer operand, not '" +
                            typeName(e->type) + "'");
}

// A member is an lvalue if the object it belongs to is one, however deeply nested. A function's
// name is not, so requireModifiable rejects it, while addressOf admits functions by a test of its
// own.
bool Sema::isLvalue(const Node* e) const {
    switch (e->kind) {
    case NodeKind::Var: return !e->var->isFunction;
    case NodeKind::Deref: return true;
    case NodeKind::Member:
        return isLvalue(e->lhs) || e->lhs->kind == NodeKind::Call ||
               e->lhs->kind == NodeKind::Comma || e->lhs->kind == NodeKind::Cond;
    default: return false;
    }
}

// A member of a structure that is a value (a call's result, a comma or conditional expression)
// reads as an lvalue here, so that its arrays decay, but it cannot be assigned.
static bool isMemberOfValue(const Node* e) {
    // Steps over Member nodes alone. For f().a.b the walk ends at the call, but for a member of
    // *f() it ends at the Deref, which names a real object and stays assignable.
    while (e->kind == NodeKind::Member)
        e = e->lhs;
    return e->kind == NodeKind::Call || e->kind == NodeKind::Comma || e->kind == NodeKind::Cond;
}

void Sema::requireModifiable(Node* e, const SourcePos& pos) {
    if (!isLvalue(e) || isMemberOfValue(e) || e->type->kind == TypeKind::Array ||
        e->type->kind == TypeKind::Func)
        errorAt(pos, "expression is not assignable");
    // member() carries const from a structure to the type of the member it selects, so this test
    // also stops assignment to a field of a const structure.
    if (e->type->isConst) errorAt(pos, "cannot assign to a read-only object");
    if (!e->type->isComplete) errorAt(pos, "cannot assign to an object of incomplete type");
}

// fold(n) for an operation node that nothing else refers to: when folded, the node is garbage.
Node* Sema::folded(Node* n) {
    // The caller has to go on with the returned pointer and forget n, which has been released if a
    // different node comes back.
    Node* f = fold(n);
    if (f != n) prog_.releaseNode(n);
    return f;
}

// Handles arithmetic operands only; add and sub deal with pointers before coming here. After the
// checks, the node goes through folding, then gets its runtime function if it is still an
// operation, and is finally wrapped to a bit-field's width.
Node* Sema::binary(NodeKind k, Node* l, Node* r, const SourcePos& pos) {
    l = rvalue(l);
    r = rvalue(r);
    const char* what = k == NodeKind::Mul      ? "'*'"
                       : k == NodeKind::Div    ? "'/'"
                       : k == NodeKind::Mod    ? "'%'"
                       : k == NodeKind::BitAnd ? "'&'"
                       : k == NodeKind::BitOr  ? "'|'"
                       : k == NodeKind::BitXor ? "'^'"
                       : k == NodeKind::Shl    ? "'<<'"
                       : k == NodeKind::Shr    ? "'>>'"
                                               : "binary operator";
    bool intOnly = k == NodeKind::Mod || k == NodeKind::BitAnd || k == NodeKind::BitOr ||
                   k == NodeKind::BitXor || k == NodeKind::Shl || k == NodeKind::Shr;
    if (intOnly) {
        requireInteger(l, what);
        requireInteger(r, what);
    } else if (!isArithmetic(l->type) || !isArithmetic(r->type)) {
        errorAt(pos, std::string("invalid operands to ") + what + " ('" + typeName(l->type) +
                         "' and '" + typeName(r->type) + "')");
    }
    Node* n;
    if (k == NodeKind::Shl || k == NodeKind::Shr) {
        // A shift takes its type from the promoted left operand alone, so `1 << 2LL` is an int.
        // The count is converted separately and has no say in the result.
        n = make(k, pos, promote(l->type));
        n->lhs = cast(l, n->type, pos);
        // a count is below 64 whenever the shift is defined: an int holds it
        n->rhs = cast(r, is64(r->type) ? t_.intT : promote(r->type), pos);
    } else {
        Type* t = usualArith(l->type, r->type);
        n = make(k, pos, t);
        n->lhs = cast(l, t, pos);
        n->rhs = cast(r, t, pos);
    }
    n = folded(n);
    // The kind is tested again because folding may have left a constant, which needs no function.
    // This has to come before wrapped, which can put a Cast on top and hide the operation.
    if (n->kind == k && is64(n->type)) attachHelper(n, k, n->type->isUnsigned);
    return wrapped(n);
}

// An operation on a 'long long' bit-field's value of fewer than 64 bits is done in 64 bits, then
// wraps at the value's width.
Node* Sema::wrapped(Node* n) {
    Type* t = n->type;
    if (!is64(t) || !t->precision) return n;
    if (n->kind == NodeKind::Num) return num64(wrapToPrecision(n->value, t), n->pos, t);
    // The operation node is retyped in place, so n should be one the caller has just built and not
    // a node used elsewhere.
    n->type = t->isUnsigned ? t_.ullongT : t_.llongT;
    Node* w = make(NodeKind::Cast, n->pos, t);
    w->lhs = n;
    return w;
}

Node* Sema::add(Node* l, Node* r, const SourcePos& pos) {
    l = rvalue(l);
    r = rvalue(r);
    if (isArithmetic(l->type) && isArithmetic(r->type)) return binary(NodeKind::Add, l, r, pos);
    // Puts the pointer on the left, so that `2 + p` and `p + 2` build the same PtrAdd and the code
    // below handles one shape.
    if (isInteger(l->type) && r->type->kind == TypeKind::Ptr) std::swap(l, r);
    if (l->type->kind != TypeKind::Ptr || !isInteger(r->type))
        errorAt(pos, "invalid operands to '+' ('" + typeName(l->type) + "' and '" +
                         typeName(r->type) + "')");
    if (!l->type->base->isComplete && l->type->base->kind != TypeKind::Void)
        errorAt(pos, "arithmetic on a pointer to an incomplete type");
    Node* n = make(NodeKind::PtrAdd, pos, l->type);
    n->lhs = l;
    n->rhs = scaledByRow(cast(r, t_.intT, pos), l->type, pos);
    // scale is the number of bytes one step of the index moves: with a 4-byte int, `p + 3` on an
    // int pointer keeps 3 as rhs and 4 as scale. For rows of variable length the index is already
    // in bytes, so scale must be 1 or the size would be applied twice.
    n->scale = l->type->base->kind == TypeKind::Void || l->type->base->kind == TypeKind::Func ||
                       l->type->base->isVla
                   ? 1
                   : l->type->base->size;
    return n;
}

// An index into rows of a variable length array type counts bytes: the row's size is a value.
Node* Sema::scaledByRow(Node* index, const Type* ptr, const SourcePos& pos) {
    const Type* row = ptr->base;
    // Ordinary rows keep their index and rely on the node's scale. With int rows of n = 5
    // elements, vlaSize names a variable holding 20, so index 3 becomes 60 bytes.
    if (!row->isVla) return index;
    if (!row->vlaSize) errorAt(pos, "arithmetic on a pointer to an array of unspecified size");
    return binary(NodeKind::Mul, index, cast(var(row->vlaSize, pos), t_.intT, pos), pos);
}

Node* Sema::sub(Node* l, Node* r, const SourcePos& pos) {
    l = rvalue(l);
    r = rvalue(r);
    if (isArithmetic(l->type) && isArithmetic(r->type)) return binary(NodeKind::Sub, l, r, pos);
    if (l->type->kind == TypeKind::Ptr && isInteger(r->type)) {
        if (!l->type->base->isComplete && l->type->base->kind != TypeKind::Void)
            errorAt(pos, "arithmetic on a pointer to an incomplete type");
        Node* n = make(NodeKind::PtrSub, pos, l->type);
        n->lhs = l;
        n->rhs = scaledByRow(cast(r, t_.intT, pos), l->type, pos);
        n->scale =
            l->type->base->kind == TypeKind::Void || l->type->base->isVla ? 1 : l->type->base->size;
        return n;
    }
    if (l->type->kind == TypeKind::Ptr && r->type->kind == TypeKind::Ptr && l->type->base->isVla) {
        // bytes apart, divided by the row's size
        if (!l->type->base->vlaSize)
            errorAt(pos, "arithmetic on a pointer to an array of unspecified size");
        Node* n = make(NodeKind::PtrDiff, pos, t_.intT);
        n->lhs = l;
        n->rhs = r;
        n->scale = 1;
        // The size is cast to int to make the division signed. A pointer 40 bytes before the
        // other, with rows of 20 bytes, gives -40 / 20 = -2; an unsigned division would give a
        // huge number.
        return binary(NodeKind::Div, n, cast(var(l->type->base->vlaSize, pos), t_.intT, pos), pos);
    }
    if (l->type->kind == TypeKind::Ptr && r->type->kind == TypeKind::Ptr) {
        // The element types need to agree only in size, so an int pointer and an unsigned int
        // pointer can be subtracted.
        if (l->type->base->size != r->type->base->size)
            errorAt(pos, "subtraction of pointers to different types");
        Node* n = make(NodeKind::PtrDiff, pos, t_.intT);
        n->lhs = l;
        n->rhs = r;
        // The scale turns a distance in bytes into one in elements. void and zero-sized elements
        // use 1, which keeps a zero divisor out.
        n->scale = l->type->base->kind == TypeKind::Void || l->type->base->size == 0
                       ? 1
                       : l->type->base->size;
        return n;
    }
    // Nothing is returned after this call: the function depends on errorAt not coming back.
    errorAt(pos, "invalid operands to '-' ('" + typeName(l->type) + "' and '" + typeName(r->type) +
                     "')");
}

Node* Sema::compare(NodeKind k, Node* l, Node* r, const SourcePos& pos) {
    l = rvalue(l);
    r = rvalue(r);
    requireScalar(l, "comparison");
    requireScalar(r, "comparison");
    // The result is int whatever is compared, so the signedness of the comparison survives only in
    // the operands' type. In `-1 < 1u` both sides are converted to unsigned int first.
    Node* n = make(k, pos, t_.intT);
    if (isArithmetic(l->type) && isArithmetic(r->type)) {
        Type* t = usualArith(l->type, r->type);
        n->lhs = cast(l, t, pos);
        n->rhs = cast(r, t, pos);
        return folded(n);
    }
    if (isFloating(l->type) || isFloating(r->type))
        errorAt(pos, "comparison between pointer and '" +
                         typeName(isFloating(l->type) ? l->type : r->type) + "'");
    // Pointer comparisons are unsigned; an integer operand (normally 0) is converted.
    n->lhs = cast(l, t_.uintT, pos);
    n->rhs = cast(r, t_.uintT, pos);
    return n;
}

// Integers and pointers come back with their own value, not reduced to 0 or 1, so users of the
// result must test it against zero.
Node* Sema::condition(Node* e) {
    e = rvalue(e);
    requireScalar(e, "condition");
    // a floating value is true when it compares unequal to 0 (NaN is true)
    if (isFloating(e->type)) return compare(NodeKind::Ne, e, fnum(0, e->pos, e->type), e->pos);
    return e;
}

Node* Sema::logical(NodeKind k, Node* l, Node* r, const SourcePos& pos) {
    Node* n = make(k, pos, t_.intT);
    n->lhs = condition(l);
    n->rhs = condition(r);
    // Folds only when both sides are constant. `0 && x` remains a LogAnd node, although its left
    // side already decides the result.
    if (n->lhs->kind == NodeKind::Num && n->rhs->kind == NodeKind::Num) {
        bool a = n->lhs->value != 0, b = n->rhs->value != 0;
        return num(k == NodeKind::LogAnd ? (a && b) : (a || b), pos);
    }
    return n;
}

Node* Sema::unary(NodeKind k, Node* e, const SourcePos& pos) {
    e = rvalue(e);
    if (k == NodeKind::Not) {
        requireScalar(e, "'!'");
        // `!x` on a floating value is built as `x == 0`, so it gives 0 for a NaN, the exact
        // opposite of what condition builds.
        if (isFloating(e->type)) return compare(NodeKind::Eq, e, fnum(0, pos, e->type), pos);
        if (e->kind == NodeKind::Num) return num(e->value == 0, pos);
        Node* n = make(k, pos, t_.intT);
        n->lhs = e;
        return n;
    }
    if (k == NodeKind::Neg && isFloating(e->type)) {
        // Flips the sign rather than subtracting from zero, which matters for zero itself: -(0.0)
        // must be -0.0, while 0 - 0.0 is +0.0.
        if (e->kind == NodeKind::FNum) return fnum(-e->fvalue, pos, e->type);
        Node* n = make(k, pos, e->type);
        n->lhs = e;
        return n;
    }
    requireInteger(e, k == NodeKind::Neg ? "unary '-'" : "'~'");
    Type* t = promote(e->type);
    e = cast(e, t, pos);
    // This test must precede the 32-bit one below, which would cut the value down. The subtraction
    // is unsigned because negating the smallest 64-bit value would overflow a signed type.
    if (e->kind == NodeKind::Num && is64(t))
        return wrapped(num64(k == NodeKind::Neg
                                 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(e->value))
                                 : ~e->value,
                             pos, t));
    // Done in unsigned arithmetic for the same reason: negating -2147483648 wraps round to
    // -2147483648 with no signed overflow.
    if (e->kind == NodeKind::Num)
        return num(k == NodeKind::Neg ? static_cast<int32_t>(0u - static_cast<uint32_t>(e->value))
                                      : static_cast<int32_t>(~e->value),
                   pos, t);
    Node* n = make(k, pos, t);
    n->lhs = e;
    return wrapped(n);
}

// The central conversion, used by nearly every builder. The order of the cases matters: void and
// structures leave first, then constants are converted at compile time, and only values unknown
// until run time reach the runtime calls or a plain Cast node.
Node* Sema::cast(Node* e, Type* to, const SourcePos& pos) {
    e = rvalue(e);
    // The operand is kept beneath the cast so that its side effects still take place; any type is
    // accepted here.
    if (to->kind == TypeKind::Void) {
        Node* n = make(NodeKind::Cast, pos, to);
        n->lhs = e;
        return n;
    }
    if (to->kind == TypeKind::Struct || to->kind == TypeKind::Union) {
        // Structures are never converted, only recognised as the same type. Sharing one member
        // list is enough, even when the type objects differ.
        if (sameType(e->type, to) || e->type == to ||
            (e->type->kind == to->kind && e->type->members.data() == to->members.data()))
            return e;
        errorAt(pos, "cannot convert '" + typeName(e->type) + "' to '" + typeName(to) + "'");
    }
    if (!isScalar(to)) errorAt(pos, "cannot cast to '" + typeName(to) + "'");
    if (!isScalar(e->type))
        errorAt(pos, "cannot convert '" + typeName(e->type) + "' to '" + typeName(to) + "'");
    // Compares type objects by identity. promote and usualArith hand out the arena's shared types,
    // so an operand that already has such a type gets no extra node.
    if (e->type == to) return e;
    if ((isFloating(to) && e->type->kind == TypeKind::Ptr) ||
        (isFloating(e->type) && to->kind == TypeKind::Ptr))
        errorAt(pos, "cannot convert '" + typeName(e->type) + "' to '" + typeName(to) + "'");
    // Has to come before the runtime calls below, so that converting a constant between long long
    // and a floating type needs no runtime function.
    if (e->kind == NodeKind::FNum || (e->kind == NodeKind::Num && isFloating(to)))
        return convertConstant(e, to, pos);
    // Compares with zero instead of truncating: 0.5 converts to true, whereas going through an
    // integer would make it 0.
    if (to->kind == TypeKind::Bool && isFloating(e->type)) {
        Node* n = make(NodeKind::Cast, pos, to);
        n->lhs = compare(NodeKind::Ne, e, fnum(0, pos, e->type), pos);
        return n;
    }
    // num64 narrows no further than 32 bits, so any reduction to a smaller type has to be done by
    // convertConst first.
    if (e->kind == NodeKind::Num) return num64(convertConst(e->value, e->type, to), pos, to);
    if ((is64(e->type) && isFloating(to)) || (isFloating(e->type) && is64(to))) {
        // done by a runtime function
        const bool toFloating = isFloating(to);
        // The sign that matters is that of the integer side, which is the source in one direction
        // and the target in the other.
        const bool u = toFloating ? e->type->isUnsigned : to->isUnsigned;
        const char* name = toFloating
                               ? (to->kind == TypeKind::Float
                                      ? (u ? "__corvida_u64_to_float" : "__corvida_s64_to_float")
                                      : (u ? "__corvida_u64_to_double" : "__corvida_s64_to_double"))
                               : (u ? "__corvida_double_to_u64" : "__corvida_double_to_s64");
        if (!runtimeHelper) errorAt(pos, "'long long' conversions need the runtime");
        Obj* fn = runtimeHelper(name, pos);
        // The call converts its argument like any other, so a float operand is widened for the
        // function that takes a double. The null owner is fine because the result is a scalar;
        // call needs an owner only for structure results.
        Node* c = call(var(fn, pos), {e}, pos, nullptr);
        // The function's return type need not be the same type object as the target, for example a
        // const-qualified one, so the result may need one more conversion.
        return c->type == to ? c : cast(c, to, pos);
    }
    Node* n = make(NodeKind::Cast, pos, to);
    n->lhs = e;
    return n;
}

static bool isNullConstant(const Node* e) {
    return e->kind == NodeKind::Num && e->value == 0 && isInteger(e->type);
}

// The looser conversion for assignments and arguments; context names the place in the error text.
// A structure comes back unconverted, still with its own type. Scalars end in cast, which does the
// remaining checks.
Node* Sema::implicitConvert(Node* e, Type* to, const SourcePos& pos, const char* context) {
    e = rvalue(e);
    if (to->kind == TypeKind::Struct || to->kind == TypeKind::Union) {
        if (e->type->kind != to->kind || e->type->members.data() != to->members.data() ||
            e->type->tag != to->tag)
            if (!sameType(e->type, to) && !(e->type->kind == to->kind && e->type->tag == to->tag &&
                                            e->type->members.size() == to->members.size()))
                errorAt(pos, std::string("incompatible types in ") + context + " ('" +
                                 typeName(e->type) + "' to '" + typeName(to) + "')");
        return e;
    }
    // Pointers to different types are not told apart here. A floating operand gets past these
    // tests, since it is scalar, and is then rejected inside cast.
    if (to->kind == TypeKind::Ptr) {
        if (isInteger(e->type) && !isNullConstant(e))
            ; // accepted as C compilers do (with a warning elsewhere)
        else if (!isScalar(e->type))
            errorAt(pos, std::string("incompatible types in ") + context + " ('" +
                             typeName(e->type) + "' to '" + typeName(to) + "')");
        return cast(e, to, pos);
    }
    if (!isScalar(e->type) || !isScalar(to))
        errorAt(pos, std::string("incompatible types in ") + context + " ('" + typeName(e->type) +
                         "' to '" + typeName(to) + "')");
    return cast(e, to, pos);
}

// l is not passed through rvalue: that would turn an array into a pointer or a bit-field into a
// Cast, and the target would be lost. The node's type is the target's declared type.
Node* Sema::assign(Node* l, Node* r, const SourcePos& pos) {
    requireModifiable(l, pos);
    Node* n = make(NodeKind::Assign, pos, l->type);
    n->lhs = l;
    n->rhs = implicitConvert(r, l->type, pos, "assignment");
    return n;
}

Node* Sema::opAssign(NodeKind op, Node* l, Node* r, const SourcePos& pos) {
    requireModifiable(l, pos);
    r = rvalue(r);
    Node* n = make(NodeKind::OpAssign, pos, l->type);
    n->op = op;
    n->lhs = l;
    if (l->type->kind == TypeKind::Ptr) {
        if ((op != NodeKind::Add && op != NodeKind::Sub) || !isInteger(r->type))
            errorAt(pos, "invalid operands to compound assignment on a pointer");
        // The operation is renamed so that the node moves by elements: `p += 3` on an int pointer
        // becomes PtrAdd with rhs 3 and scale 4, the same layout add produces.
        n->op = op == NodeKind::Add ? NodeKind::PtrAdd : NodeKind::PtrSub;
        n->scale =
            l->type->base->kind == TypeKind::Void || l->type->base->isVla ? 1 : l->type->base->size;
        n->rhs = scaledByRow(cast(r, t_.intT, pos), l->type, pos);
        return n;
    }
    if (op == NodeKind::Add || op == NodeKind::Sub || op == NodeKind::Mul || op == NodeKind::Div) {
        if (!isArithmetic(l->type) || !isArithmetic(r->type))
            errorAt(pos, "invalid operands to compound assignment ('" + typeName(l->type) +
                             "' and '" + typeName(r->type) + "')");
    } else {
        requireInteger(l, "compound assignment");
        requireInteger(r, "compound assignment");
    }
    // The operation is done in the common type of both operands, then converted back.
    const bool shift = op == NodeKind::Shl || op == NodeKind::Shr;
    // valueType is used because l must stay an lvalue. An `unsigned f : 3` then takes part as int,
    // as it would in a plain expression. In a shift the right operand does not influence the type.
    Type* common = shift ? promote(valueType(l)) : usualArith(valueType(l), r->type);
    if (is64(l->type) && isFloating(common)) {
        // the conversions are calls: the lvalue is read and assigned again, its place computed
        // once
        if (l->kind != NodeKind::Var) return opAssignThroughPlace(op, l, r, pos);
        // Naming a variable has no side effects, so it can appear twice: `x += 0.5` becomes `x = x
        // + 0.5`.
        return assign(l, binary(op, l, r, pos), pos);
    }
    n->scale = 0;
    // Only the right side is converted in the tree. The left one must remain an lvalue, so its
    // conversion is left to whoever reads the type carried by inc.
    n->rhs = cast(r, shift ? (is64(r->type) ? t_.intT : promote(r->type)) : common, pos);
    n->inc = make(NodeKind::Null, pos, common); // carries the operation's type
    // Must follow the assignment of rhs, because attachHelper looks there for a constant shift
    // count.
    if (is64(common)) attachHelper(n, op, common->isUnsigned);
    return n;
}

// `l op= r` as (place = &object, l' = l' op r), where l' reaches the lvalue through the pointer
// `place` to it, or for a bit-field to the structure that holds it: the lvalue's address is
// computed once, whatever its expression does.
Node* Sema::opAssignThroughPlace(NodeKind op, Node* l, Node* r, const SourcePos& pos) {
    // For `a[i++] += 0.5` with long long elements, place receives &a[i++] and the rest is `*place
    // = *place + 0.5`, so i advances once. A bit-field has no address of its own, hence the
    // pointer to its structure.
    const bool bitField = l->kind == NodeKind::Member && l->member->isBitField;
    Node* object = bitField ? l->lhs : l;
    if (!hiddenLocal) errorAt(pos, "compound assignment needs a function to hold its place");
    Node* address = addressOf(object, pos);
    Obj* place = hiddenLocal(address->type, pos);
    Node* through = deref(var(place, pos), pos);
    if (bitField) {
        // Built by hand rather than through member(): l->member already has its final offset and
        // l->type its const, and a lookup by name would only repeat that work.
        Node* field = make(NodeKind::Member, l->pos, l->type);
        field->lhs = through;
        field->member = l->member;
        through = field;
    }
    // The comma guarantees that place is set before it is used, and its value is that of the
    // second assignment. The node `through` is shared by the target and the operand, so a pass
    // that changes or frees nodes must expect to meet it twice.
    return comma(assign(var(place, pos), address, pos),
                 assign(through, binary(op, through, r, pos), pos), pos);
}

Node* Sema::incDec(Node* e, bool pre, bool inc, const SourcePos& pos) {
    requireModifiable(e, pos);
    requireScalar(e, inc ? "'++'" : "'--'");
    if (e->type->kind == TypeKind::Ptr && e->type->base->isVla) {
        // a row of a variable length array: p += 1, and for p++ the row before the new p
        Node* step = opAssign(inc ? NodeKind::Add : NodeKind::Sub, e, num(1, pos), pos);
        if (pre) return step;
        // The step has already changed p, so the old value is recovered by undoing it on the
        // result: p++ is `(p += 1) - 1`.
        return inc ? sub(step, num(1, pos), pos) : add(step, num(1, pos), pos);
    }
    Node* n = make(pre ? NodeKind::PreInc : NodeKind::PostInc, pos, e->type);
    n->lhs = e;
    int step = 1;
    if (e->type->kind == TypeKind::Ptr) {
        if (!e->type->base->isComplete && e->type->base->kind != TypeKind::Void)
            errorAt(pos, "arithmetic on a pointer to an incomplete type");
        step = e->type->base->kind == TypeKind::Void ? 1 : e->type->base->size;
    }
    // The direction lies in the sign of scale, as there is one node kind for both: p-- on a
    // pointer to a 4-byte int has scale -4, and n++ on an integer has 1.
    n->scale = inc ? step : -step;
    return n;
}

Node* Sema::deref(Node* e, const SourcePos& pos) {
    e = rvalue(e);
    if (e->type->kind != TypeKind::Ptr)
        errorAt(pos, "indirection requires a pointer operand, not '" + typeName(e->type) + "'");
    if (e->type->base->kind == TypeKind::Func) return e; // *f is f
    Node* n = make(NodeKind::Deref, pos, e->type->base);
    n->lhs = e;
    return n;
}

Node* Sema::addressOf(Node* e, const SourcePos& pos) {
    if (e->kind == NodeKind::Member && e->member->isBitField)
        errorAt(pos, "cannot take the address of a bit-field");
    // `&*p` is p itself and nothing is dereferenced. The cast restores the pointer type when the
    // Deref node's type is not the very object p points to.
    if (e->kind == NodeKind::Deref)
        return e->lhs->type->kind == TypeKind::Ptr && e->lhs->type->base == e->type
                   ? e->lhs
                   : cast(e->lhs, t_.pointerTo(e->type), pos);
    if (!isLvalue(e) && e->type->kind != TypeKind::Func &&
        !(e->kind == NodeKind::Var && e->var->isFunction))
        errorAt(pos, "cannot take the address of an rvalue");
    Node* n = make(NodeKind::Addr, pos, t_.pointerTo(e->type));
    n->lhs = e;
    // Taking the address of s.a.b exposes all of s, so the walk goes down to the variable. It
    // stops at a Deref: in &(*p).a the variable p is only read.
    for (Node* v = e; v;) {
        if (v->kind == NodeKind::Var) {
            v->var->addressTaken = true;
            break;
        }
        v = v->kind == NodeKind::Member ? v->lhs : nullptr;
    }
    return n;
}

Node* Sema::member(Node* e, const std::string& name, const SourcePos& pos) {
    if (e->type->kind != TypeKind::Struct && e->type->kind != TypeKind::Union)
        errorAt(pos, "member reference base type '" + typeName(e->type) +
                         "' is not a structure or union");
    if (!e->type->isComplete)
        errorAt(pos, "member access into incomplete type '" + typeName(e->type) + "'");
    int extra = 0;
    const Member* m = findMember(e->type, name, extra);
    if (!m) errorAt(pos, "no member named '" + name + "' in '" + typeName(e->type) + "'");
    // The structure's own Member is shared by all uses and must not change, so a copy receives the
    // summed offset: x at 4 in an unnamed struct at 8 gets 12. The node keeps a pointer into the
    // pool, so the pool must not move its elements as it grows.
    if (extra) {
        prog_.memberPool.push_back(*m);
        prog_.memberPool.back().offset += extra;
        m = &prog_.memberPool.back();
    }
    Type* t = m->type;
    // A field of a const structure is read-only even if declared without const; requireModifiable
    // depends on this.
    if (e->type->isConst && !t->isConst) t = t_.qualified(t, true);
    Node* n = make(NodeKind::Member, pos, t);
    n->lhs = e;
    n->member = m;
    return n;
}

Node* Sema::conditional(Node* c, Node* a, Node* b, const SourcePos& pos) {
    c = condition(c);
    a = rvalue(a);
    b = rvalue(b);
    Type* t;
    if (isArithmetic(a->type) && isArithmetic(b->type)) {
        t = usualArith(a->type, b->type);
    } else if (a->type->kind == TypeKind::Void || b->type->kind == TypeKind::Void) {
        t = t_.voidT;
    } else if (a->type->kind == TypeKind::Ptr && b->type->kind == TypeKind::Ptr) {
        t = a->type->base->kind == TypeKind::Void ? b->type : a->type;
    } else if (a->type->kind == TypeKind::Ptr && isInteger(b->type)) {
        t = a->type;
    } else if (b->type->kind == TypeKind::Ptr && isInteger(a->type)) {
        t = b->type;
    } else if ((a->type->kind == TypeKind::Struct || a->type->kind == TypeKind::Union) &&
               a->type->kind == b->type->kind && a->type->tag == b->type->tag) {
        t = a->type;
    } else {
        errorAt(pos, "incompatible operand types ('" + typeName(a->type) + "' and '" +
                         typeName(b->type) + "')");
    }
    // If either arm is void the result is void, and the other arm keeps its own type because its
    // value is not used.
    if (t->kind != TypeKind::Void) {
        a = cast(a, t, pos);
        b = cast(b, t, pos);
    }
    // The choice comes after both arms have been checked and converted, so `1 ? 2 : 3.0` is the
    // double 2.0 and a type error in the unused arm is still reported.
    if (c->kind == NodeKind::Num) {
        Node* chosen = c->value ? a : b;
        // The operand a constant picks is still the conditional's value, not the object: as
        // the comma's, it (or a member of it) reads but cannot be assigned or addressed.
        if (isLvalue(chosen)) return comma(c, chosen, pos);
        // Without a comma around it, a constant arm stays a plain constant, so `1 ? 2 : 3` can
        // still serve where one is required.
        return chosen;
    }
    Node* n = make(NodeKind::Cond, pos, t);
    n->cond = c;
    n->then = a;
    n->els = b;
    return n;
}

// Only the right operand decays, since it supplies the value and type; the left one is evaluated
// for its effects and its value dropped.
Node* Sema::comma(Node* a, Node* b, const SourcePos& pos) {
    b = rvalue(b);
    Node* n = make(NodeKind::Comma, pos, b->type);
    n->lhs = a;
    n->rhs = b;
    return n;
}

Node* Sema::call(Node* fn, std::vector<Node*> args, const SourcePos& pos, Obj* owner) {
    // A function name decays to a pointer and a function pointer stays as it is, so both kinds of
    // callee look the same from here on.
    fn = rvalue(fn);
    if (!isFuncPtr(fn->type))
        errorAt(pos, "called object type '" + typeName(fn->type) + "' is not a function");
    Type* ft = fn->type->base;
    // Without a prototype any number of arguments is accepted, and the loop below gives them the
    // default promotions. The same applies to the extra arguments of a variadic function.
    if (ft->hasPrototype) {
        if (args.size() < ft->params.size() || (args.size() > ft->params.size() && !ft->isVariadic))
            errorAt(pos, "wrong number of arguments in call (expected " +
                             std::to_string(ft->params.size()) + ", have " +
                             std::to_string(args.size()) + ")");
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (ft->hasPrototype && i < ft->params.size()) {
            args[i] = implicitConvert(args[i], ft->params[i], args[i]->pos, "argument passing");
        } else {
            Node* a = rvalue(args[i]);
            if (a->type->kind == TypeKind::Void) errorAt(a->pos, "argument has type void");
            // default argument promotions: small integers to int, float to double
            if (isInteger(a->type))
                a = cast(a, promote(a->type), a->pos);
            else if (a->type->kind == TypeKind::Float)
                a = cast(a, t_.doubleT, a->pos);
            args[i] = a;
        }
    }
    if (ft->base->kind != TypeKind::Void && !ft->base->isComplete)
        errorAt(pos, "calling a function with an incomplete return type");
    Node* n = make(NodeKind::Call, pos, ft->base);
    n->callee = fn;
    n->funcType = ft;
    n->args = std::move(args);
    if ((ft->base->kind == TypeKind::Struct || ft->base->kind == TypeKind::Union)) {
        if (!owner) errorAt(pos, "function call outside a function");
        // A structure result needs storage in the caller, so each such call adds an unnamed local
        // of its own to owner. Two calls in one expression, as in f(1).a + f(2).a, therefore do
        // not overwrite each other's result.
        Obj* buf = prog_.newObj();
        buf->name = "";
        buf->type = ft->base;
        buf->isLocal = true;
        buf->addressTaken = true;
        owner->locals.push_back(buf);
        n->retBuffer = buf;
    }
    return n;
}

} // namespace corvida::lcc

/*
 * Builds the compiler's type descriptors and answers questions about them. The arena owns each
 * Type through a unique_ptr, so the raw pointers it hands out stay valid while it lives. Basic
 * types are made once in the constructor, but pointers, arrays and functions are made anew on each
 * request, so equal types may have different addresses and need sameType rather than ==. Qualified
 * or realigned copies of a struct or union register with their origin, and completeVariants must
 * run on that origin once its members are laid out.
 */
#include "types.h"

#include <algorithm>

namespace corvida::lcc {

namespace {
Type basic(TypeKind k, int size, bool isUnsigned) {
    Type t;
    t.kind = k;
    t.size = size;
    t.align = size == 0 ? 1 : size;
    t.isUnsigned = isUnsigned;
    return t;
}
} // namespace

TypeArena::TypeArena() {
    voidT = make(basic(TypeKind::Void, 1, false));
    voidT->isComplete = false;
    boolT = make(basic(TypeKind::Bool, 1, true));
    // Plain char is signed here. charT and scharT are separate objects, yet sameType finds them
    // equal because it compares only kind, signedness and precision.
    charT = make(basic(TypeKind::Char, 1, false));
    scharT = make(basic(TypeKind::Char, 1, false));
    ucharT = make(basic(TypeKind::Char, 1, true));
    shortT = make(basic(TypeKind::Short, 2, false));
    ushortT = make(basic(TypeKind::Short, 2, true));
    intT = make(basic(TypeKind::Int, 4, false));
    uintT = make(basic(TypeKind::Int, 4, true));
    longT = make(basic(TypeKind::Long, 4, false));
    ulongT = make(basic(TypeKind::Long, 4, true));
    floatT = make(basic(TypeKind::Float, 4, false));
    doubleT = make(basic(TypeKind::Double, 8, false));
    llongT = make(basic(TypeKind::LongLong, 8, false));
    ullongT = make(basic(TypeKind::LongLong, 8, true));
}

Type* TypeArena::make(const Type& t) {
    all_.push_back(std::make_unique<Type>(t));
    return all_.back().get();
}

// Stored as an 8-byte LongLong, so is64 holds for it even at small widths; precision alone marks
// the real width. The reference t is the cache slot itself, so assigning to it makes later
// requests for that width and signedness return the same pointer.
Type* TypeArena::bitPrecise(int bits, bool isUnsigned) {
    Type*& t = bitPrecise_[isUnsigned][bits & 63];
    if (!t) {
        t = make(basic(TypeKind::LongLong, 8, isUnsigned));
        t->precision = bits;
    }
    return t;
}

Type* TypeArena::pointerTo(Type* base) {
    Type t = basic(TypeKind::Ptr, 4, true);
    t.base = base;
    t.depth = base->depth + 1;
    return make(t);
}

// A negative len means the length is unknown: the type is incomplete with size 0. The base's size
// is read once, here, so it must already be final: for int[3][4] the inner array is 16 bytes and
// the outer 48.
Type* TypeArena::arrayOf(Type* base, int len) {
    Type t;
    t.kind = TypeKind::Array;
    t.base = base;
    t.arrayLen = len;
    t.align = base->align;
    t.isComplete = len >= 0;
    t.size = len >= 0 ? base->size * len : 0;
    t.depth = base->depth + 1;
    return make(t);
}

// base holds the return type. Parameters, prototype flag and variadic flag keep their defaults
// until the caller fills them in.
Type* TypeArena::func(Type* ret) {
    Type t;
    t.kind = TypeKind::Func;
    t.base = ret;
    t.size = 1;
    t.align = 1;
    t.depth = ret->depth + 1;
    return make(t);
}

Type* TypeArena::enumType() {
    return make(basic(TypeKind::Enum, 4, false));
}

// The copied variants list is cleared because only an origin keeps one. A variant of a variant is
// attached to the root origin, so completeVariants needs a single pass and no recursion.
Type* TypeArena::variantOf(Type* t, Type copy) {
    copy.variants.clear();
    if (t->kind != TypeKind::Struct && t->kind != TypeKind::Union) return make(copy);
    // A struct's copy is completed with it: its origin keeps a list of its variants.
    Type* origin = t->origin ? t->origin : t;
    copy.origin = origin;
    Type* made = make(copy);
    origin->variants.push_back(made);
    return made;
}

Type* TypeArena::qualified(Type* t, bool isConst) {
    if (t->isConst == isConst) return t;
    Type copy = *t;
    copy.isConst = isConst;
    return variantOf(t, copy);
}

Type* TypeArena::aligned(Type* t, int align) {
    if (t->align == align) return t;
    Type copy = *t;
    copy.align = align;
    // Remembered separately because completeVariants recomputes align from the finished struct.
    copy.requestedAlign = align;
    return variantOf(t, copy);
}

void TypeArena::completeVariants(Type* st) {
    for (Type* v : st->variants) {
        v->members = st->members;
        v->size = st->size;
        // A request can only raise the alignment: with a struct aligned to 4, a request of 16
        // gives 16 and a request of 2 gives 4.
        v->align = std::max(st->align, v->requestedAlign);
        v->isComplete = st->isComplete;
    }
}

bool isInteger(const Type* t) {
    switch (t->kind) {
    case TypeKind::Bool:
    case TypeKind::Char:
    case TypeKind::Short:
    case TypeKind::Int:
    case TypeKind::Long:
    case TypeKind::LongLong:
    case TypeKind::Enum: return true;
    default: return false;
    }
}

bool isFloating(const Type* t) {
    return t->kind == TypeKind::Float || t->kind == TypeKind::Double;
}
bool isArithmetic(const Type* t) {
    return isInteger(t) || isFloating(t);
}
bool isScalar(const Type* t) {
    return isArithmetic(t) || t->kind == TypeKind::Ptr;
}
bool isPointerLike(const Type* t) {
    return t->kind == TypeKind::Ptr || t->kind == TypeKind::Array;
}
bool isAggregate(const Type* t) {
    return t->kind == TypeKind::Struct || t->kind == TypeKind::Union || t->kind == TypeKind::Array;
}
bool isFuncPtr(const Type* t) {
    return t->kind == TypeKind::Ptr && t->base->kind == TypeKind::Func;
}

bool is64(const Type* t) {
    return t->kind == TypeKind::LongLong;
}
// Integers narrower than 32 bits also report 32, the width they have after promotion.
int valueBits(const Type* t) {
    if (!is64(t)) return 32;
    return t->precision ? t->precision : 64;
}
int64_t wrapToPrecision(int64_t v, const Type* to) {
    // Zero precision means full width; going on would shift by 64, which is undefined.
    if (!to->precision) return v;
    const int drop = 64 - to->precision;
    const uint64_t up = static_cast<uint64_t>(v) << drop;
    // The shift back fills with zeros or with copies of the sign bit. At precision 5, 19 stays 19
    // when unsigned but becomes -13 when signed.
    return to->isUnsigned ? static_cast<int64_t>(up >> drop) : static_cast<int64_t>(up) >> drop;
}
int argWordAlign(const Type* t) {
    return t->size == 8 && !isAggregate(t) ? 2 : 1;
}

// Constness is ignored at every level. The relation is not transitive: int[] matches both int[3]
// and int[4], which do not match each other.
bool sameType(const Type* a, const Type* b) {
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
    case TypeKind::Ptr: return sameType(a->base, b->base);
    case TypeKind::Array:
        return sameType(a->base, b->base) &&
               (a->arrayLen < 0 || b->arrayLen < 0 || a->arrayLen == b->arrayLen);
    case TypeKind::Struct:
    case TypeKind::Union: // distinct definitions are distinct types; qualifiers do not count
        return (a->origin ? a->origin : a) == (b->origin ? b->origin : b);
    case TypeKind::Func:
        if (!sameType(a->base, b->base)) return false;
        // Without a prototype on both sides, only the return types decide.
        if (!a->hasPrototype || !b->hasPrototype) return true;
        if (a->params.size() != b->params.size() || a->isVariadic != b->isVariadic) return false;
        for (size_t i = 0; i < a->params.size(); ++i)
            if (!sameType(a->params[i], b->params[i])) return false;
        return true;
    case TypeKind::Enum: return true;
    default: return a->isUnsigned == b->isUnsigned && a->precision == b->precision;
    }
}

// Derived types append a suffix to the base's name instead of using C declarator order, so a
// pointer to an int array prints as "int [] *".
std::string typeName(const Type* t) {
    std::string u = t->isUnsigned ? "unsigned " : "";
    switch (t->kind) {
    case TypeKind::Void: return "void";
    case TypeKind::Bool: return "_Bool";
    case TypeKind::Char: return u + "char";
    case TypeKind::Short: return u + "short";
    case TypeKind::Int: return t->isUnsigned ? "unsigned int" : "int";
    case TypeKind::Long: return u + "long";
    case TypeKind::LongLong:
        return u + "long long" + (t->precision ? ":" + std::to_string(t->precision) : "");
    case TypeKind::Enum: return "enum " + t->tag;
    case TypeKind::Float: return "float";
    case TypeKind::Double: return "double";
    case TypeKind::Ptr: return typeName(t->base) + " *";
    case TypeKind::Func: return typeName(t->base) + " (...)";
    case TypeKind::Array: return typeName(t->base) + " []";
    case TypeKind::Struct: return "struct " + t->tag;
    case TypeKind::Union: return "union " + t->tag;
    }
    return "?";
}

} // namespace corvida::lcc

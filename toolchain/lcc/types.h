// C types of the target: char 8, short 16, int/long/pointers 32, long long 64 bits, float 32 and
// double 64 bits IEEE; structs naturally aligned.
#pragma once

#include "lexer.h"

#include <memory>
#include <string>
#include <vector>

namespace corvida::lcc {

enum class TypeKind {
    Void,
    Bool,
    Char,
    Short,
    Int,
    Long,
    LongLong,
    Enum,
    Float,
    Double,
    Ptr,
    Func,
    Array,
    Struct,
    Union
};

struct Type;
struct Obj;
struct Node;

struct Member {
    std::string name; // empty for an anonymous struct/union member
    Type* type = nullptr;
    int offset = 0;
    bool isBitField = false;
    bool isFlexible = false; // the flexible array member that ends a struct
    int bitOffset = 0;       // within the storage unit at `offset`, whose size is type->size
    int bitWidth = 0;
    SourcePos pos;
};

struct Type {
    TypeKind kind = TypeKind::Int;
    int size = 4;
    int align = 4;
    bool isUnsigned = false;
    bool isConst = false;
    Type* base = nullptr;        // pointee, element type, or return type
    int arrayLen = -1;           // -1: incomplete array
    bool isComplete = true;      // struct/union defined, array length known
    std::vector<Member> members; // struct/union
    std::vector<Type*> params;   // function
    bool isVariadic = false;
    bool hasPrototype = true;
    std::string tag;
    // Bits of value of the type of a 'long long' bit-field wider than 32 bits: arithmetic on it
    // wraps at that width, as with gcc. 0 for every other type.
    int precision = 0;
    // Alignment asked for by an 'aligned' attribute or _Alignas on a copy of a struct that may
    // still be completed; 0 when none.
    int requestedAlign = 0;
    // A variable length array (or an array of them): its size in bytes is known at run time only,
    // in the hidden local `vlaSize`; `size` is 0. '[*]' in a prototype has no `vlaSize`.
    bool isVla = false;
    Obj* vlaSize = nullptr;
    Node* vlaLength = nullptr; // of a parameter's array, sized when its function is defined
    int depth = 0;             // levels of derivation (pointer, array, function) above a basic type
    // A qualified struct or union is a copy of its unqualified type (`origin`), which lists its
    // copies so that completing the struct completes them too.
    Type* origin = nullptr;
    std::vector<Type*> variants;
};

// Owns every Type made during one compilation.
class TypeArena {
  public:
    TypeArena();
    Type* voidT;
    Type* boolT;
    Type* charT;
    Type* scharT;
    Type* ucharT;
    Type* shortT;
    Type* ushortT;
    Type* intT;
    Type* uintT;
    Type* longT;
    Type* ulongT;
    Type* floatT;
    Type* doubleT;
    Type* llongT;
    Type* ullongT;

    Type* make(const Type& t);
    Type* pointerTo(Type* base);
    Type* arrayOf(Type* base, int len);
    Type* func(Type* ret);
    Type* enumType();
    Type* qualified(Type* t, bool isConst);
    // A copy of `t` aligned to `align` bytes (same size; an array keeps its element's alignment).
    Type* aligned(Type* t, int align);
    // The value type of a 'long long' bit-field of 33 to 63 bits.
    Type* bitPrecise(int bits, bool isUnsigned);
    // Gives every qualified copy of a struct or union the members and layout it now has.
    static void completeVariants(Type* st);

  private:
    // `copy` (made from `t`) as a new type; a struct or union copy is listed with its origin.
    Type* variantOf(Type* t, Type copy);

    std::vector<std::unique_ptr<Type>> all_;
    Type* bitPrecise_[2][64] = {};
};

bool isInteger(const Type* t);
bool isFloating(const Type* t);    // float or double
bool isArithmetic(const Type* t);  // integer or floating
bool isScalar(const Type* t);      // arithmetic or pointer
bool isPointerLike(const Type* t); // pointer or array (decays)
bool isAggregate(const Type* t);   // struct, union, array
bool isFuncPtr(const Type* t);
bool is64(const Type* t);     // long long or unsigned long long, kept as a (low, high) word pair
int valueBits(const Type* t); // bits of an integer type's values after promotion: 32 or 64 or less
// A 64-bit value brought to a type of fewer bits: its high bits dropped, then extended.
int64_t wrapToPrecision(int64_t v, const Type* to);
// Argument words an argument is aligned to: 8-byte scalars (long long, double) start at an even
// word.
int argWordAlign(const Type* t);
bool sameType(const Type* a, const Type* b);
std::string typeName(const Type* t);

} // namespace corvida::lcc

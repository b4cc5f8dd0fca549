// The syntax tree that the parser builds and the code generator walks.
#pragma once

#include "types.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvida::lcc {

struct Node;

// The children of a node that has a list of them (a call's arguments, a block's statements, a
// switch's cases): a vector in one pointer, as most nodes have none. It has the vector's ways of
// use that the compiler needs.
class NodeList {
  public:
    using value_type = Node*;
    using iterator = Node**;
    using const_iterator = Node* const*;

    NodeList() = default;
    NodeList(std::initializer_list<Node*> nodes) { insert(end(), nodes.begin(), nodes.end()); }
    NodeList(const std::vector<Node*>& nodes) { insert(end(), nodes.begin(), nodes.end()); }
    NodeList(const NodeList& other) { insert(end(), other.begin(), other.end()); }
    NodeList(NodeList&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    NodeList& operator=(NodeList other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }
    ~NodeList() { ::operator delete(rep_); }

    size_t size() const { return rep_ ? rep_->size : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return rep_ ? items() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return rep_ ? items() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    Node*& operator[](size_t i) { return items()[i]; }
    Node* operator[](size_t i) const { return items()[i]; }
    Node*& front() { return items()[0]; }
    Node*& back() { return items()[rep_->size - 1]; }
    Node* back() const { return items()[rep_->size - 1]; }
    void push_back(Node* n) { insert(end(), &n, &n + 1); }
    iterator insert(const_iterator at, Node* n) { return insert(at, &n, &n + 1); }
    // [first, last) must not lie in this list
    template <class It> iterator insert(const_iterator at, It first, It last) {
        const size_t index = static_cast<size_t>(at - begin());
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (count == 0) return begin() + index;
        reserve(size() + count);
        Node** place = items() + index;
        Node** oldEnd = items() + rep_->size;
        for (Node** k = oldEnd; k != place; --k) // shift the tail up by count
            *(k - 1 + count) = *(k - 1);
        for (Node** k = place; first != last; ++first)
            *k++ = *first;
        rep_->size += static_cast<uint32_t>(count);
        return place;
    }
    void clear() {
        if (rep_) rep_->size = 0;
    }

  private:
    // A header, then `capacity` pointers.
    struct Rep {
        uint32_t size;
        uint32_t capacity;
    };
    static_assert(sizeof(Rep) % alignof(Node*) == 0);
    Rep* rep_ = nullptr;

    Node** items() const { return reinterpret_cast<Node**>(rep_ + 1); }
    void reserve(size_t wanted) {
        if (rep_ && wanted <= rep_->capacity) return;
        size_t capacity = rep_ ? rep_->capacity : 2;
        while (capacity < wanted)
            capacity *= 2;
        Rep* grown = static_cast<Rep*>(::operator new(sizeof(Rep) + sizeof(Node*) * capacity));
        grown->size = rep_ ? rep_->size : 0;
        grown->capacity = static_cast<uint32_t>(capacity);
        Node** to = reinterpret_cast<Node**>(grown + 1);
        for (size_t i = 0; i < grown->size; ++i)
            to[i] = items()[i];
        ::operator delete(rep_);
        rep_ = grown;
    }
};

// Bytes of a static object's initial value, with the addresses it holds.
struct Relocation {
    int offset = 0;
    struct Obj* target = nullptr; // object or function whose address is stored
    int32_t addend = 0;
};

struct Obj {
    std::string name;  // C name
    std::string label; // assembly label (globals, static locals, functions, strings)
    Type* type = nullptr;
    SourcePos pos;
    bool isLocal = false;
    bool isFunction = false;
    bool isStatic = false;
    bool isDefined = false;   // function body or global definition seen
    bool isTentative = false; // global declared without initialiser
    bool addressTaken = false;
    bool isParam = false;
    bool isVolatile = false;
    int paramWord = 0; // first argument word of a parameter

    // Locals: where the code generator put it.
    int reg = -1;   // register holding a register variable (the low word of a long long)
    int regHi = -1; // the high word of a long long register variable
    int offset = 0; // stack offset
    int useWeight = 0;

    // Statics: initial value.
    std::vector<uint8_t> init;
    // Storage beyond the type's size taken by the initial elements of a flexible array member.
    int flexibleBytes = 0;
    std::vector<Relocation> relocs;
    bool hasInit = false;

    // Functions.
    std::vector<Obj*> params;
    std::vector<Obj*> locals;
    Node* body = nullptr;
    bool isVariadic = false;
    bool hasVla = false; // allocates variable length arrays: its frame is reached through $30
    std::set<Obj*> refs; // statics and functions this one refers to
    bool reachable = false;
    // Declared with the 'noinline' attribute: calls to it stay calls.
    bool noInline = false;
    // Its place among the definitions of the file, when optimising (-1 before it is defined).
    int definitionOrder = -1;
};

enum class NodeKind : uint8_t {
    // expressions
    Num,
    FNum, // floating constant of type float or double
    Var,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    BitAnd,
    BitOr,
    BitXor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    LogAnd,
    LogOr,
    Not,
    BitNot,
    Neg,
    Assign,
    OpAssign,
    PreInc,
    PostInc,
    Cond,
    Comma,
    Member,
    Addr,
    Deref,
    Cast,
    Call,
    PtrAdd,
    PtrSub,
    PtrDiff,
    VaStart,
    VaArg,
    MemZero,
    StmtExpr,
    Halt, // ends the run with lhs as the program's result
    // Storage for a variable length array of lhs bytes (unsigned), aligned to `scale`, below the
    // one that rhs points to (or below the fixed frame when rhs is null); the stack pointer then
    // goes below it. Its value is the storage's address.
    StackAlloc,
    // The stack pointer back to just below the storage rhs points to (the fixed frame when null).
    StackRestore,
    // statements
    Return,
    If,
    For,
    DoWhile,
    Switch,
    Case,
    Block,
    Goto,
    Label,
    Break,
    Continue,
    ExprStmt,
    Null
};

struct Node {
    // Fields are ordered so that the node has no padding; a parse holds many of them.
    NodeKind kind = NodeKind::Null;
    NodeKind op = NodeKind::Null; // OpAssign: the arithmetic operator
    // PtrAdd/PtrSub/PtrDiff/PreInc/PostInc: element size
    int scale = 1;
    Type* type = nullptr; // expressions
    SourcePos pos;

    Node* lhs = nullptr;
    Node* rhs = nullptr;

    // Num: the value of a 64-bit type in full, of a narrower one as a sign-extended 32-bit word
    int64_t value = 0;
    // FNum (a float constant holds a value that float represents exactly)
    double fvalue = 0;
    // Var; a long long operation done by a runtime function: that function
    Obj* var = nullptr;
    // Member
    const Member* member = nullptr;

    // Call
    Node* callee = nullptr;
    Type* funcType = nullptr;
    NodeList args;
    Obj* retBuffer = nullptr; // struct results land here

    // If / For / DoWhile / Cond / Switch
    Node* cond = nullptr;
    Node* then = nullptr;
    Node* els = nullptr;
    Node* init = nullptr;
    Node* inc = nullptr;

    // Block / StmtExpr
    NodeList body;

    // Labels: break/continue targets
    int breakLabel = -1;
    int continueLabel = -1;
    int label = -1; // Case / Label / Goto target

    // Switch
    int64_t caseLow = 0;
    int64_t caseHigh = 0;
    NodeList cases;
    Node* defaultCase = nullptr;
};

} // namespace corvida::lcc

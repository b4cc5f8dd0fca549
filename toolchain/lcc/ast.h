// The syntax tree that the parser builds and the code generator walks.
#pragma once

#include "types.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvida::lcc {

struct Node;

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
    std::vector<Node*> args;
    Obj* retBuffer = nullptr; // struct results land here

    // If / For / DoWhile / Cond / Switch
    Node* cond = nullptr;
    Node* then = nullptr;
    Node* els = nullptr;
    Node* init = nullptr;
    Node* inc = nullptr;

    // Block / StmtExpr
    std::vector<Node*> body;

    // Labels: break/continue targets
    int breakLabel = -1;
    int continueLabel = -1;
    int label = -1; // Case / Label / Goto target

    // Switch
    int64_t caseLow = 0;
    int64_t caseHigh = 0;
    std::vector<Node*> cases;
    Node* defaultCase = nullptr;
};

} // namespace corvida::lcc

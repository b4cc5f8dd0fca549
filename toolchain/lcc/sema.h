// Semantic checks: builds typed expression nodes with C's conversions and reports type errors.
#pragma once

#include "program.h"

#include <functional>
#include <optional>

namespace corvida::lcc {

struct ConstValue {
    int64_t value = 0;     // as Node::value
    Obj* symbol = nullptr; // address constant: &symbol + value
};

class Sema {
  public:
    explicit Sema(Program& prog) : prog_(prog), t_(prog.types) {}

    Node* num(int32_t v, const SourcePos& pos, Type* type = nullptr);
    Node* fnum(double v, const SourcePos& pos, Type* type); // type is float or double
    Node* num64(int64_t v, const SourcePos& pos, Type* type);
    Node* var(Obj* obj, const SourcePos& pos);
    Node* rvalue(Node* e); // arrays and functions decay to pointers
    Node* binary(NodeKind k, Node* l, Node* r, const SourcePos& pos);
    Node* add(Node* l, Node* r, const SourcePos& pos);
    Node* sub(Node* l, Node* r, const SourcePos& pos);
    Node* compare(NodeKind k, Node* l, Node* r, const SourcePos& pos); // Eq Ne Lt Le
    Node* logical(NodeKind k, Node* l, Node* r, const SourcePos& pos);
    Node* unary(NodeKind k, Node* e, const SourcePos& pos); // Neg BitNot Not
    Node* cast(Node* e, Type* to, const SourcePos& pos);
    Node* implicitConvert(Node* e, Type* to, const SourcePos& pos, const char* context);
    Node* assign(Node* l, Node* r, const SourcePos& pos);
    Node* opAssign(NodeKind op, Node* l, Node* r, const SourcePos& pos);
    Node* incDec(Node* e, bool pre, bool inc, const SourcePos& pos);
    Node* deref(Node* e, const SourcePos& pos);
    Node* addressOf(Node* e, const SourcePos& pos);
    Node* member(Node* e, const std::string& name, const SourcePos& pos);
    Node* conditional(Node* c, Node* a, Node* b, const SourcePos& pos);
    Node* comma(Node* a, Node* b, const SourcePos& pos);
    Node* call(Node* fn, std::vector<Node*> args, const SourcePos& pos, Obj* owner);
    Node* condition(Node* e); // scalar test of if/while/for/?:/&&/||

    bool isLvalue(const Node* e) const;
    std::optional<ConstValue> evalConst(const Node* e, int depth = 0) const;
    int32_t constInt(Node* e, const SourcePos& pos);
    // The value of a constant arithmetic expression as a double (static initialisers).
    std::optional<double> evalFloat(const Node* e, int depth = 0) const;

    Type* promote(Type* t) const;
    // The type an operand's value has before promotion: int for a narrow unsigned bit-field.
    Type* valueType(const Node* e) const;
    Type* bitFieldValueType(const Node* e) const;
    Type* usualArith(Type* a, Type* b) const;
    Node* wrapped(Node* n);
    Node* scaledByRow(Node* index, const Type* ptr, const SourcePos& pos);

    // The runtime function (defined by corvida.h) for a long long operation that is not done
    // inline; set by the parser, which knows the file-scope names and records the reference.
    std::function<Obj*(const char* name, const SourcePos& pos)> runtimeHelper;
    // A new unnamed local of the function being parsed; set by the parser.
    std::function<Obj*(Type* type, const SourcePos& pos)> hiddenLocal;

  private:
    Program& prog_;
    TypeArena& t_;

    Node* make(NodeKind k, const SourcePos& pos, Type* type);
    void requireScalar(Node* e, const char* what);
    void requireInteger(Node* e, const char* what);
    void requireModifiable(Node* e, const SourcePos& pos);
    Node* fold(Node* n);
    Node* folded(Node* n);
    Node* foldFloat(Node* n);
    Node* convertConstant(Node* e, Type* to, const SourcePos& pos);
    Node* fold64(Node* n);
    void attachHelper(Node* n, NodeKind op, bool isUnsigned);
    Node* opAssignThroughPlace(NodeKind op, Node* l, Node* r, const SourcePos& pos);
};

// Finds a member, looking into anonymous struct/union members; extraOffset receives the offset of
// the anonymous member that holds it.
const Member* findMember(const Type* t, const std::string& name, int& extraOffset, int depth = 0);

} // namespace corvida::lcc

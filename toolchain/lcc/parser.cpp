#include "parser.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 150; // nesting of expressions, statements and declarators
constexpr int kMaxObjectSize = 1 << 24;
// What 'aligned' without a value asks for: the largest alignment of a type here (double).
constexpr int kBiggestAlignment = 8;
constexpr int kMaxAlignment = 4096;
// The stack pointer is a multiple of this at every point: frames are multiples of it.
constexpr int kStackAlignment = 8;
constexpr int kMaxTypeDepth = 100; // pointer, array and function levels in one type

bool isConstant(const Node* n) {
    return n->kind == NodeKind::Num || n->kind == NodeKind::FNum;
}

struct ScopeEntry {
    Obj* var = nullptr;
    bool throughPointer = false; // `var` points to the object (see placeOverAligned)
    Type* typedefType = nullptr;
    bool isEnumConst = false;
    int32_t enumValue = 0;
};

// A variable length array in scope, and the one declared before it in an enclosing or the same
// scope: its storage lies just below that one's.
struct VlaLevel {
    Obj* pointer = nullptr; // points to the storage
    VlaLevel* below = nullptr;
};

struct Scope {
    std::map<std::string, ScopeEntry> names;
    std::map<std::string, Type*> tags;
    VlaLevel* vlaOnEntry = nullptr;
};

struct DeclSpec {
    Type* type = nullptr;
    int align = 0; // from _Alignas or an 'aligned' attribute among the specifiers
    bool hasAlignas = false;
    SourcePos alignasPos;
    bool isTypedef = false;
    bool isStatic = false;
    bool isExtern = false;
    bool isVolatile = false;
};

// An initialiser as written, before it is lowered to assignments or to static bytes.
struct Init {
    Type* type = nullptr;
    Node* expr = nullptr;
    std::map<int, std::unique_ptr<Init>> kids; // element index or member index
    // A char array initialised by a string literal keeps the bytes as they are (the NUL included
    // when it fits) rather than one child and one node per byte; expandString makes the children
    // when something needs them one by one.
    std::string bytes;
    bool fromString = false;
    SourcePos pos;
    // Likewise the leading elements of an array of integers written as constants keep just
    // their values (a large table costs a few words per element); expandPacked makes the
    // children and their nodes again when something needs them one by one.
    struct PackedScalar {
        int64_t value;
        Type* type;        // of the constant's node
        SourcePos exprPos; // of the constant's node
        SourcePos pos;     // of the element
    };
    std::vector<PackedScalar> packed; // elements 0, 1, ...; the children come after them
};

class Parser {
  public:
    Parser(Lexer& lexer, Program& prog) : lexer_(lexer), prog_(prog), s_(prog) {
        s_.runtimeHelper = [this](const char* name, const SourcePos& pos) {
            return runtimeFunction(name, pos);
        };
    }
    void run();
    SourcePos endPos() const { return tok().pos; }

  private:
    // Tokens come from the lexer as the parser reaches them. Those behind the current one are
    // dropped, all but the last kKeptBehind (references to a token just passed stay valid),
    // unless a mark holds them for parsing again from there.
    static constexpr size_t kKeptBehind = 64;
    Lexer& lexer_;
    mutable std::deque<Token> toks_;
    mutable size_t first_ = 0; // index in the whole stream of toks_.front()
    size_t p_ = 0;             // index in the whole stream of the current token
    int marks_ = 0;
    Program& prog_;
    Sema s_;
    std::vector<Scope> scopes_{Scope{}};
    Obj* fn_ = nullptr;       // function being parsed
    Obj* refOwner_ = nullptr; // object whose references are being collected
    int depth_ = 0;
    int breakLabel_ = -1;
    int continueLabel_ = -1;
    Node* switch_ = nullptr;
    std::map<const Node*, std::map<int64_t, int64_t>> caseRanges_; // each switch's, low to high
    std::map<std::string, int> fnLabels_;
    std::map<std::string, SourcePos> gotoUses_;
    std::map<std::string, bool> labelDefined_;
    std::map<std::string, Obj*> globalsByName_;
    int staticCount_ = 0;

    struct DepthGuard {
        Parser& p;
        DepthGuard(Parser& parser, const SourcePos& pos) : p(parser) {
            if (++p.depth_ > kMaxDepth) errorAt(pos, "nesting is too deep");
        }
        ~DepthGuard() { --p.depth_; }
    };

    // tokens: index i of the stream, or its End token past the end
    const Token& at(size_t i) const {
        while (first_ + toks_.size() <= i && (toks_.empty() || toks_.back().kind != TokKind::End))
            toks_.push_back(lexer_.next());
        return toks_[std::min(i - first_, toks_.size() - 1)];
    }
    // The current token, asked for many times in a row: the last answer is kept (the deque never
    // moves a token it holds, and drops none at or after the current one).
    const Token& tok() const {
        if (tokIndex_ != p_) {
            tokIndex_ = p_;
            tok_ = &at(p_);
        }
        return *tok_;
    }
    mutable size_t tokIndex_ = SIZE_MAX;
    mutable const Token* tok_ = nullptr;
    const Token& peek(int n = 1) const { return at(p_ + static_cast<size_t>(n)); }
    // the first bytes decide most comparisons without measuring `s`
    static bool spelled(const Token& t, const char* s) {
        return (t.kind == TokKind::Punct || t.kind == TokKind::Keyword) && t.text[0] == s[0] &&
               t.text == s;
    }
    bool is(const char* s) const { return spelled(tok(), s); }
    bool isAt(size_t i, const char* s) const { return spelled(at(i), s); }
    // Keeps the tokens from the current one on while it lives, so that p_ may go back to them.
    struct TokenMark {
        Parser& p;
        explicit TokenMark(Parser& parser) : p(parser) { ++p.marks_; }
        ~TokenMark() { --p.marks_; }
    };
    bool accept(const char* s) {
        if (!is(s)) return false;
        advance();
        return true;
    }
    void advance() {
        if (tok().kind == TokKind::End) return;
        ++p_;
        while (marks_ == 0 && p_ - first_ > kKeptBehind) {
            toks_.pop_front();
            ++first_;
        }
    }
    void expect(const char* s) {
        if (!accept(s))
            errorAt(tok().pos, std::string("expected '") + s + "' before " + describe(tok()));
    }
    static std::string describe(const Token& t) {
        if (t.kind == TokKind::End) return "end of input";
        if (t.kind == TokKind::Str) return "string literal";
        return "'" + t.text + "'";
    }
    std::string expectIdent() {
        if (tok().kind != TokKind::Ident)
            errorAt(tok().pos, "expected identifier before " + describe(tok()));
        std::string s = tok().text;
        advance();
        return s;
    }

    // scopes
    void enterScope() {
        scopes_.emplace_back();
        scopes_.back().vlaOnEntry = vla_;
    }
    void leaveScope() {
        vla_ = scopes_.back().vlaOnEntry;
        scopes_.pop_back();
    }
    // Tags declared in a parameter list stay visible after it, as they always have here.
    void leaveParameterScope() {
        auto tags = std::move(scopes_.back().tags);
        leaveScope();
        for (auto& [tag, type] : tags)
            scopes_.back().tags.emplace(tag, type);
    }
    // ---- variable length arrays ----
    // The last one declared in scope; the targets of break and continue see their own.
    VlaLevel* vla_ = nullptr;
    VlaLevel* breakVla_ = nullptr;
    VlaLevel* continueVla_ = nullptr;
    std::vector<std::unique_ptr<VlaLevel>> vlaLevels_;
    // Sizes of variable length array types to compute where the type is written, in order.
    std::vector<Node*> pendingVlaSizes_;
    int paramListDepth_ = 0;
    struct GotoSite {
        Node* node;
        VlaLevel* vla;
        std::string label;
    };
    std::vector<GotoSite> gotoSites_;
    std::map<std::string, VlaLevel*> labelVla_;
    Type* vlaType(Type* elem, Node* length, const SourcePos& pos);
    std::vector<Node*> takeVlaSizes();
    Node* withVlaSizes(const std::vector<Node*>& sizes, Node* e);
    Node* castTo(Type* t, Node* e, const SourcePos& pos);
    VlaLevel* switchVla_ = nullptr;
    Node* stackRestore(VlaLevel* to, const SourcePos& pos);
    Node* declareVla(const std::string& name, Type* t, const SourcePos& pos);
    Obj* adoptParameter(Obj* o, Type* t, const SourcePos& pos);
    std::vector<Node*> parameterVlaSizes(Obj* f);
    static bool isBelow(VlaLevel* outer, VlaLevel* inner);
    void checkGotos();
    ScopeEntry* lookup(const std::string& name) {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->names.find(name);
            if (f != it->names.end()) return &f->second;
        }
        return nullptr;
    }
    Type* lookupTag(const std::string& name) {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->tags.find(name);
            if (f != it->tags.end()) return f->second;
        }
        return nullptr;
    }
    bool isTypedefName(const Token& t) {
        if (t.kind != TokKind::Ident) return false;
        ScopeEntry* e = lookup(t.text);
        return e && e->typedefType;
    }
    bool isTypeStart(const Token& t);

    // declarations
    int attributes();
    void skipAttributes() { (void)attributes(); }
    int checkedAlignment(int n, const SourcePos& pos);
    Type* alignedAtLeast(Type* t, int align);
    Type* declaredType(Type* t, const DeclSpec& ds, const std::string& name);
    Node* placeOverAligned(Obj* v, const std::string& name, std::vector<Node*>& out);
    // The alignment the attributes of the last declarator asked for (see declarator()).
    int declaratorAlign_ = 0;
    DeclSpec declSpec(bool allowStorage);
    Type* structDecl(bool isUnion);
    Type* enumDecl();
    void narrowLongLongBitField(Member& m);
    std::string optionalTag();
    Type* visibleTagOfKind(const std::string& tag, TypeKind kind, SourcePos pos);
    Type* declarator(Type* base, std::string& name, SourcePos& namePos);
    Type* abstractDeclarator(Type* base);
    Type* typeSuffix(Type* base);
    Type* paramList(Type* ret);
    Type* parseTypeName();
    void globalDeclaration();
    void functionDefinition(Obj* fnObj, Type* ft, std::vector<std::string> paramNames,
                            std::vector<SourcePos> paramPos);
    Node* localDeclaration();
    Obj* declareGlobal(const std::string& name, Type* t, const DeclSpec& ds, const SourcePos& pos);
    Obj* newLocal(const std::string& name, Type* t, const SourcePos& pos);
    std::vector<std::string> pendingParamNames_;
    std::vector<SourcePos> pendingParamPos_;
    // The parameters as the prototype declared them, so that the sizes of variable length array
    // parameters refer to the function's own parameters.
    std::vector<Obj*> pendingParamObjs_;
    bool pendingIdentifierList_ = false; // the last parameter list was a K&R identifier list
    Type* oldStyleParameters(Type* ft);

    // initialisers
    std::unique_ptr<Init> makeInit(Type* t);
    void initializer(Init* in);
    void initList(Init* in);
    void fillFlat(Init* in, bool& full);
    bool initElement(Init* in, int index);
    Init* child(Init* in, int index);
    void expandString(Init* in);
    void expandPacked(Init* in);
    int memberCount(Type* t) const { return static_cast<int>(t->members.size()); }
    Type* completeArrayFromInit(Type* t, Init* in);
    enum class FlexibleContext { Static, Automatic, CompoundLiteral, Nested };
    int checkFlexibleInit(Init* in, FlexibleContext context);
    void lowerLocalInit(Init* in, Node* lvalue, std::vector<Node*>& out);
    void initializeLocal(Obj* v, Init* in, Node* lvalue, SourcePos pos, std::vector<Node*>& out);
    void writeStaticInit(Init* in, Obj* obj, int offset);
    void parseGlobalInit(Obj* obj);
    Node* stringInitExpr(Init* in);

    // statements
    Node* statement();
    Node* parenthesizedCondition();
    void loopBody(Node* loop);
    Node* jumpStatement(NodeKind kind, int label, SourcePos pos, const char* misplaced);
    bool moreInBraceList(bool& first);
    Node* compoundStatement();
    int labelFor(const std::string& name);

    // expressions
    Node* expr();
    Node* assignment();
    Node* conditionalExpr();
    Node* binaryExpr(int prec);
    Node* castExpr();
    Node* unaryExpr();
    Node* postfixExpr(Node* e);
    Node* primary();
    Node* stringLiteral();
    Node* compoundLiteral(Type* t, const SourcePos& pos);
    Obj* addString(const std::string& bytes, const SourcePos& pos);
    int32_t constExpr();
    // A function of the runtime library that compiled code calls: the one corvida.h declared,
    // or else a declaration of the library's function made here.
    Obj* runtimeFunction(const std::string& name, const SourcePos& pos);
    // The prototype of a variadic formatting function of the library, or null for any other name.
    Type* builtinPrototype(const std::string& name) {
        TypeArena& T = prog_.types;
        Type* text = T.pointerTo(T.qualified(T.charT, true));
        Type* buffer = T.pointerTo(T.charT);
        std::vector<Type*> params;
        if (name == "printf")
            params = {text};
        else if (name == "sprintf")
            params = {buffer, text};
        else if (name == "snprintf")
            params = {buffer, T.uintT, text};
        else
            return nullptr;
        Type* ft = T.func(T.intT);
        ft->params = params;
        ft->isVariadic = true;
        return ft;
    }
    // C89: a call of an undeclared function declares 'int name()' at file scope; the printf
    // family gets its prototype, as gcc's built-in declarations give it, so that its variadic
    // arguments (doubles above all) are passed as the library reads them.
    ScopeEntry* implicitDeclaration(const std::string& name, const SourcePos& pos) {
        prog_.warnings.push_back(
            diagnosticText(pos, "warning", "implicit declaration of function '" + name + "'"));
        auto& names = scopes_.front().names;
        auto it = names.find(name);
        if (it == names.end()) {
            Type* ft = builtinPrototype(name);
            if (!ft) {
                ft = prog_.types.func(prog_.types.intT);
                ft->hasPrototype = false;
            }
            DeclSpec ds;
            declareGlobal(name, ft, ds, pos);
            it = names.find(name);
        }
        if (!it->second.var || !it->second.var->isFunction)
            errorAt(pos, "called object '" + name + "' is not a function");
        return &it->second;
    }
    Node* builtinCall(const std::string& name, const SourcePos& pos);
    Node* genericSelection(const SourcePos& pos);
    void noteRef(Obj* o) {
        if (refOwner_ && o != refOwner_) refOwner_->refs.insert(o);
    }
};

bool Parser::isTypeStart(const Token& t) {
    if (t.kind == TokKind::Keyword) {
        static const char* kinds[] = {"void",
                                      "_Bool",
                                      "char",
                                      "short",
                                      "int",
                                      "long",
                                      "signed",
                                      "unsigned",
                                      "float",
                                      "double",
                                      "struct",
                                      "union",
                                      "enum",
                                      "const",
                                      "volatile",
                                      "typedef",
                                      "static",
                                      "extern",
                                      "auto",
                                      "register",
                                      "inline",
                                      "restrict",
                                      "_Noreturn",
                                      "__inline",
                                      "__inline__",
                                      "__restrict",
                                      "__restrict__",
                                      "__const",
                                      "__const__",
                                      "__volatile",
                                      "__volatile__",
                                      "__signed",
                                      "__signed__",
                                      "__attribute__",
                                      "__attribute",
                                      "__extension__",
                                      "__builtin_va_list",
                                      "__typeof__",
                                      "typeof",
                                      "_Alignas",
                                      "_Complex",
                                      "_Thread_local",
                                      "__thread"};
        for (const char* k : kinds)
            if (t.text == k) return true;
        return false;
    }
    // so that the declaration reaches its diagnostic
    if (t.kind == TokKind::Ident && (t.text == "__complex__" || t.text == "_Imaginary"))
        return true;
    return isTypedefName(t);
}

// Attributes are accepted and ignored, except 'aligned': returns the largest alignment asked
// for, 0 when none.
int Parser::attributes() {
    int align = 0;
    while (is("__attribute__") || is("__attribute") || is("__extension__")) {
        if (accept("__extension__")) continue;
        advance();
        SourcePos pos = tok().pos;
        expect("(");
        int level = 1;
        while (level > 0) {
            if (tok().kind == TokKind::End) errorAt(pos, "unterminated attribute");
            if (tok().kind == TokKind::Ident &&
                (tok().text == "vector_size" || tok().text == "__vector_size__"))
                errorAt(tok().pos, "vector types are not supported");
            if (level == 2 && tok().kind == TokKind::Ident &&
                (tok().text == "aligned" || tok().text == "__aligned__")) {
                const SourcePos at = tok().pos;
                advance();
                int n = kBiggestAlignment; // 'aligned' alone: the largest any type needs
                if (accept("(")) {
                    n = constExpr();
                    expect(")");
                }
                align = std::max(align, checkedAlignment(n, at));
                continue;
            }
            if (is("("))
                ++level;
            else if (is(")"))
                --level;
            advance();
        }
    }
    return align;
}

int Parser::checkedAlignment(int n, const SourcePos& pos) {
    if (n <= 0 || (n & (n - 1)) != 0)
        errorAt(pos,
                "requested alignment '" + std::to_string(n) + "' is not a positive power of 2");
    if (n > kMaxAlignment)
        errorAt(pos, "requested alignment '" + std::to_string(n) + "' is too large");
    return n;
}

// The type a declaration gives its object when it asks for an alignment: a larger one only, as
// gcc does for variables and members.
Type* Parser::alignedAtLeast(Type* t, int align) {
    return align > t->align ? prog_.types.aligned(t, align) : t;
}

// A declarator's type with the alignment its declaration asks for. A typedef takes exactly what
// 'aligned' says, smaller or larger; an object only a larger alignment.
Type* Parser::declaredType(Type* t, const DeclSpec& ds, const std::string& name) {
    const int align = std::max({ds.align, declaratorAlign_, attributes()});
    if (!align) return t;
    if (ds.isTypedef) return prog_.types.aligned(t, align);
    if (t->kind == TypeKind::Func) return t;
    if (ds.hasAlignas && ds.align && ds.align < t->align)
        errorAt(ds.alignasPos,
                "'_Alignas' specifiers cannot reduce the alignment of '" + name + "'");
    return alignedAtLeast(t, align);
}

DeclSpec Parser::declSpec(bool allowStorage) {
    DeclSpec ds;
    SourcePos pos = tok().pos;
    int nVoid = 0, nBool = 0, nChar = 0, nShort = 0, nInt = 0, nLong = 0, nSigned = 0,
        nUnsigned = 0;
    int nFloat = 0, nDouble = 0;
    // The basic type keywords only count here; their combination is checked once all are read.
    auto basicTypeCount = [&](const std::string& k) -> int* {
        if (k == "void") return &nVoid;
        if (k == "_Bool") return &nBool;
        if (k == "char") return &nChar;
        if (k == "short") return &nShort;
        if (k == "int") return &nInt;
        if (k == "long") return &nLong;
        if (k == "signed" || k == "__signed" || k == "__signed__") return &nSigned;
        if (k == "unsigned") return &nUnsigned;
        if (k == "float") return &nFloat;
        if (k == "double") return &nDouble;
        return nullptr;
    };
    Type* named = nullptr;
    bool isConst = false;
    bool sawKeyword = false; // a storage class or qualifier: C89 lets 'int' be implied
    while (true) {
        ds.align = std::max(ds.align, attributes());
        const Token& t = tok();
        if (t.kind == TokKind::Ident && (t.text == "__complex__" || t.text == "_Imaginary"))
            errorAt(t.pos, "complex types ('" + t.text + "') are not supported");
        if (t.kind == TokKind::Ident) {
            if (named || nVoid + nBool + nChar + nShort + nInt + nLong + nSigned + nUnsigned > 0 ||
                !isTypedefName(t))
                break;
            named = lookup(t.text)->typedefType;
            advance();
            continue;
        }
        if (t.kind != TokKind::Keyword) break;
        const std::string& k = t.text;
        if (k == "typedef" || k == "static" || k == "extern" || k == "auto" || k == "register" ||
            k == "_Thread_local" || k == "__thread") {
            if (!allowStorage) errorAt(t.pos, "storage class '" + k + "' is not allowed here");
            if (k == "typedef")
                ds.isTypedef = true;
            else if (k == "static")
                ds.isStatic = true;
            else if (k == "extern")
                ds.isExtern = true;
            if (ds.isTypedef + ds.isStatic + ds.isExtern > 1)
                errorAt(t.pos, "more than one storage class");
            sawKeyword = true;
            advance();
        } else if (k == "const" || k == "__const" || k == "__const__") {
            isConst = true;
            sawKeyword = true;
            advance();
        } else if (k == "volatile" || k == "__volatile" || k == "__volatile__") {
            ds.isVolatile = true;
            sawKeyword = true;
            advance();
        } else if (k == "inline" || k == "__inline" || k == "__inline__" || k == "restrict" ||
                   k == "__restrict" || k == "__restrict__" || k == "_Noreturn") {
            advance();
        } else if (k == "_Alignas") {
            const SourcePos at = t.pos;
            advance();
            expect("(");
            int n;
            if (isTypeStart(tok())) {
                n = parseTypeName()->align;
            } else {
                n = constExpr();
                if (n != 0) checkedAlignment(n, at); // _Alignas(0) asks for nothing
            }
            expect(")");
            ds.align = std::max(ds.align, n);
            ds.alignasPos = at;
            ds.hasAlignas = true;
        } else if (int* count = basicTypeCount(k)) {
            ++*count;
            advance();
        } else if (k == "_Complex" || k == "__complex__" || k == "_Imaginary") {
            errorAt(t.pos, "complex types ('" + k + "') are not supported");
        } else if (k == "struct" || k == "union") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            named = structDecl(k == "union");
        } else if (k == "enum") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            named = enumDecl();
        } else if (k == "__builtin_va_list") {
            if (named) errorAt(t.pos, "two or more data types in declaration specifiers");
            advance();
            named = prog_.types.pointerTo(prog_.types.charT);
        } else if (k == "__typeof__" || k == "typeof") {
            advance();
            expect("(");
            if (isTypeStart(tok())) {
                named = parseTypeName();
            } else {
                named = expr()->type;
            }
            expect(")");
        } else {
            break;
        }
    }
    int basics = nVoid + nBool + nChar + nShort + nInt + nLong + nSigned + nUnsigned;
    if (named && (basics || nFloat || nDouble))
        errorAt(pos, "two or more data types in declaration specifiers");
    if (nFloat + nDouble) {
        // 'long double' is double on this target
        if (nFloat + nDouble > 1 || basics - nLong > 0 || nLong > 1 || (nLong && nFloat))
            errorAt(pos, "invalid combination of type specifiers");
        Type* ft = nFloat ? prog_.types.floatT : prog_.types.doubleT;
        ds.type = isConst ? prog_.types.qualified(ft, true) : ft;
        return ds;
    }
    if (nLong > 2) errorAt(pos, "'long long long' is too long for lcc");
    if (nVoid + nBool + nChar > 1 || (nVoid + nBool + nChar && nShort + nInt + nLong) ||
        nShort > 1 || nInt > 1 || (nShort && nLong) || nSigned > 1 || nUnsigned > 1 ||
        nSigned + nUnsigned > 1 || ((nVoid || nBool) && nSigned + nUnsigned))
        errorAt(pos, "invalid combination of type specifiers");
    TypeArena& T = prog_.types;
    Type* t;
    if (named)
        t = named;
    else if (nVoid)
        t = T.voidT;
    else if (nBool)
        t = T.boolT;
    else if (nChar)
        t = nUnsigned ? T.ucharT : nSigned ? T.scharT : T.charT;
    else if (nShort)
        t = nUnsigned ? T.ushortT : T.shortT;
    else if (nLong == 2)
        t = nUnsigned ? T.ullongT : T.llongT;
    else if (nLong)
        t = nUnsigned ? T.ulongT : T.longT;
    else if (basics || sawKeyword)
        t = nUnsigned ? T.uintT : T.intT;
    else
        errorAt(pos, "type specifier missing");
    if (isConst) t = T.qualified(t, true);
    ds.type = t;
    return ds;
}

// The tag after 'struct', 'union' or 'enum', empty when there is none.
std::string Parser::optionalTag() {
    if (tok().kind != TokKind::Ident) return {};
    std::string tag = tok().text;
    advance();
    return tag;
}

// A reference to a tag already declared in some enclosing scope; null when none is.
Type* Parser::visibleTagOfKind(const std::string& tag, TypeKind kind, SourcePos pos) {
    Type* existing = lookupTag(tag);
    if (existing && existing->kind != kind)
        errorAt(pos, "'" + tag + "' defined as the wrong kind of tag");
    return existing;
}

Type* Parser::structDecl(bool isUnion) {
    const TypeKind kind = isUnion ? TypeKind::Union : TypeKind::Struct;
    int typeAlign = attributes(); // 'aligned' here or after the braces aligns the type
    SourcePos pos = tok().pos;
    std::string tag = optionalTag();
    if (!tag.empty() && !is("{")) {
        if (Type* existing = visibleTagOfKind(tag, kind, pos)) return existing;
        Type t;
        t.kind = kind;
        t.isComplete = false;
        t.size = 0;
        t.align = 1;
        t.tag = tag;
        Type* nt = prog_.types.make(t);
        scopes_.back().tags[tag] = nt;
        return nt;
    }
    expect("{");
    Type* st = nullptr;
    if (!tag.empty()) {
        auto f = scopes_.back().tags.find(tag);
        if (f != scopes_.back().tags.end()) {
            if (f->second->isComplete) errorAt(pos, "redefinition of '" + tag + "'");
            if (f->second->kind != kind)
                errorAt(pos, "'" + tag + "' defined as the wrong kind of tag");
            st = f->second;
        }
    }
    if (!st) {
        Type t;
        t.kind = kind;
        t.tag = tag.empty() ? "<anonymous>" : tag;
        st = prog_.types.make(t);
        if (!tag.empty()) scopes_.back().tags[tag] = st;
    }
    st->isComplete = false;
    std::vector<Member> members;
    long bits = 0; // struct layout position in bits
    long size = 0; // union size
    int align = 1;
    while (!accept("}")) {
        if (tok().kind == TokKind::End) errorAt(pos, "unterminated struct declaration");
        if (accept(";")) continue;
        if (is("_Static_assert")) {
            errorAt(tok().pos, "_Static_assert is not supported");
        }
        DeclSpec ds = declSpec(false);
        bool first = true;
        // an untagged struct or union without a declarator: its members belong to this one
        const bool anonymousMember =
            is(";") && (ds.type->kind == TypeKind::Struct || ds.type->kind == TypeKind::Union) &&
            ds.type->tag == "<anonymous>";
        while (anonymousMember ? first : !accept(";")) {
            if (!first) expect(",");
            first = false;
            Member m;
            m.pos = tok().pos;
            Type* mt = ds.type;
            int memberAlign = ds.align;
            if (!is(":")) {
                SourcePos np;
                if (anonymousMember) {
                    // anonymous struct/union member
                } else {
                    mt = declarator(ds.type, m.name, np);
                    memberAlign = std::max(memberAlign, declaratorAlign_);
                }
            }
            memberAlign = std::max(memberAlign, attributes());
            if (memberAlign && !is(":")) {
                if (ds.hasAlignas && ds.align && ds.align < mt->align)
                    errorAt(ds.alignasPos,
                            "'_Alignas' specifiers cannot reduce the alignment of '" + m.name +
                                "'");
                mt = alignedAtLeast(mt, memberAlign);
            }
            m.type = mt;
            if (accept(":")) {
                int w = constExpr();
                if (!isInteger(mt)) errorAt(m.pos, "bit-field has a non-integer type");
                if (w < 0 || w > mt->size * 8) errorAt(m.pos, "invalid bit-field width");
                if (w == 0 && !m.name.empty()) errorAt(m.pos, "named bit-field has zero width");
                m.isBitField = true;
                m.bitWidth = w;
            }
            if (mt->kind == TypeKind::Func) errorAt(m.pos, "field declared as a function");
            if (mt->isVla)
                errorAt(m.pos, "a member of a structure or union cannot have a variably modified "
                               "type");
            bool flexible = mt->kind == TypeKind::Array && mt->arrayLen < 0;
            if (!mt->isComplete && !flexible)
                errorAt(m.pos, "field has incomplete type '" + typeName(mt) + "'");
            if (flexible) {
                m.type = mt = prog_.types.arrayOf(mt->base, 0);
                m.isFlexible = true;
            }
            if (!m.name.empty()) {
                for (const Member& o : members)
                    if (o.name == m.name) errorAt(m.pos, "duplicate member '" + m.name + "'");
            }
            if (m.isBitField) {
                long unitBits = mt->size * 8;
                if (m.bitWidth == 0) {
                    if (!isUnion) bits = (bits + unitBits - 1) / unitBits * unitBits;
                    continue;
                }
                long start = isUnion ? 0 : bits;
                if (start / unitBits != (start + m.bitWidth - 1) / unitBits)
                    start = (start + unitBits - 1) / unitBits * unitBits;
                m.offset = static_cast<int>(start / unitBits * mt->size);
                m.bitOffset = static_cast<int>(start % unitBits);
                if (is64(mt)) narrowLongLongBitField(m);
                if (isUnion)
                    size = std::max(size, static_cast<long>(mt->size));
                else
                    bits = start + m.bitWidth;
            } else if (isUnion) {
                m.offset = 0;
                size = std::max(size, static_cast<long>(mt->size));
            } else {
                long bytes = (bits + 7) / 8;
                bytes = (bytes + mt->align - 1) / mt->align * mt->align;
                m.offset = static_cast<int>(bytes);
                bits = (bytes + mt->size) * 8;
            }
            align = std::max(align, mt->align);
            if (bits / 8 > kMaxObjectSize || size > kMaxObjectSize)
                errorAt(m.pos, "struct is too large");
            members.push_back(m);
        }
    }
    typeAlign = std::max(typeAlign, attributes());
    align = std::max(align, typeAlign);
    long total = isUnion ? size : (bits + 7) / 8;
    total = (total + align - 1) / align * align;
    st->members = std::move(members);
    st->size = static_cast<int>(total);
    st->align = align;
    st->isComplete = true;
    TypeArena::completeVariants(st);
    return st;
}

// A 'long long' bit-field lies in an 8-byte unit. One of at most 32 bits that stays within one
// word of it reads and writes as a field of that word: its value is an int or unsigned int
// either way, as with gcc. Wider fields, and those that straddle the two words, keep the 8-byte
// unit.
void Parser::narrowLongLongBitField(Member& m) {
    if (m.bitWidth > 32 || m.bitOffset / 32 != (m.bitOffset + m.bitWidth - 1) / 32) return;
    m.offset += m.bitOffset / 32 * 4;
    m.bitOffset %= 32;
    m.type = m.type->isUnsigned ? prog_.types.uintT : prog_.types.intT;
}

Type* Parser::enumDecl() {
    skipAttributes();
    SourcePos pos = tok().pos;
    std::string tag = optionalTag();
    if (!tag.empty() && !is("{")) {
        if (Type* existing = visibleTagOfKind(tag, TypeKind::Enum, pos)) return existing;
        Type* t = prog_.types.enumType();
        t->tag = tag;
        scopes_.back().tags[tag] = t;
        return t;
    }
    expect("{");
    Type* t = prog_.types.enumType();
    t->tag = tag.empty() ? "<anonymous>" : tag;
    if (!tag.empty()) scopes_.back().tags[tag] = t;
    int32_t next = 0;
    bool first = true;
    bool anyNegative = false;
    while (moreInBraceList(first)) {
        SourcePos npos = tok().pos;
        std::string name = expectIdent();
        skipAttributes();
        if (accept("=")) next = constExpr();
        auto& names = scopes_.back().names;
        if (names.count(name)) errorAt(npos, "redefinition of '" + name + "'");
        ScopeEntry e;
        e.isEnumConst = true;
        e.enumValue = next;
        anyNegative = anyNegative || next < 0;
        names[name] = e;
        next = static_cast<int32_t>(static_cast<uint32_t>(next) + 1u);
    }
    skipAttributes();
    // Without negative values the enumeration is compatible with unsigned int, as with gcc: it
    // matters for its bit-fields, comparisons and divisions.
    t->isUnsigned = !anyNegative;
    return t;
}

Type* Parser::typeSuffix(Type* base) {
    DepthGuard g(*this, tok().pos);
    if (is("(")) {
        advance();
        return paramList(base);
    }
    if (is("[")) {
        SourcePos pos = tok().pos;
        advance();
        while (is("static") || is("const") || is("restrict") || is("__restrict") || is("volatile"))
            advance();
        int len = -1;
        Node* runtimeLen = nullptr;
        bool unspecified = false; // '[*]'
        if (is("*") && isAt(p_ + 1, "]")) {
            if (paramListDepth_ == 0)
                errorAt(pos, "'[*]' not allowed in other than function prototype scope");
            advance();
            unspecified = true;
        } else if (!is("]")) {
            Node* e = assignment();
            if (!isInteger(e->type)) errorAt(pos, "size of array has non-integer type");
            auto v = s_.evalConst(e);
            if (!v || v->symbol) {
                runtimeLen = e;
            } else {
                if (v->value < 0) errorAt(pos, "array has a negative size");
                if (v->value > kMaxObjectSize) errorAt(pos, "array is too large");
                len = v->value;
            }
        }
        expect("]");
        Type* elem = typeSuffix(base);
        if (unspecified || runtimeLen || elem->isVla) {
            if (elem->kind == TypeKind::Func) errorAt(pos, "array of functions");
            if (unspecified || paramListDepth_ > 0 || (elem->isVla && !elem->vlaSize)) {
                // a parameter's array: only what it points to matters, sizes are not kept
                Type* t = prog_.types.arrayOf(elem, -1);
                t->isVla = true;
                t->isComplete = true;
                if (!unspecified) t->vlaLength = runtimeLen ? runtimeLen : s_.num(len, pos);
                return t;
            }
            return vlaType(elem, runtimeLen ? runtimeLen : s_.num(len, pos), pos);
        }
        if (!elem->isComplete)
            errorAt(pos, "array has incomplete element type '" + typeName(elem) + "'");
        if (elem->kind == TypeKind::Func) errorAt(pos, "array of functions");
        if (elem->size % elem->align != 0)
            errorAt(pos, "alignment of array elements is greater than element size");
        if (len >= 0 && static_cast<long long>(len) * elem->size > kMaxObjectSize)
            errorAt(pos, "array is too large");
        return prog_.types.arrayOf(elem, len);
    }
    return base;
}

// A variable length array type: its size is computed where the declaration or type name is,
// into a hidden local.
Type* Parser::vlaType(Type* elem, Node* length, const SourcePos& pos) {
    if (!fn_) errorAt(pos, "variable length array at file scope");
    TypeArena& T = prog_.types;
    Type* t = T.arrayOf(elem, -1);
    t->isVla = true;
    t->isComplete = true;
    Obj* size = newLocal("", T.uintT, pos);
    t->vlaSize = size;
    Node* elemSize = elem->isVla ? s_.var(elem->vlaSize, pos) : s_.num(elem->size, pos, T.uintT);
    Node* bytes = s_.binary(NodeKind::Mul, s_.cast(length, T.uintT, pos), elemSize, pos);
    pendingVlaSizes_.push_back(s_.assign(s_.var(size, pos), bytes, pos));
    return t;
}

std::vector<Node*> Parser::takeVlaSizes() {
    std::vector<Node*> sizes;
    sizes.swap(pendingVlaSizes_);
    return sizes;
}

// `e` after the sizes of the variable length array types written with it.
Node* Parser::withVlaSizes(const std::vector<Node*>& sizes, Node* e) {
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        Node* c = prog_.newNode(NodeKind::Comma, e->pos);
        c->type = e->type;
        c->lhs = *it;
        c->rhs = e;
        e = c;
    }
    return e;
}

Node* Parser::stackRestore(VlaLevel* to, const SourcePos& pos) {
    Node* n = prog_.newNode(NodeKind::StackRestore, pos);
    n->type = prog_.types.voidT;
    if (to) n->rhs = s_.var(to->pointer, pos);
    Node* st = prog_.newNode(NodeKind::ExprStmt, pos);
    st->lhs = n;
    return st;
}

// A block-scope object of variable length array type: storage below the last one in scope,
// reached through a hidden pointer. Returns the statement that allocates it.
Node* Parser::declareVla(const std::string& name, Type* t, const SourcePos& pos) {
    TypeArena& T = prog_.types;
    fn_->hasVla = true;
    Obj* p = newLocal(name, T.pointerTo(t), pos);
    ScopeEntry& e = scopes_.back().names[name];
    e.throughPointer = true;
    Node* alloc = prog_.newNode(NodeKind::StackAlloc, pos);
    alloc->type = p->type;
    alloc->lhs = s_.var(t->vlaSize, pos);
    alloc->scale = t->align;
    if (vla_) alloc->rhs = s_.var(vla_->pointer, pos);
    vlaLevels_.push_back(std::make_unique<VlaLevel>());
    vlaLevels_.back()->pointer = p;
    vlaLevels_.back()->below = vla_;
    vla_ = vlaLevels_.back().get();
    return s_.assign(s_.var(p, pos), alloc, pos);
}

// Whether `inner` is `outer` or declared in its scope after it.
bool Parser::isBelow(VlaLevel* outer, VlaLevel* inner) {
    for (VlaLevel* v = inner; v; v = v->below)
        if (v == outer) return true;
    return outer == nullptr;
}

// A goto may leave the scope of variable length arrays (their storage goes back first) but not
// enter one.
void Parser::checkGotos() {
    for (GotoSite& g : gotoSites_) {
        auto it = labelVla_.find(g.label);
        if (it == labelVla_.end()) continue;
        VlaLevel* target = it->second;
        if (!isBelow(target, g.vla))
            errorAt(g.node->pos, "jump into scope of identifier with variably modified type");
        if (target == g.vla) continue;
        Node* jump = prog_.newNode(NodeKind::Goto, g.node->pos);
        jump->label = g.node->label;
        g.node->kind = NodeKind::Block;
        g.node->body = {stackRestore(target, g.node->pos), jump};
    }
}

Type* Parser::paramList(Type* ret) {
    SourcePos pos = tok().pos;
    struct InParams {
        int& depth;
        explicit InParams(int& d) : depth(++d) {}
        ~InParams() { --depth; }
    } inParams(paramListDepth_);
    pendingIdentifierList_ = false;
    if (ret->kind == TypeKind::Func) errorAt(pos, "function cannot return a function");
    if (ret->kind == TypeKind::Array) errorAt(pos, "function cannot return an array");
    Type* ft = prog_.types.func(ret);
    std::vector<std::string> names;
    std::vector<SourcePos> poss;
    if (is(")")) {
        advance();
        ft->hasPrototype = false;
        pendingParamNames_ = names;
        pendingParamPos_ = poss;
        pendingParamObjs_.clear();
        return ft;
    }
    if (is("void") && isAt(p_ + 1, ")")) {
        advance();
        advance();
        pendingParamNames_ = names;
        pendingParamPos_ = poss;
        pendingParamObjs_.clear();
        return ft;
    }
    if (tok().kind == TokKind::Ident && !isTypedefName(tok())) {
        // a K&R definition's identifier list; the types follow the ')'
        do {
            poss.push_back(tok().pos);
            names.push_back(expectIdent());
        } while (accept(","));
        expect(")");
        ft->hasPrototype = false;
        pendingParamNames_ = names;
        pendingParamPos_ = poss;
        pendingParamObjs_.clear();
        pendingIdentifierList_ = true;
        return ft;
    }
    bool first = true;
    // Each parameter is in scope for the ones after it (int f(int n, int a[n])).
    enterScope();
    std::vector<Obj*> objs;
    while (!accept(")")) {
        if (!first) expect(",");
        first = false;
        if (accept("...")) {
            ft->isVariadic = true;
            expect(")");
            break;
        }
        if (!isTypeStart(tok()))
            errorAt(tok().pos, "expected parameter declaration before " + describe(tok()));
        DeclSpec ds = declSpec(true);
        std::string name;
        SourcePos np = tok().pos;
        Type* pt = declarator(ds.type, name, np);
        pendingVlaSizes_.clear(); // computed for a definition only, from the types
        if (pt->kind == TypeKind::Array)
            pt = prog_.types.pointerTo(pt->base);
        else if (pt->kind == TypeKind::Func)
            pt = prog_.types.pointerTo(pt);
        if (pt->kind == TypeKind::Void) errorAt(np, "parameter has type void");
        ft->params.push_back(pt);
        names.push_back(name);
        poss.push_back(np);
        Obj* o = nullptr;
        if (!name.empty()) {
            o = prog_.newObj();
            o->name = name;
            o->type = pt;
            o->pos = np;
            o->isLocal = true;
            ScopeEntry e;
            e.var = o;
            scopes_.back().names[name] = e;
        }
        objs.push_back(o);
    }
    leaveParameterScope();
    pendingParamNames_ = names;
    pendingParamPos_ = poss;
    pendingParamObjs_ = objs;
    return ft;
}

// Declarators are read inside out: "(" declarator ")" is parsed after the suffix that follows it.
Type* Parser::declarator(Type* base, std::string& name, SourcePos& namePos) {
    DepthGuard g(*this, tok().pos);
    declaratorAlign_ = 0;
    while (true) {
        skipAttributes();
        if (accept("*")) {
            base = prog_.types.pointerTo(base);
            if (base->depth > kMaxTypeDepth) errorAt(tok().pos, "type is too deeply nested");
            bool c = false;
            while (is("const") || is("volatile") || is("restrict") || is("__restrict") ||
                   is("__restrict__") || is("__const") || is("__volatile__") ||
                   is("__attribute__")) {
                if (is("__attribute__")) {
                    skipAttributes();
                    continue;
                }
                if (is("const") || is("__const")) c = true;
                advance();
            }
            if (c) base = prog_.types.qualified(base, true);
            continue;
        }
        break;
    }
    if (is("(") && !isTypeStart(peek()) && !isAt(p_ + 1, ")")) {
        TokenMark mark(*this);
        size_t start = p_;
        // skip the nested declarator to find its suffix
        int level = 0;
        do {
            if (tok().kind == TokKind::End)
                errorAt(at(start).pos, "unbalanced parentheses in declarator");
            if (is("("))
                ++level;
            else if (is(")"))
                --level;
            advance();
        } while (level > 0);
        Type* outer = typeSuffix(base);
        auto savedNames = pendingParamNames_;
        auto savedPos = pendingParamPos_;
        auto savedObjs = pendingParamObjs_;
        size_t end = p_;
        p_ = start + 1;
        Type* t = declarator(outer, name, namePos);
        expect(")");
        p_ = end;
        if (t->kind == TypeKind::Func && outer->kind == TypeKind::Func && t == outer) {
            pendingParamNames_ = savedNames;
            pendingParamPos_ = savedPos;
            pendingParamObjs_ = savedObjs;
        }
        return t;
    }
    if (tok().kind == TokKind::Ident) {
        name = tok().text;
        namePos = tok().pos;
        advance();
    }
    int align = attributes();
    Type* t = typeSuffix(base); // parameters' declarators come and go in here
    align = std::max(align, attributes());
    while (is("__asm__") || is("__asm") || is("asm"))
        errorAt(tok().pos, "inline assembly is not supported");
    if (t->depth > kMaxTypeDepth) errorAt(tok().pos, "type is too deeply nested");
    declaratorAlign_ = align;
    return t;
}

Type* Parser::parseTypeName() {
    DeclSpec ds = declSpec(false);
    std::string name;
    SourcePos pos = tok().pos;
    Type* t = declarator(ds.type, name, pos);
    if (!name.empty()) errorAt(pos, "unexpected identifier '" + name + "' in type name");
    return t;
}

int32_t Parser::constExpr() {
    SourcePos pos = tok().pos;
    Node* e = conditionalExpr();
    return s_.constInt(e, pos);
}

Obj* Parser::declareGlobal(const std::string& name, Type* t, const DeclSpec& ds,
                           const SourcePos& pos) {
    auto& names = scopes_.front().names;
    auto it = names.find(name);
    if (it != names.end()) {
        ScopeEntry& e = it->second;
        if (!e.var) errorAt(pos, "redefinition of '" + name + "' as a different kind of symbol");
        Obj* o = e.var;
        if (!sameType(o->type, t)) {
            // an incomplete array declaration may be completed later
            if (!(o->type->kind == TypeKind::Array && t->kind == TypeKind::Array &&
                  sameType(o->type->base, t->base)))
                errorAt(pos, "conflicting types for '" + name + "'");
        }
        if (t->kind == TypeKind::Array && t->arrayLen >= 0) o->type = t;
        if (t->kind == TypeKind::Func && t->hasPrototype) o->type = t;
        if (ds.isStatic) o->isStatic = true;
        return o;
    }
    Obj* o = prog_.newObj();
    o->name = name;
    o->label = name;
    o->type = t;
    o->pos = pos;
    o->isFunction = t->kind == TypeKind::Func;
    o->isStatic = ds.isStatic;
    o->isVolatile = ds.isVolatile;
    ScopeEntry e;
    e.var = o;
    names[name] = e;
    prog_.globals.push_back(o);
    return o;
}

Obj* Parser::runtimeFunction(const std::string& name, const SourcePos& pos) {
    auto& names = scopes_.front().names;
    auto f = names.find(name);
    if (f != names.end()) {
        if (!f->second.var || !f->second.var->isFunction)
            errorAt(pos, "'" + name + "' is not the runtime library's function");
        noteRef(f->second.var);
        return f->second.var;
    }
    // What the runtime headers declare; the link step adds the library's definition.
    TypeArena& T = prog_.types;
    struct Signature {
        Type* result;
        std::vector<Type*> params;
    };
    const std::map<std::string, Signature> library = {
        {"__corvida_mul64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_udiv64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_umod64", {T.ullongT, {T.ullongT, T.ullongT}}},
        {"__corvida_sdiv64", {T.llongT, {T.llongT, T.llongT}}},
        {"__corvida_smod64", {T.llongT, {T.llongT, T.llongT}}},
        {"__corvida_shl64", {T.ullongT, {T.ullongT, T.intT}}},
        {"__corvida_lshr64", {T.ullongT, {T.ullongT, T.intT}}},
        {"__corvida_ashr64", {T.llongT, {T.llongT, T.intT}}},
        {"__corvida_u64_to_double", {T.doubleT, {T.ullongT}}},
        {"__corvida_s64_to_double", {T.doubleT, {T.llongT}}},
        {"__corvida_u64_to_float", {T.floatT, {T.ullongT}}},
        {"__corvida_s64_to_float", {T.floatT, {T.llongT}}},
        {"__corvida_double_to_u64", {T.ullongT, {T.doubleT}}},
        {"__corvida_double_to_s64", {T.llongT, {T.doubleT}}},
        {"__corvida_clz", {T.intT, {T.uintT}}},
        {"__corvida_ctz", {T.intT, {T.uintT}}},
        {"__corvida_popcount", {T.intT, {T.uintT}}},
        {"__corvida_parity", {T.intT, {T.uintT}}},
        {"__corvida_ffs", {T.intT, {T.intT}}},
        {"__corvida_clzll", {T.intT, {T.ullongT}}},
        {"__corvida_ctzll", {T.intT, {T.ullongT}}},
        {"__corvida_popcountll", {T.intT, {T.ullongT}}},
        {"__corvida_bswap32", {T.uintT, {T.uintT}}},
        {"__corvida_bswap16", {T.ushortT, {T.ushortT}}},
    };
    auto sig = library.find(name);
    if (sig == library.end()) errorAt(pos, "internal: no runtime function '" + name + "'");
    Type* ft = T.func(sig->second.result);
    ft->params = sig->second.params;
    Obj* o = declareGlobal(name, ft, DeclSpec{}, pos);
    noteRef(o);
    return o;
}

// A parameter the prototype made, now a local of the function being defined.
Obj* Parser::adoptParameter(Obj* o, Type* t, const SourcePos& pos) {
    o->type = t;
    o->pos = pos;
    fn_->locals.push_back(o);
    auto& names = scopes_.back().names;
    if (names.count(o->name)) errorAt(pos, "redefinition of '" + o->name + "'");
    ScopeEntry e;
    e.var = o;
    names[o->name] = e;
    return o;
}

// The sizes of the variable length array types of the parameters (int a[n][m] points to rows
// of m ints), computed on entry from the parameters before them.
std::vector<Node*> Parser::parameterVlaSizes(Obj* f) {
    std::vector<Node*> sizes;
    TypeArena& T = prog_.types;
    for (Obj* p : f->params) {
        std::vector<Type*> levels;
        for (Type* t = p->type; t && (t->kind == TypeKind::Ptr || t->kind == TypeKind::Array);
             t = t->base)
            if (t->isVla) levels.push_back(t);
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            Type* t = *it;
            if (t->vlaSize || !t->vlaLength) continue;
            if (t->base->isVla && !t->base->vlaSize) continue; // rows of '[*]' arrays
            Obj* size = newLocal("", T.uintT, p->pos);
            Node* elemSize = t->base->isVla ? s_.var(t->base->vlaSize, p->pos)
                                            : s_.num(t->base->size, p->pos, T.uintT);
            Node* bytes =
                s_.binary(NodeKind::Mul, s_.cast(t->vlaLength, T.uintT, p->pos), elemSize, p->pos);
            sizes.push_back(s_.assign(s_.var(size, p->pos), bytes, p->pos));
            t->vlaSize = size;
        }
    }
    return sizes;
}

Obj* Parser::newLocal(const std::string& name, Type* t, const SourcePos& pos) {
    Obj* o = prog_.newObj();
    o->name = name;
    o->type = t;
    o->pos = pos;
    o->isLocal = true;
    if (fn_) fn_->locals.push_back(o);
    if (!name.empty()) {
        auto& names = scopes_.back().names;
        if (names.count(name)) errorAt(pos, "redefinition of '" + name + "'");
        ScopeEntry e;
        e.var = o;
        names[name] = e;
    }
    return o;
}

void Parser::globalDeclaration() {
    if (accept(";")) return;
    if (is("_Static_assert")) errorAt(tok().pos, "_Static_assert is not supported");
    if (is("__asm__") || is("asm") || is("__asm"))
        errorAt(tok().pos, "inline assembly is not supported");
    SourcePos startPos = tok().pos;
    DeclSpec ds;
    if (isTypeStart(tok())) {
        ds = declSpec(true);
    } else if (tok().kind == TokKind::Ident && isAt(p_ + 1, "(")) {
        // C89: a function declared without a type returns int
        ds.type = prog_.types.intT;
    } else if (tok().kind == TokKind::Ident && isAt(p_ + 1, ";")) {
        errorAt(startPos, "type specifier missing for '" + tok().text + "'");
    } else {
        errorAt(startPos, "expected declaration before " + describe(tok()));
    }
    if (accept(";")) return;
    bool first = true;
    while (true) {
        if (!first) expect(",");
        first = false;
        std::string name;
        SourcePos np = tok().pos;
        pendingParamNames_.clear();
        pendingParamPos_.clear();
        Type* t = declarator(ds.type, name, np);
        t = declaredType(t, ds, name);
        if (name.empty()) errorAt(np, "declaration does not declare anything");
        if (ds.isTypedef) {
            auto& names = scopes_.front().names;
            auto it = names.find(name);
            if (it != names.end() &&
                !(it->second.typedefType && sameType(it->second.typedefType, t)))
                errorAt(np, "redefinition of '" + name + "'");
            ScopeEntry e;
            e.typedefType = t;
            names[name] = e;
        } else if (t->kind == TypeKind::Func) {
            Obj* f = declareGlobal(name, t, ds, np);
            if (!f->isFunction)
                errorAt(np, "redefinition of '" + name + "' as a different kind of symbol");
            const bool oldStyle = pendingIdentifierList_ && !is(";") && !is(",");
            if (is("{") || oldStyle) {
                if (f->isDefined && !prog_.libraryMode && prog_.systemFiles.count(f->pos.file)) {
                    // the program's own definition replaces the library's
                    f->isDefined = false;
                    f->body = nullptr;
                    f->params.clear();
                    f->locals.clear();
                    f->refs.clear();
                    f->isStatic = ds.isStatic;
                    f->pos = np;
                }
                if (f->isDefined) errorAt(np, "redefinition of '" + name + "'");
                if (oldStyle) t = oldStyleParameters(t);
                functionDefinition(f, t, pendingParamNames_, pendingParamPos_);
                return;
            }
        } else {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            Obj* v = declareGlobal(name, t, ds, np);
            if (v->isFunction)
                errorAt(np, "redefinition of '" + name + "' as a different kind of symbol");
            if (accept("=")) {
                if (v->hasInit) errorAt(np, "redefinition of '" + name + "'");
                parseGlobalInit(v);
                v->isDefined = true;
            } else if (!ds.isExtern) {
                v->isDefined = true;
                v->isTentative = true;
            }
            if (v->isDefined && !v->type->isComplete &&
                !(v->type->kind == TypeKind::Array && v->isTentative))
                errorAt(np, "variable '" + name + "' has incomplete type");
        }
        if (accept(";")) return;
    }
}

// The declarations between a K&R definition's ')' and '{'. A parameter not declared is an int;
// the function keeps no prototype, so its callers promote the arguments (float to double).
Type* Parser::oldStyleParameters(Type* ft) {
    std::map<std::string, Type*> declared;
    while (!is("{")) {
        if (tok().kind == TokKind::End || !isTypeStart(tok()))
            errorAt(tok().pos, "expected parameter declaration before " + describe(tok()));
        DeclSpec ds = declSpec(true);
        do {
            std::string name;
            SourcePos np = tok().pos;
            Type* pt = declarator(ds.type, name, np);
            if (std::find(pendingParamNames_.begin(), pendingParamNames_.end(), name) ==
                pendingParamNames_.end())
                errorAt(np, "declaration for parameter '" + name + "' but no such parameter");
            if (pt->kind == TypeKind::Array)
                pt = prog_.types.pointerTo(pt->base);
            else if (pt->kind == TypeKind::Func)
                pt = prog_.types.pointerTo(pt);
            else if (pt->kind == TypeKind::Float)
                pt = prog_.types.doubleT;
            declared[name] = pt;
        } while (accept(","));
        expect(";");
    }
    Type* withParams = prog_.types.func(ft->base);
    withParams->hasPrototype = false;
    for (const std::string& name : pendingParamNames_) {
        auto it = declared.find(name);
        withParams->params.push_back(it == declared.end() ? prog_.types.intT : it->second);
    }
    return withParams;
}

void Parser::functionDefinition(Obj* f, Type* ft, std::vector<std::string> paramNames,
                                std::vector<SourcePos> paramPos) {
    f->isDefined = true;
    f->type = ft;
    f->isVariadic = ft->isVariadic;
    fn_ = f;
    refOwner_ = f;
    fnLabels_.clear();
    gotoUses_.clear();
    labelDefined_.clear();
    gotoSites_.clear();
    labelVla_.clear();
    vla_ = breakVla_ = continueVla_ = switchVla_ = nullptr;
    enterScope();
    if (ft->base->kind != TypeKind::Void && !ft->base->isComplete)
        errorAt(f->pos, "function returns an incomplete type");
    int word = (ft->base->kind == TypeKind::Struct || ft->base->kind == TypeKind::Union) ? 1 : 0;
    for (size_t i = 0; i < ft->params.size(); ++i) {
        std::string n = i < paramNames.size() ? paramNames[i] : std::string();
        SourcePos pp = i < paramPos.size() ? paramPos[i] : f->pos;
        if (n.empty()) errorAt(pp, "parameter name omitted");
        if (!ft->params[i]->isComplete) errorAt(pp, "parameter has incomplete type");
        Obj* p = i < pendingParamObjs_.size() && pendingParamObjs_[i]
                     ? adoptParameter(pendingParamObjs_[i], ft->params[i], pp)
                     : newLocal(n, ft->params[i], pp);
        p->isParam = true;
        word = (word + argWordAlign(ft->params[i]) - 1) / argWordAlign(ft->params[i]) *
               argWordAlign(ft->params[i]);
        p->paramWord = word;
        word += (ft->params[i]->size + 3) / 4;
        f->params.push_back(p);
    }
    // __func__
    {
        ScopeEntry e;
        Obj* s = addString(f->name, f->pos);
        e.var = s;
        scopes_.back().names["__func__"] = e;
        scopes_.back().names["__FUNCTION__"] = e;
    }
    prog_.beginFunctionNodes(f);
    std::vector<Node*> sizes = parameterVlaSizes(f);
    f->body = compoundStatement();
    for (size_t i = 0; i < sizes.size(); ++i) {
        Node* st = prog_.newNode(NodeKind::ExprStmt, sizes[i]->pos);
        st->lhs = sizes[i];
        f->body->body.insert(f->body->body.begin() + static_cast<long>(i), st);
    }
    // Reaching the '}' of main returns 0 (C99).
    if (f->name == "main" && ft->base->kind == TypeKind::Int &&
        (f->body->body.empty() || f->body->body.back()->kind != NodeKind::Return)) {
        Node* ret = prog_.newNode(NodeKind::Return, f->body->pos);
        ret->lhs = s_.num(0, f->body->pos);
        f->body->body.push_back(ret);
    }
    leaveScope();
    for (auto& [name, pos] : gotoUses_)
        if (!labelDefined_[name]) errorAt(pos, "use of undeclared label '" + name + "'");
    checkGotos();
    prog_.endFunctionNodes();
    fn_ = nullptr;
    refOwner_ = nullptr;
}

Obj* Parser::addString(const std::string& bytes, const SourcePos& pos) {
    Obj* s = prog_.newObj();
    s->name = "";
    s->label = "S." + std::to_string(prog_.newLabel());
    s->type = prog_.types.arrayOf(prog_.types.charT, static_cast<int>(bytes.size()) + 1);
    s->pos = pos;
    s->isStatic = true;
    s->isDefined = true;
    s->hasInit = true;
    s->init.assign(bytes.begin(), bytes.end());
    s->init.push_back(0);
    prog_.globals.push_back(s);
    return s;
}

// ---- initialisers ----

std::unique_ptr<Init> Parser::makeInit(Type* t) {
    auto in = std::make_unique<Init>();
    in->type = t;
    return in;
}

void Parser::expandString(Init* in) {
    if (!in->fromString) return;
    in->fromString = false;
    const SourcePos pos = in->pos;
    for (size_t i = 0; i < in->bytes.size(); ++i) {
        Init* c = child(in, static_cast<int>(i));
        c->expr = s_.num(static_cast<int8_t>(in->bytes[i]), pos, prog_.types.charT);
    }
    std::string().swap(in->bytes);
}

void Parser::expandPacked(Init* in) {
    std::vector<Init::PackedScalar> packed;
    packed.swap(in->packed);
    for (size_t i = 0; i < packed.size(); ++i) {
        std::unique_ptr<Init>& k = in->kids[static_cast<int>(i)];
        k = makeInit(in->type->base);
        k->pos = packed[i].pos;
        k->expr = prog_.newNode(NodeKind::Num, packed[i].exprPos);
        k->expr->type = packed[i].type;
        k->expr->value = packed[i].value;
    }
}

Init* Parser::child(Init* in, int index) {
    expandString(in);
    if (index < static_cast<int>(in->packed.size())) expandPacked(in);
    auto& k = in->kids[index];
    if (!k) {
        Type* t =
            in->type->kind == TypeKind::Array ? in->type->base : in->type->members[index].type;
        if (in->type->kind == TypeKind::Struct && in->type->members[index].isFlexible) {
            // its initialiser sets its length, as for an array declared with []
            t = prog_.types.arrayOf(t->base, -1);
        }
        k = makeInit(t);
        k->pos = tok().pos;
    }
    return k.get();
}

static bool isCharArray(const Type* t) {
    return t->kind == TypeKind::Array &&
           (t->base->kind == TypeKind::Char ||
            // wchar_t (int), char16_t and char32_t arrays take wide strings
            t->base->kind == TypeKind::Int || t->base->kind == TypeKind::Long ||
            (t->base->kind == TypeKind::Short && t->base->isUnsigned));
}

// The code units of a wide string: UTF-16 for char16_t (u""), else one per code point.
static std::vector<int32_t> wideUnits(const std::vector<int32_t>& points, char kind) {
    if (kind != 'u') return points;
    std::vector<int32_t> units;
    for (int32_t p : points) {
        const uint32_t v = static_cast<uint32_t>(p);
        if (v >= 0x10000 && v <= 0x10FFFF) {
            units.push_back(static_cast<int32_t>(0xD800 + ((v - 0x10000) >> 10)));
            units.push_back(static_cast<int32_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<int32_t>(v & 0xFFFF));
        }
    }
    return units;
}

// The characters of adjacent string literals: bytes, or code points when any is wide.
static std::vector<int32_t> stringCharacters(const std::string& text, bool wide) {
    std::vector<int32_t> chars;
    for (size_t at = 0; at < text.size();)
        chars.push_back(wide ? static_cast<int32_t>(decodeUtf8(text, at))
                             : static_cast<int8_t>(text[at++]));
    return chars;
}

// A string literal initialising a char array: its bytes, kept whole (see Init).
Node* Parser::stringInitExpr(Init* in) {
    const Token& t = tok();
    std::string bytes;
    SourcePos pos = t.pos;
    bool wide = false;
    char kind = 0;
    while (tok().kind == TokKind::Str) {
        bytes += tok().text;
        wide = wide || tok().isWide;
        if (!kind) kind = tok().wideKind;
        advance();
    }
    const bool wideTarget = in->type->base->kind != TypeKind::Char;
    if (wide != wideTarget)
        errorAt(pos, wide ? "initializing a char array with a wide string"
                          : "initializing a wide character array with a narrow string");
    if (wide && (kind == 'u') != (in->type->base->size == 2))
        errorAt(pos, "initializing an array with a string of another character width");
    const std::vector<int32_t> chars =
        wide ? wideUnits(stringCharacters(bytes, true), kind) : stringCharacters(bytes, false);
    int n = static_cast<int>(chars.size()) + 1;
    if (in->type->arrayLen >= 0 && n > in->type->arrayLen + 1)
        errorAt(pos, "initializer-string for char array is too long");
    in->kids.clear();
    in->packed.clear();
    int limit = in->type->arrayLen >= 0 ? std::min(n, in->type->arrayLen) : n;
    if (wide) {
        for (int i = 0; i < limit; ++i) {
            Init* c = child(in, i);
            c->expr = s_.num(i < n - 1 ? chars[static_cast<size_t>(i)] : 0, pos, in->type->base);
        }
    } else {
        // Narrow strings stay bytes until an element is needed: a large table costs one byte
        // per character, not one expression.
        bytes.push_back('\0');
        bytes.resize(static_cast<size_t>(limit));
        in->bytes = std::move(bytes);
        in->fromString = true;
        in->pos = pos;
    }
    if (in->type->arrayLen < 0) in->type = prog_.types.arrayOf(in->type->base, n);
    return nullptr;
}

void Parser::initializer(Init* in) {
    DepthGuard g(*this, tok().pos);
    Type* t = in->type;
    if ((t->kind == TypeKind::Struct || t->kind == TypeKind::Union || t->kind == TypeKind::Void) &&
        !t->isComplete)
        errorAt(tok().pos, "initializing an object of incomplete type '" + typeName(t) + "'");
    if (isCharArray(t) && tok().kind == TokKind::Str) {
        stringInitExpr(in);
        return;
    }
    if (isCharArray(t) && is("{") && peek().kind == TokKind::Str && isAt(p_ + 2, "}")) {
        advance();
        stringInitExpr(in);
        expect("}");
        return;
    }
    if (is("{")) {
        advance();
        if (t->kind == TypeKind::Array || t->kind == TypeKind::Struct ||
            t->kind == TypeKind::Union) {
            initList(in);
            return;
        }
        // braces around a scalar
        if (is("}")) errorAt(tok().pos, "scalar initializer cannot be empty");
        initializer(in);
        accept(",");
        expect("}");
        return;
    }
    if (t->kind == TypeKind::Array) {
        bool full = false;
        fillFlat(in, full);
        return;
    }
    SourcePos pos = tok().pos;
    Node* e = assignment();
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        Node* r = s_.rvalue(e);
        if (r->type->kind == t->kind && sameType(r->type, t)) {
            in->expr = r;
            return;
        }
        // brace elision: the expression starts the first member
        errorAt(pos, "initializing '" + typeName(t) + "' with an expression of type '" +
                         typeName(r->type) + "'");
    }
    in->expr = s_.implicitConvert(e, t, pos, "initialization");
    // a constant converted to another type is a new one: the one written is held by nothing
    if (in->expr != e && isConstant(e) && isConstant(in->expr)) prog_.releaseNode(e);
}

bool Parser::initElement(Init* in, int index) {
    Type* t = in->type;
    if (t->kind == TypeKind::Array && t->arrayLen >= 0 && index >= t->arrayLen)
        errorAt(tok().pos, "excess elements in array initializer");
    if ((t->kind == TypeKind::Struct || t->kind == TypeKind::Union) && index >= memberCount(t))
        errorAt(tok().pos, "excess elements in struct initializer");
    if (t->kind == TypeKind::Union && index >= 1 && !in->kids.empty())
        errorAt(tok().pos, "excess elements in union initializer");
    if (t->kind == TypeKind::Array && index > kMaxObjectSize)
        errorAt(tok().pos, "array initializer is too large");
    Init* c = child(in, index);
    Type* ct = c->type;
    if (!is("{") && (ct->kind == TypeKind::Array || ct->kind == TypeKind::Struct ||
                     ct->kind == TypeKind::Union)) {
        if (isCharArray(ct) && tok().kind == TokKind::Str) {
            initializer(c);
            return true;
        }
        if (ct->kind != TypeKind::Array) {
            // A struct may be initialised by an expression of its type, else braces are elided.
            TokenMark mark(*this);
            size_t save = p_;
            int saveLabels = prog_.labelCount;
            Node* e = nullptr;
            {
                Obj* savedOwner = refOwner_;
                e = s_.rvalue(assignment());
                refOwner_ = savedOwner;
            }
            if (e->type == ct) {
                c->expr = e;
                return true;
            }
            p_ = save;
            prog_.labelCount = saveLabels;
        }
        bool full = false;
        fillFlat(c, full);
        return true;
    }
    initializer(c);
    // An integer constant that continues the leading run of them is kept as its value.
    if (t->kind == TypeKind::Array && isInteger(ct) && c->expr && c->expr->kind == NodeKind::Num &&
        index == static_cast<int>(in->packed.size()) && in->kids.size() == 1) {
        in->packed.push_back({c->expr->value, c->expr->type, c->expr->pos, c->pos});
        prog_.releaseNode(c->expr);
        in->kids.erase(index);
    }
    return true;
}

// Fills an aggregate from the enclosing brace list without braces of its own.
void Parser::fillFlat(Init* in, bool& full) {
    DepthGuard g(*this, tok().pos);
    Type* t = in->type;
    int n = t->kind == TypeKind::Array   ? t->arrayLen
            : t->kind == TypeKind::Union ? 1
                                         : memberCount(t);
    for (int i = 0; n < 0 || i < n; ++i) {
        if (i > 0) {
            if (!is(",") || isAt(p_ + 1, "}") || isAt(p_ + 1, ".") || isAt(p_ + 1, "[")) return;
            advance();
        }
        if (is("}")) return;
        if (t->kind == TypeKind::Struct && t->members[static_cast<size_t>(i)].isBitField &&
            t->members[static_cast<size_t>(i)].name.empty())
            continue;
        initElement(in, i);
        if (t->kind == TypeKind::Array && t->arrayLen < 0 && i + 1 > kMaxObjectSize)
            errorAt(tok().pos, "array initializer is too large");
    }
    full = true;
}

void Parser::initList(Init* in) {
    Type* t = in->type;
    int index = 0;
    bool first = true;
    while (moreInBraceList(first)) {
        Init* target = in;
        int targetIndex = index;
        bool designated = false;
        // designator chain
        while (is("[") || is(".")) {
            SourcePos dpos = tok().pos;
            if (designated) {
                target = child(target, targetIndex);
            }
            designated = true;
            if (accept("[")) {
                if (target->type->kind != TypeKind::Array)
                    errorAt(dpos, "array designator used for a non-array type");
                int32_t i = constExpr();
                expect("]");
                if (i < 0 || (target->type->arrayLen >= 0 && i >= target->type->arrayLen) ||
                    i > kMaxObjectSize)
                    errorAt(dpos, "array designator index out of range");
                targetIndex = i;
            } else {
                advance();
                if (target->type->kind != TypeKind::Struct && target->type->kind != TypeKind::Union)
                    errorAt(dpos, "field designator used for a non-struct type");
                std::string name = expectIdent();
                int found = -1;
                for (size_t m = 0; m < target->type->members.size(); ++m)
                    if (target->type->members[m].name == name) found = static_cast<int>(m);
                if (found < 0) {
                    // look into anonymous members
                    for (size_t m = 0; m < target->type->members.size() && found < 0; ++m) {
                        const Member& am = target->type->members[m];
                        int extra = 0;
                        if (am.name.empty() &&
                            (am.type->kind == TypeKind::Struct ||
                             am.type->kind == TypeKind::Union) &&
                            findMember(am.type, name, extra)) {
                            errorAt(dpos, "designator into an anonymous member is not supported");
                        }
                    }
                    errorAt(dpos, "no member named '" + name + "'");
                }
                if (target->type->kind == TypeKind::Union) target->kids.clear();
                targetIndex = found;
            }
        }
        if (designated) {
            expect("=");
            if (target != in) {
                // nested designation: initialise just that element
                initElement(target, targetIndex);
                // the next positional element follows the outermost designated one
            } else {
                if (t->kind == TypeKind::Union) in->kids.clear();
                initElement(in, targetIndex);
                index = targetIndex;
            }
            if (target != in) {
                // find the outermost index chosen: it is the first designator's index
                // (continuing after it is what C does)
            }
            ++index;
            continue;
        }
        if (t->kind == TypeKind::Struct) {
            while (index < memberCount(t) && t->members[static_cast<size_t>(index)].isBitField &&
                   t->members[static_cast<size_t>(index)].name.empty())
                ++index;
        }
        initElement(in, index);
        ++index;
    }
}

// A flexible array member takes an initialiser only in an object of static storage, and only
// as a member of the object itself (not of a struct or array within it), as with gcc. Returns
// the bytes the object then needs beyond its type's size.
int Parser::checkFlexibleInit(Init* in, FlexibleContext context) {
    int extra = 0;
    Type* t = in->type;
    for (auto& [index, kid] : in->kids) {
        const bool flexible = t->kind == TypeKind::Struct && t->members[index].isFlexible;
        if (!flexible) {
            if (t->kind == TypeKind::Array || t->kind == TypeKind::Struct ||
                t->kind == TypeKind::Union)
                checkFlexibleInit(kid.get(), FlexibleContext::Nested);
            continue;
        }
        if (context == FlexibleContext::Nested)
            errorAt(kid->pos, "initialization of a flexible array member in a nested context");
        if (context == FlexibleContext::Automatic)
            errorAt(kid->pos, "non-static initialization of a flexible array member");
        if (context == FlexibleContext::CompoundLiteral)
            errorAt(kid->pos, "initialization of a flexible array member in a compound literal "
                              "is not supported");
        Type* at = completeArrayFromInit(kid->type, kid.get());
        const long end =
            t->members[index].offset + static_cast<long>(at->arrayLen) * at->base->size;
        if (end > kMaxObjectSize)
            errorAt(kid->pos, "flexible array member initializer is too large");
        extra = std::max(0, static_cast<int>(end) - t->size);
    }
    return extra;
}

Type* Parser::completeArrayFromInit(Type* t, Init* in) {
    if (t->kind != TypeKind::Array || t->arrayLen >= 0) return t;
    if (in->type->kind == TypeKind::Array && in->type->arrayLen >= 0) return in->type;
    int n = std::max(in->kids.empty() ? 0 : in->kids.rbegin()->first + 1,
                     static_cast<int>(in->packed.size()));
    in->type = prog_.types.arrayOf(t->base, n);
    return in->type;
}

// A braced initialiser leaves what it does not name zero, so the whole object is cleared first.
void Parser::initializeLocal(Obj* v, Init* in, Node* lv, SourcePos pos, std::vector<Node*>& out) {
    if (!in->expr) {
        Node* z = prog_.newNode(NodeKind::MemZero, pos);
        z->var = v;
        z->type = prog_.types.voidT;
        v->addressTaken = true;
        out.push_back(z);
    }
    lowerLocalInit(in, lv, out);
}

void Parser::lowerLocalInit(Init* in, Node* lv, std::vector<Node*>& out) {
    expandString(in);
    expandPacked(in);
    SourcePos pos = lv->pos;
    if (in->expr) {
        Node* a = prog_.newNode(NodeKind::Assign, pos);
        a->lhs = lv;
        a->rhs = in->expr;
        a->type = lv->type;
        out.push_back(a);
        return;
    }
    Type* t = in->type;
    if (t->kind == TypeKind::Array) {
        for (auto& [i, kid] : in->kids) {
            Node* base = s_.rvalue(lv);
            Node* elem = s_.deref(s_.add(base, s_.num(i, pos), pos), pos);
            lowerLocalInit(kid.get(), elem, out);
        }
        return;
    }
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        for (auto& [i, kid] : in->kids) {
            const Member& m = t->members[static_cast<size_t>(i)];
            Node* mem = prog_.newNode(NodeKind::Member, pos);
            mem->lhs = lv;
            mem->member = &m;
            mem->type = m.type;
            lowerLocalInit(kid.get(), mem, out);
        }
    }
}

void Parser::writeStaticInit(Init* in, Obj* obj, int offset) {
    if (in->fromString) {
        std::copy(in->bytes.begin(), in->bytes.end(), obj->init.begin() + offset);
        return;
    }
    Type* t = in->type;
    if (in->expr) {
        Node* e = in->expr;
        if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
            // copy of a compound literal or another constant struct is not supported
            if (e->kind == NodeKind::Var && e->var->hasInit && !e->var->isLocal) {
                const size_t n = std::min(e->var->init.size(), static_cast<size_t>(t->size));
                for (size_t i = 0; i < n; ++i)
                    obj->init[static_cast<size_t>(offset) + i] = e->var->init[i];
                for (Relocation r : e->var->relocs) {
                    r.offset += offset;
                    obj->relocs.push_back(r);
                }
                return;
            }
            errorAt(e->pos, "initializer element is not a compile-time constant");
        }
        if (isFloating(t)) {
            auto f = s_.evalFloat(e);
            if (!f) errorAt(e->pos, "initializer element is not a compile-time constant");
            uint64_t bits;
            if (t->kind == TypeKind::Float) {
                float single = static_cast<float>(*f);
                uint32_t b32;
                std::memcpy(&b32, &single, 4);
                bits = b32;
            } else {
                std::memcpy(&bits, &*f, 8);
            }
            for (int b = 0; b < t->size; ++b)
                obj->init[static_cast<size_t>(offset + b)] = static_cast<uint8_t>(bits >> (8 * b));
            return;
        }
        auto v = s_.evalConst(e);
        if (!v) errorAt(e->pos, "initializer element is not a compile-time constant");
        if (v->symbol) {
            if (t->size != 4) errorAt(e->pos, "initializer element is not a compile-time constant");
            Relocation r;
            r.offset = offset;
            r.target = v->symbol;
            r.addend = v->value;
            obj->relocs.push_back(r);
            noteRef(v->symbol);
            return;
        }
        uint64_t x = static_cast<uint64_t>(v->value);
        for (int b = 0; b < t->size; ++b)
            obj->init[static_cast<size_t>(offset + b)] = static_cast<uint8_t>(x >> (8 * b));
        return;
    }
    if (t->kind == TypeKind::Array) {
        // as for an element's own constant node (see below)
        for (size_t i = 0; i < in->packed.size(); ++i) {
            const uint64_t x = static_cast<uint64_t>(in->packed[i].value);
            const size_t at = static_cast<size_t>(offset) + i * static_cast<size_t>(t->base->size);
            for (int b = 0; b < t->base->size; ++b)
                obj->init[at + static_cast<size_t>(b)] = static_cast<uint8_t>(x >> (8 * b));
        }
        for (auto& [i, kid] : in->kids)
            writeStaticInit(kid.get(), obj, offset + i * t->base->size);
        return;
    }
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        for (auto& [i, kid] : in->kids) {
            const Member& m = t->members[static_cast<size_t>(i)];
            if (m.isBitField) {
                if (!kid->expr) continue;
                auto v = s_.evalConst(kid->expr);
                if (!v || v->symbol)
                    errorAt(kid->expr->pos, "initializer element is not a compile-time constant");
                uint64_t unit = 0;
                size_t at = static_cast<size_t>(offset + m.offset);
                for (int b = 0; b < m.type->size; ++b)
                    unit |= static_cast<uint64_t>(obj->init[at + static_cast<size_t>(b)])
                            << (8 * b);
                uint64_t mask = m.bitWidth == 64 ? ~0ull : ((1ull << m.bitWidth) - 1u);
                unit &= ~(mask << m.bitOffset);
                unit |= (static_cast<uint64_t>(v->value) & mask) << m.bitOffset;
                for (int b = 0; b < m.type->size; ++b)
                    obj->init[at + static_cast<size_t>(b)] = static_cast<uint8_t>(unit >> (8 * b));
                continue;
            }
            writeStaticInit(kid.get(), obj, offset + m.offset);
        }
    }
}

void Parser::parseGlobalInit(Obj* obj) {
    Obj* savedOwner = refOwner_;
    refOwner_ = obj;
    auto in = makeInit(obj->type);
    initializer(in.get());
    obj->type = completeArrayFromInit(obj->type, in.get());
    if (!obj->type->isComplete) errorAt(obj->pos, "variable has incomplete type");
    obj->flexibleBytes =
        checkFlexibleInit(in.get(), obj->type->kind == TypeKind::Struct ? FlexibleContext::Static
                                                                        : FlexibleContext::Nested);
    obj->init.assign(static_cast<size_t>(obj->type->size + obj->flexibleBytes), 0);
    obj->relocs.clear();
    obj->hasInit = true;
    writeStaticInit(in.get(), obj, 0);
    refOwner_ = savedOwner;
}

// ---- statements ----

int Parser::labelFor(const std::string& name) {
    auto it = fnLabels_.find(name);
    if (it != fnLabels_.end()) return it->second;
    int l = prog_.newLabel();
    fnLabels_[name] = l;
    return l;
}

// A local aligned beyond what the stack pointer keeps: `v` becomes storage with room to align it,
// and a hidden pointer to the aligned part, set where the declaration runs, stands for it.
// Returns the object as an lvalue.
Node* Parser::placeOverAligned(Obj* v, const std::string& name, std::vector<Node*>& out) {
    const SourcePos pos = v->pos;
    Type* t = v->type;
    TypeArena& T = prog_.types;
    Obj* p = newLocal("", T.pointerTo(t), pos);
    v->type = T.arrayOf(T.charT, t->size + t->align - kStackAlignment);
    ScopeEntry& e = scopes_.back().names[name];
    e.var = p;
    e.throughPointer = true;
    Node* at = s_.cast(s_.addressOf(s_.var(v, pos), pos), T.uintT, pos);
    Node* up = s_.add(at, s_.num(t->align - 1, pos, T.uintT), pos);
    Node* aligned = s_.binary(NodeKind::BitAnd, up, s_.num(-t->align, pos, T.uintT), pos);
    out.push_back(s_.assign(s_.var(p, pos), s_.cast(aligned, p->type, pos), pos));
    return s_.deref(s_.var(p, pos), pos);
}

Node* Parser::localDeclaration() {
    SourcePos startPos = tok().pos;
    DeclSpec ds = declSpec(true);
    std::vector<Node*> inits;
    if (accept(";")) return prog_.newNode(NodeKind::Null, startPos);
    bool first = true;
    while (true) {
        if (!first) expect(",");
        first = false;
        std::string name;
        SourcePos np = tok().pos;
        Type* t = declarator(ds.type, name, np);
        t = declaredType(t, ds, name);
        if (name.empty()) errorAt(np, "declaration does not declare anything");
        for (Node* size : takeVlaSizes())
            inits.push_back(size);
        if (t->isVla && !ds.isTypedef && t->kind == TypeKind::Array) {
            if (ds.isStatic || ds.isExtern)
                errorAt(np, "storage size of '" + name + "' isn't constant");
            if (is("=")) errorAt(tok().pos, "variable-sized object may not be initialized");
            inits.push_back(declareVla(name, t, np));
        } else if (ds.isTypedef) {
            auto& names = scopes_.back().names;
            if (names.count(name)) errorAt(np, "redefinition of '" + name + "'");
            ScopeEntry e;
            e.typedefType = t;
            names[name] = e;
        } else if (t->kind == TypeKind::Func && is("{")) {
            errorAt(np, "nested functions are not supported");
        } else if (t->kind == TypeKind::Func || ds.isExtern) {
            // block-scope declaration of an external object or function
            Obj* o;
            auto it = scopes_.front().names.find(name);
            if (it != scopes_.front().names.end() && it->second.var) {
                o = it->second.var;
                if (!sameType(o->type, t)) errorAt(np, "conflicting types for '" + name + "'");
            } else {
                auto& g = scopes_.front().names;
                o = prog_.newObj();
                o->name = name;
                o->label = name;
                o->type = t;
                o->pos = np;
                o->isFunction = t->kind == TypeKind::Func;
                ScopeEntry ge;
                ge.var = o;
                g[name] = ge;
                prog_.globals.push_back(o);
            }
            ScopeEntry e;
            e.var = o;
            scopes_.back().names[name] = e;
        } else if (ds.isStatic) {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            Obj* o = prog_.newObj();
            o->name = name;
            o->label = name + "." + std::to_string(++staticCount_);
            o->type = t;
            o->pos = np;
            o->isLocal = false;
            o->isStatic = true;
            o->isDefined = true;
            o->isVolatile = ds.isVolatile;
            auto& names = scopes_.back().names;
            if (names.count(name)) errorAt(np, "redefinition of '" + name + "'");
            ScopeEntry e;
            e.var = o;
            names[name] = e;
            prog_.globals.push_back(o);
            noteRef(o);
            if (accept("=")) {
                parseGlobalInit(o);
                refOwner_ = fn_;
            } else {
                o->isTentative = true;
                if (!t->isComplete) errorAt(np, "variable '" + name + "' has incomplete type");
            }
        } else {
            if (t->kind == TypeKind::Void) errorAt(np, "variable '" + name + "' declared void");
            // The variable is in scope in its own initialiser (int *p = malloc(sizeof *p)).
            bool incompleteArray = t->kind == TypeKind::Array && t->arrayLen < 0;
            if (!t->isComplete && !(incompleteArray && is("=")))
                errorAt(np, "variable '" + name + "' has incomplete type");
            if (incompleteArray && t->align > kStackAlignment)
                errorAt(np, "an array of unknown size aligned beyond " +
                                std::to_string(kStackAlignment) + " bytes is not supported");
            Obj* v = newLocal(name, t, np);
            v->isVolatile = ds.isVolatile;
            Node* lv = t->align > kStackAlignment ? placeOverAligned(v, name, inits) : nullptr;
            if (accept("=")) {
                auto in = makeInit(t);
                initializer(in.get());
                t = completeArrayFromInit(t, in.get());
                if (!t->isComplete) errorAt(np, "variable '" + name + "' has incomplete type");
                checkFlexibleInit(in.get(), t->kind == TypeKind::Struct ? FlexibleContext::Automatic
                                                                        : FlexibleContext::Nested);
                if (!lv) v->type = t;
                initializeLocal(v, in.get(), lv ? lv : s_.var(v, np), np, inits);
            }
        }
        if (accept(";")) break;
    }
    Node* blk = prog_.newNode(NodeKind::Block, startPos);
    for (Node* e : inits) {
        Node* st = prog_.newNode(NodeKind::ExprStmt, e->pos);
        st->lhs = e;
        blk->body.push_back(st);
    }
    return blk;
}

Node* Parser::compoundStatement() {
    SourcePos pos = tok().pos;
    expect("{");
    Node* blk = prog_.newNode(NodeKind::Block, pos);
    enterScope();
    while (!accept("}")) {
        if (tok().kind == TokKind::End) errorAt(tok().pos, "expected '}' at end of input");
        if (isTypeStart(tok()) && !isAt(p_ + 1, ":"))
            blk->body.push_back(localDeclaration());
        else if (is("_Static_assert"))
            errorAt(tok().pos, "_Static_assert is not supported");
        else
            blk->body.push_back(statement());
    }
    // the storage of the block's variable length arrays goes back at its end
    if (vla_ != scopes_.back().vlaOnEntry)
        blk->body.push_back(stackRestore(scopes_.back().vlaOnEntry, tok().pos));
    leaveScope();
    return blk;
}

// The '(expression)' that decides an if, while or do-while.
Node* Parser::parenthesizedCondition() {
    expect("(");
    Node* cond = s_.condition(expr());
    expect(")");
    return cond;
}

// The statement a loop repeats, with 'break' and 'continue' bound to this loop while it is read.
void Parser::loopBody(Node* loop) {
    int outerBreak = breakLabel_, outerContinue = continueLabel_;
    VlaLevel *outerBreakVla = breakVla_, *outerContinueVla = continueVla_;
    loop->breakLabel = breakLabel_ = prog_.newLabel();
    loop->continueLabel = continueLabel_ = prog_.newLabel();
    breakVla_ = continueVla_ = vla_;
    loop->then = statement();
    breakLabel_ = outerBreak;
    continueLabel_ = outerContinue;
    breakVla_ = outerBreakVla;
    continueVla_ = outerContinueVla;
}

// 'break' or 'continue' after its keyword; `label` is negative outside a place it may stand.
Node* Parser::jumpStatement(NodeKind kind, int label, SourcePos pos, const char* misplaced) {
    if (label < 0) errorAt(pos, misplaced);
    Node* n = prog_.newNode(kind, pos);
    n->label = label;
    expect(";");
    // leaving the scope of variable length arrays gives their storage back
    VlaLevel* target = kind == NodeKind::Break ? breakVla_ : continueVla_;
    if (target == vla_) return n;
    Node* blk = prog_.newNode(NodeKind::Block, pos);
    blk->body = {stackRestore(target, pos), n};
    return blk;
}

// Steps through a comma-separated list up to its '}', which may follow a trailing comma.
bool Parser::moreInBraceList(bool& first) {
    if (accept("}")) return false;
    if (!first) {
        expect(",");
        if (accept("}")) return false;
    }
    first = false;
    return true;
}

Node* Parser::statement() {
    DepthGuard g(*this, tok().pos);
    SourcePos pos = tok().pos;
    if (is("{")) return compoundStatement();
    if (accept(";")) return prog_.newNode(NodeKind::Null, pos);
    if (accept("if")) {
        Node* n = prog_.newNode(NodeKind::If, pos);
        n->cond = parenthesizedCondition();
        n->then = statement();
        if (accept("else")) n->els = statement();
        return n;
    }
    if (accept("while")) {
        Node* n = prog_.newNode(NodeKind::For, pos);
        n->cond = parenthesizedCondition();
        loopBody(n);
        return n;
    }
    if (accept("do")) {
        Node* n = prog_.newNode(NodeKind::DoWhile, pos);
        loopBody(n);
        expect("while");
        n->cond = parenthesizedCondition();
        expect(";");
        return n;
    }
    if (accept("for")) {
        Node* n = prog_.newNode(NodeKind::For, pos);
        expect("(");
        enterScope();
        if (!accept(";")) {
            if (isTypeStart(tok())) {
                n->init = localDeclaration();
            } else {
                Node* e = prog_.newNode(NodeKind::ExprStmt, tok().pos);
                e->lhs = expr();
                n->init = e;
                expect(";");
            }
        }
        if (!is(";")) n->cond = s_.condition(expr());
        expect(";");
        if (!is(")")) {
            Node* e = prog_.newNode(NodeKind::ExprStmt, tok().pos);
            e->lhs = expr();
            n->inc = e;
        }
        expect(")");
        loopBody(n);
        leaveScope();
        return n;
    }
    if (accept("switch")) {
        Node* n = prog_.newNode(NodeKind::Switch, pos);
        expect("(");
        Node* c = s_.rvalue(expr());
        if (!isInteger(c->type)) errorAt(c->pos, "switch quantity is not an integer");
        n->cond = s_.cast(c, s_.promote(c->type), c->pos);
        expect(")");
        Node* sw = switch_;
        int sb = breakLabel_;
        VlaLevel *outerBreakVla = breakVla_, *outerSwitchVla = switchVla_;
        switch_ = n;
        breakVla_ = switchVla_ = vla_;
        n->breakLabel = breakLabel_ = prog_.newLabel();
        n->then = statement();
        caseRanges_.erase(n);
        switch_ = sw;
        breakLabel_ = sb;
        breakVla_ = outerBreakVla;
        switchVla_ = outerSwitchVla;
        return n;
    }
    if (accept("case")) {
        if (!switch_) errorAt(pos, "'case' statement not in switch statement");
        if (vla_ != switchVla_)
            errorAt(pos, "switch jumps into scope of identifier with variably modified type");
        SourcePos vpos = tok().pos;
        Node* sw = switch_;
        int64_t v, hi;
        if (is64(sw->cond->type)) {
            // the value converted to the controlling expression's type, in full
            auto value64 = [&] {
                SourcePos p = tok().pos;
                Node* e = conditionalExpr();
                if (!isInteger(e->type))
                    errorAt(p, "expression is not an integer constant expression");
                auto c = s_.evalConst(s_.cast(e, sw->cond->type, p));
                if (!c || c->symbol) errorAt(p, "expression is not an integer constant expression");
                return c->value;
            };
            v = hi = value64();
            if (accept("...")) hi = value64();
        } else {
            v = constExpr();
            hi = v;
            if (accept("...")) hi = constExpr();
        }
        expect(":");
        {
            // the ranges so far are disjoint: only the last one starting at or below hi can
            // reach v
            std::map<int64_t, int64_t>& ranges = caseRanges_[sw];
            auto below = ranges.upper_bound(hi);
            if (below != ranges.begin() && std::prev(below)->second >= v)
                errorAt(vpos, "duplicate case value");
        }
        if (sw->cases.size() > 100000) errorAt(vpos, "too many case labels");
        Node* n = prog_.newNode(NodeKind::Case, pos);
        n->caseLow = v;
        n->caseHigh = hi;
        if (hi < v) errorAt(vpos, "empty case range");
        n->label = prog_.newLabel();
        sw->cases.push_back(n);
        caseRanges_[sw].emplace(v, hi);
        n->then = is("}") ? prog_.newNode(NodeKind::Null, pos) : statement();
        return n;
    }
    if (accept("default")) {
        if (!switch_) errorAt(pos, "'default' statement not in switch statement");
        if (vla_ != switchVla_)
            errorAt(pos, "switch jumps into scope of identifier with variably modified type");
        expect(":");
        if (switch_->defaultCase) errorAt(pos, "multiple default labels in one switch");
        Node* n = prog_.newNode(NodeKind::Case, pos);
        n->label = prog_.newLabel();
        switch_->defaultCase = n;
        n->then = is("}") ? prog_.newNode(NodeKind::Null, pos) : statement();
        return n;
    }
    if (accept("break"))
        return jumpStatement(NodeKind::Break, breakLabel_, pos,
                             "'break' statement not in loop or switch statement");
    if (accept("continue"))
        return jumpStatement(NodeKind::Continue, continueLabel_, pos,
                             "'continue' statement not in loop statement");
    if (accept("goto")) {
        if (is("*")) errorAt(pos, "computed goto is not supported");
        std::string name = expectIdent();
        Node* n = prog_.newNode(NodeKind::Goto, pos);
        n->label = labelFor(name);
        if (!gotoUses_.count(name)) gotoUses_[name] = pos;
        gotoSites_.push_back({n, vla_, name});
        expect(";");
        return n;
    }
    if (accept("return")) {
        Node* n = prog_.newNode(NodeKind::Return, pos);
        Type* rt = fn_->type->base;
        if (!is(";")) {
            Node* e = expr();
            if (rt->kind == TypeKind::Void) {
                if (s_.rvalue(e)->type->kind != TypeKind::Void)
                    errorAt(pos, "void function should not return a value");
                n->lhs = e;
            } else {
                n->lhs = s_.implicitConvert(e, rt, pos, "return");
            }
        } else if (rt->kind != TypeKind::Void) {
            // allowed in C89 style; the value is undefined
        }
        expect(";");
        return n;
    }
    if (is("__asm__") || is("asm") || is("__asm")) errorAt(pos, "inline assembly is not supported");
    if (tok().kind == TokKind::Ident && isAt(p_ + 1, ":")) {
        std::string name = tok().text;
        advance();
        advance();
        if (labelDefined_[name]) errorAt(pos, "redefinition of label '" + name + "'");
        labelDefined_[name] = true;
        labelVla_[name] = vla_;
        Node* n = prog_.newNode(NodeKind::Label, pos);
        n->label = labelFor(name);
        skipAttributes();
        n->then = is("}") ? prog_.newNode(NodeKind::Null, pos) : statement();
        return n;
    }
    Node* n = prog_.newNode(NodeKind::ExprStmt, pos);
    n->lhs = expr();
    expect(";");
    return n;
}

// ---- expressions ----

Node* Parser::expr() {
    DepthGuard g(*this, tok().pos);
    Node* e = assignment();
    while (is(",")) {
        SourcePos pos = tok().pos;
        advance();
        e = s_.comma(e, assignment(), pos);
    }
    return e;
}

Node* Parser::assignment() {
    DepthGuard g(*this, tok().pos);
    Node* l = conditionalExpr();
    SourcePos pos = tok().pos;
    if (accept("=")) return s_.assign(l, assignment(), pos);
    static const std::pair<const char*, NodeKind> ops[] = {
        {"+=", NodeKind::Add},   {"-=", NodeKind::Sub},    {"*=", NodeKind::Mul},
        {"/=", NodeKind::Div},   {"%=", NodeKind::Mod},    {"&=", NodeKind::BitAnd},
        {"|=", NodeKind::BitOr}, {"^=", NodeKind::BitXor}, {"<<=", NodeKind::Shl},
        {">>=", NodeKind::Shr}};
    for (auto& [s, k] : ops)
        if (accept(s)) return s_.opAssign(k, l, assignment(), pos);
    return l;
}

Node* Parser::conditionalExpr() {
    DepthGuard g(*this, tok().pos);
    Node* c = binaryExpr(0);
    SourcePos pos = tok().pos;
    if (!accept("?")) return c;
    if (is(":"))
        errorAt(tok().pos, "the GNU '?:' operator without a middle operand is not supported");
    Node* a = expr();
    expect(":");
    Node* b = conditionalExpr();
    return s_.conditional(c, a, b, pos);
}

Node* Parser::binaryExpr(int prec) {
    static const struct {
        const char* op;
        int prec;
    } table[] = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
                 {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
                 {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
    Node* l = castExpr();
    while (true) {
        if (tok().kind != TokKind::Punct) return l;
        int found = -1;
        for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i)
            if (tok().text == table[i].op && table[i].prec > prec) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) return l;
        std::string op = table[found].op;
        SourcePos pos = tok().pos;
        advance();
        DepthGuard g(*this, pos);
        Node* r = binaryExpr(table[found].prec);
        Node* const left = l;
        if (op == "||")
            l = s_.logical(NodeKind::LogOr, l, r, pos);
        else if (op == "&&")
            l = s_.logical(NodeKind::LogAnd, l, r, pos);
        else if (op == "|")
            l = s_.binary(NodeKind::BitOr, l, r, pos);
        else if (op == "^")
            l = s_.binary(NodeKind::BitXor, l, r, pos);
        else if (op == "&")
            l = s_.binary(NodeKind::BitAnd, l, r, pos);
        else if (op == "==")
            l = s_.compare(NodeKind::Eq, l, r, pos);
        else if (op == "!=")
            l = s_.compare(NodeKind::Ne, l, r, pos);
        else if (op == "<")
            l = s_.compare(NodeKind::Lt, l, r, pos);
        else if (op == ">")
            l = s_.compare(NodeKind::Lt, r, l, pos);
        else if (op == "<=")
            l = s_.compare(NodeKind::Le, l, r, pos);
        else if (op == ">=")
            l = s_.compare(NodeKind::Le, r, l, pos);
        else if (op == "<<")
            l = s_.binary(NodeKind::Shl, l, r, pos);
        else if (op == ">>")
            l = s_.binary(NodeKind::Shr, l, r, pos);
        else if (op == "+")
            l = s_.add(l, r, pos);
        else if (op == "-")
            l = s_.sub(l, r, pos);
        else if (op == "*")
            l = s_.binary(NodeKind::Mul, l, r, pos);
        else if (op == "/")
            l = s_.binary(NodeKind::Div, l, r, pos);
        else
            l = s_.binary(NodeKind::Mod, l, r, pos);
        // Constants folded into a new one are held by nothing else: a long constant expression
        // takes no more nodes than a short one.
        if (isConstant(l) && isConstant(left) && isConstant(r) && l != left && l != r) {
            prog_.releaseNode(left);
            prog_.releaseNode(r);
        }
    }
}

Node* Parser::castExpr() {
    DepthGuard g(*this, tok().pos);
    if (is("(") && isTypeStart(peek())) {
        SourcePos pos = tok().pos;
        advance();
        Type* t = parseTypeName();
        expect(")");
        const std::vector<Node*> sizes = takeVlaSizes();
        if (!sizes.empty()) {
            if (is("{")) errorAt(pos, "compound literal has variable size");
            return withVlaSizes(sizes, castTo(t, castExpr(), pos));
        }
        if (is("{")) return postfixExpr(compoundLiteral(t, pos));
        return castTo(t, castExpr(), pos);
    }
    return unaryExpr();
}

Node* Parser::castTo(Type* t, Node* e, const SourcePos& pos) {
    if (t->kind != TypeKind::Void && !isScalar(t))
        errorAt(pos, "cast to non-scalar type '" + typeName(t) + "'");
    Node* r = s_.rvalue(e);
    if (t->kind != TypeKind::Void && !isScalar(r->type))
        errorAt(pos, "cannot cast '" + typeName(r->type) + "' to '" + typeName(t) + "'");
    Node* c = s_.cast(r, t, pos);
    if (c == r && r->type == t && t->kind != TypeKind::Void) {
        // keep a cast node so that the result is not an lvalue
        Node* n = prog_.newNode(NodeKind::Cast, pos);
        n->type = t;
        n->lhs = r;
        return n;
    }
    return c;
}

Node* Parser::compoundLiteral(Type* t, const SourcePos& pos) {
    auto in = makeInit(t);
    initializer(in.get());
    t = completeArrayFromInit(t, in.get());
    checkFlexibleInit(in.get(), t->kind == TypeKind::Struct ? FlexibleContext::CompoundLiteral
                                                            : FlexibleContext::Nested);
    if (!fn_) {
        Obj* o = prog_.newObj();
        o->label = "C." + std::to_string(prog_.newLabel());
        o->type = t;
        o->pos = pos;
        o->isStatic = true;
        o->isDefined = true;
        prog_.globals.push_back(o);
        o->init.assign(static_cast<size_t>(t->size), 0);
        o->hasInit = true;
        writeStaticInit(in.get(), o, 0);
        noteRef(o);
        return s_.var(o, pos);
    }
    Obj* v = newLocal("", t, pos);
    Node* lv = s_.var(v, pos);
    std::vector<Node*> inits;
    initializeLocal(v, in.get(), lv, pos, inits);
    if (inits.size() > 512) errorAt(pos, "compound literal initializer is too large");
    Node* acc = nullptr;
    for (Node* e : inits) {
        if (!acc) {
            acc = e;
            continue;
        }
        Node* n = prog_.newNode(NodeKind::Comma, pos);
        n->lhs = acc;
        n->rhs = e;
        n->type = e->type;
        acc = n;
    }
    if (!acc) return lv;
    // (init, var): the value is the object itself, still an lvalue through Deref(Addr)
    v->addressTaken = true;
    Node* addr = s_.addressOf(s_.var(v, pos), pos);
    Node* c = prog_.newNode(NodeKind::Comma, pos);
    c->lhs = acc;
    c->rhs = addr;
    c->type = addr->type;
    Node* d = prog_.newNode(NodeKind::Deref, pos);
    d->lhs = c;
    d->type = t;
    return d;
}

Node* Parser::unaryExpr() {
    DepthGuard g(*this, tok().pos);
    SourcePos pos = tok().pos;
    if (accept("+")) {
        Node* e = s_.rvalue(castExpr());
        if (!isArithmetic(e->type))
            errorAt(pos, "invalid argument type '" + typeName(e->type) + "' to unary '+'");
        return s_.cast(e, s_.promote(e->type), pos);
    }
    if (accept("-")) return s_.unary(NodeKind::Neg, castExpr(), pos);
    if (accept("!")) return s_.unary(NodeKind::Not, castExpr(), pos);
    if (accept("~")) return s_.unary(NodeKind::BitNot, castExpr(), pos);
    if (is("&&") && peek().kind == TokKind::Ident)
        errorAt(pos, "label addresses (computed goto) are not supported");
    if (accept("&")) {
        Node* e = castExpr();
        return s_.addressOf(e, pos);
    }
    if (accept("*")) return s_.deref(castExpr(), pos);
    if (accept("++")) return s_.incDec(unaryExpr(), true, true, pos);
    if (accept("--")) return s_.incDec(unaryExpr(), true, false, pos);
    if (is("&&")) errorAt(pos, "labels as values are not supported");
    if (is("sizeof") || is("_Alignof") || is("__alignof__")) {
        bool isAlign = !is("sizeof");
        advance();
        Type* t;
        std::vector<Node*> sizes;
        Node* operand = nullptr;
        if (is("(") && isTypeStart(peek())) {
            advance();
            t = parseTypeName();
            expect(")");
            sizes = takeVlaSizes();
            if (is("{")) {
                t = compoundLiteral(t, pos)->type;
            }
        } else {
            // The operand is evaluated only when it is a variable length array: only then does
            // what it refers to count for the link step.
            Obj* savedOwner = refOwner_;
            Obj operandRefs;
            refOwner_ = savedOwner ? &operandRefs : nullptr;
            operand = unaryExpr();
            t = operand->type;
            refOwner_ = savedOwner;
            if (savedOwner && t->isVla && !isAlign)
                savedOwner->refs.insert(operandRefs.refs.begin(), operandRefs.refs.end());
        }
        if (!t->isComplete || t->kind == TypeKind::Func)
            errorAt(pos,
                    "invalid application of 'sizeof' to an incomplete type '" + typeName(t) + "'");
        if (t->isVla && !isAlign) {
            // known at run time only
            if (!t->vlaSize) errorAt(pos, "'sizeof' applied to an array of unspecified size");
            Node* size = withVlaSizes(sizes, s_.var(t->vlaSize, pos));
            return operand ? s_.comma(operand, size, pos) : size;
        }
        return s_.num(isAlign ? t->align : t->size, pos, prog_.types.uintT);
    }
    return postfixExpr(primary());
}

Node* Parser::postfixExpr(Node* e) {
    int steps = 0;
    while (true) {
        if (++steps > 4 * kMaxDepth) errorAt(tok().pos, "expression is too complex");
        SourcePos pos = tok().pos;
        if (accept("[")) {
            Node* idx = expr();
            expect("]");
            e = s_.deref(s_.add(e, idx, pos), pos);
            continue;
        }
        if (accept("(")) {
            std::vector<Node*> args;
            if (!accept(")")) {
                while (true) {
                    args.push_back(assignment());
                    if (args.size() > 200) errorAt(pos, "too many arguments");
                    if (accept(")")) break;
                    expect(",");
                }
            }
            e = s_.call(e, std::move(args), pos, fn_);
            continue;
        }
        if (accept(".")) {
            e = s_.member(e, expectIdent(), pos);
            continue;
        }
        if (accept("->")) {
            Node* r = s_.rvalue(e);
            if (r->type->kind != TypeKind::Ptr)
                errorAt(pos, "member reference type '" + typeName(r->type) + "' is not a pointer");
            e = s_.member(s_.deref(r, pos), expectIdent(), pos);
            continue;
        }
        if (accept("++")) {
            e = s_.incDec(e, false, true, pos);
            continue;
        }
        if (accept("--")) {
            e = s_.incDec(e, false, false, pos);
            continue;
        }
        return e;
    }
}

Node* Parser::stringLiteral() {
    SourcePos pos = tok().pos;
    std::string bytes;
    bool wide = false;
    char kind = 0;
    while (tok().kind == TokKind::Str) {
        bytes += tok().text;
        wide = wide || tok().isWide;
        if (!kind) kind = tok().wideKind;
        advance();
    }
    Obj* s = addString(bytes, pos);
    if (wide) {
        // an array of wchar_t (int), char16_t or char32_t, little-endian
        const std::vector<int32_t> chars = wideUnits(stringCharacters(bytes, true), kind);
        Type* unit = kind == 'u'   ? prog_.types.ushortT
                     : kind == 'U' ? prog_.types.uintT
                                   : prog_.types.intT;
        const size_t width = static_cast<size_t>(unit->size);
        s->type = prog_.types.arrayOf(unit, static_cast<int>(chars.size()) + 1);
        s->init.assign((chars.size() + 1) * width, 0);
        for (size_t i = 0; i < chars.size(); ++i)
            for (size_t k = 0; k < width; ++k)
                s->init[i * width + k] =
                    static_cast<uint8_t>(static_cast<uint32_t>(chars[i]) >> (8 * k));
    }
    noteRef(s);
    return s_.var(s, pos);
}

// GNU built-ins that stand for the library function of the same name without the prefix.
const std::set<std::string> kLibraryBuiltins = {
    "memcpy", "memmove", "memset",   "memcmp",  "memchr",  "strlen",  "strcmp",  "strncmp",
    "strcpy", "strncpy", "strcat",   "strncat", "strchr",  "strrchr", "strstr",  "abs",
    "labs",   "llabs",   "fabs",     "fabsf",   "sqrt",    "sqrtf",   "floor",   "ceil",
    "printf", "sprintf", "snprintf", "puts",    "putchar", "malloc",  "calloc",  "realloc",
    "free",   "abort",   "exit",     "isdigit", "isalpha", "isspace", "toupper", "tolower"};

// GNU built-ins with a meaning of their own; null when `name` is none of them. The call's '('
// is the current token.
Node* Parser::builtinCall(const std::string& name, const SourcePos& pos) {
    TypeArena& T = prog_.types;
    auto arguments = [&](size_t count) {
        expect("(");
        std::vector<Node*> args;
        for (size_t i = 0; i < count; ++i) {
            if (i) expect(",");
            args.push_back(assignment());
        }
        expect(")");
        return args;
    };
    if (name == "__builtin_expect" || name == "__builtin_expect_with_probability") {
        auto args = arguments(name == "__builtin_expect" ? 2 : 3);
        return s_.cast(args[0], T.longT, pos);
    }
    if (name == "__builtin_assume_aligned") {
        auto args = arguments(2);
        return s_.cast(args[0], T.pointerTo(T.voidT), pos);
    }
    if (name == "__builtin_unreachable") {
        arguments(0);
        return s_.cast(s_.num(0, pos), T.voidT, pos);
    }
    if (name == "__builtin_trap") {
        // ends the run as abort() does
        arguments(0);
        Node* n = prog_.newNode(NodeKind::Halt, pos);
        n->lhs = s_.num(134, pos);
        n->type = T.voidT;
        return n;
    }
    if (name == "__builtin_constant_p") {
        auto args = arguments(1);
        Node* e = s_.rvalue(args[0]);
        bool constant = e->kind == NodeKind::FNum || (s_.evalConst(e) && !s_.evalConst(e)->symbol);
        return s_.num(constant ? 1 : 0, pos);
    }
    if (name == "__builtin_types_compatible_p") {
        expect("(");
        Type* a = parseTypeName();
        expect(",");
        Type* b = parseTypeName();
        expect(")");
        // top-level qualifiers are ignored
        return s_.num(sameType(T.qualified(a, false), T.qualified(b, false)) ? 1 : 0, pos);
    }
    // Bit counts: functions of corvida.h.
    static const std::map<std::string, std::string> bitFunctions = {
        {"__builtin_clz", "__corvida_clz"},
        {"__builtin_clzl", "__corvida_clz"},
        {"__builtin_ctz", "__corvida_ctz"},
        {"__builtin_ctzl", "__corvida_ctz"},
        {"__builtin_popcount", "__corvida_popcount"},
        {"__builtin_popcountl", "__corvida_popcount"},
        {"__builtin_clzll", "__corvida_clzll"},
        {"__builtin_ctzll", "__corvida_ctzll"},
        {"__builtin_popcountll", "__corvida_popcountll"},
        {"__builtin_bswap32", "__corvida_bswap32"},
        {"__builtin_bswap16", "__corvida_bswap16"},
        {"__builtin_parity", "__corvida_parity"},
        {"__builtin_ffs", "__corvida_ffs"}};
    auto f = bitFunctions.find(name);
    if (f == bitFunctions.end()) return nullptr;
    auto args = arguments(1);
    return s_.call(s_.var(runtimeFunction(f->second, pos), pos), std::move(args), pos, fn_);
}

// Compatible with the same qualifiers at every level of pointers (char * is not const char *).
static bool sameQualifiedType(const Type* a, const Type* b) {
    if (a->isConst != b->isConst) return false;
    if (a->kind == TypeKind::Ptr && b->kind == TypeKind::Ptr)
        return sameQualifiedType(a->base, b->base);
    return sameType(a, b);
}

// _Generic(controlling, type: expr, ..., default: expr): the expression whose type matches the
// controlling expression's type after lvalue conversion.
Node* Parser::genericSelection(const SourcePos& pos) {
    TypeArena& T = prog_.types;
    expect("(");
    Node* control = s_.rvalue(assignment());
    Type* ct = T.qualified(control->type, false);
    Node* chosen = nullptr;
    Node* fallback = nullptr;
    while (accept(",")) {
        SourcePos apos = tok().pos;
        if (accept("default")) {
            expect(":");
            if (fallback) errorAt(apos, "duplicate default association in '_Generic'");
            fallback = assignment();
            continue;
        }
        Type* at = parseTypeName();
        expect(":");
        Node* e = assignment();
        if (!chosen && sameQualifiedType(T.qualified(at, false), ct)) chosen = e;
    }
    expect(")");
    if (!chosen) chosen = fallback;
    if (!chosen)
        errorAt(pos, "'_Generic' selector of type '" + typeName(ct) +
                         "' is not compatible with any association");
    return chosen;
}

Node* Parser::primary() {
    DepthGuard g(*this, tok().pos);
    const Token& t = tok();
    SourcePos pos = t.pos;
    if (t.kind == TokKind::Num && t.isFloating) {
        Node* n = s_.fnum(t.fvalue, pos, t.isSingle ? prog_.types.floatT : prog_.types.doubleT);
        advance();
        return n;
    }
    if (t.kind == TokKind::Num) {
        TypeArena& T = prog_.types;
        Type* ty = t.isLongLong ? (t.isUnsigned ? T.ullongT : T.llongT)
                   : t.isLong   ? (t.isUnsigned ? T.ulongT : T.longT)
                                : (t.isUnsigned ? T.uintT : T.intT);
        if (t.isLongLong) {
            advance();
            return s_.num64(static_cast<int64_t>(t.value), pos, ty);
        }
        int32_t v = static_cast<int32_t>(t.value);
        advance();
        return s_.num(v, pos, ty);
    }
    if (t.kind == TokKind::Char) {
        int32_t v = static_cast<int32_t>(t.value);
        const char kind = t.wideKind;
        advance();
        if (kind == 'u') return s_.num(v & 0xFFFF, pos, prog_.types.ushortT);
        if (kind == 'U') return s_.num(v, pos, prog_.types.uintT);
        return s_.num(v, pos);
    }
    if (t.kind == TokKind::Str) return stringLiteral();
    if (accept("(")) {
        if (is("{")) {
            // GNU statement expression: the value of its last expression statement
            if (!fn_) errorAt(pos, "statement expression outside a function");
            Node* blk = compoundStatement();
            expect(")");
            Node* n = prog_.newNode(NodeKind::StmtExpr, pos);
            n->body = std::move(blk->body);
            n->type = prog_.types.voidT;
            if (!n->body.empty() && n->body.back()->kind == NodeKind::ExprStmt) {
                Node* last = s_.rvalue(n->body.back()->lhs);
                n->body.back()->lhs = last;
                n->type = last->type;
            }
            return n;
        }
        Node* e = expr();
        expect(")");
        return e;
    }
    if (t.kind == TokKind::Keyword) {
        if (accept("__builtin_va_start")) {
            expect("(");
            Node* ap = assignment();
            expect(",");
            SourcePos lp = tok().pos;
            assignment();
            expect(")");
            if (!fn_ || !fn_->type->isVariadic)
                errorAt(lp, "'va_start' used in a function with fixed arguments");
            Node* n = prog_.newNode(NodeKind::VaStart, pos);
            n->lhs = ap;
            if (!s_.isLvalue(ap) || ap->type->kind != TypeKind::Ptr)
                errorAt(pos, "first argument to 'va_start' must be a 'va_list' object");
            n->type = prog_.types.voidT;
            return n;
        }
        if (accept("__builtin_va_arg")) {
            expect("(");
            Node* ap = assignment();
            expect(",");
            Type* ty = parseTypeName();
            expect(")");
            if (!s_.isLvalue(ap) || ap->type->kind != TypeKind::Ptr)
                errorAt(pos, "first argument to 'va_arg' must be a 'va_list' object");
            if (!ty->isComplete || ty->kind == TypeKind::Void || ty->kind == TypeKind::Array ||
                ty->kind == TypeKind::Func)
                errorAt(pos, "invalid type in 'va_arg'");
            // *(T*)((ap += words*4) - words*4): variable arguments are packed words
            int words = (ty->size + 3) / 4;
            Node* bump = s_.opAssign(NodeKind::Add, ap, s_.num(words * 4, pos), pos);
            Node* back = s_.sub(bump, s_.num(words * 4, pos), pos);
            Node* p = s_.cast(back, prog_.types.pointerTo(ty), pos);
            Node* d = s_.deref(p, pos);
            return d;
        }
        if (accept("__builtin_va_end")) {
            expect("(");
            Node* ap = assignment();
            expect(")");
            return s_.cast(ap, prog_.types.voidT, pos);
        }
        if (accept("__builtin_va_copy")) {
            expect("(");
            Node* d = assignment();
            expect(",");
            Node* src = assignment();
            expect(")");
            return s_.cast(s_.assign(d, src, pos), prog_.types.voidT, pos);
        }
        if (accept("__builtin_offsetof")) {
            expect("(");
            Type* st = parseTypeName();
            expect(",");
            Node* base = s_.cast(s_.num(0, pos), prog_.types.pointerTo(st), pos);
            Node* e = s_.deref(base, pos);
            e = s_.member(e, expectIdent(), pos);
            while (true) {
                SourcePos mp = tok().pos;
                if (accept(".")) {
                    e = s_.member(e, expectIdent(), mp);
                } else if (accept("[")) {
                    Node* idx = expr();
                    expect("]");
                    e = s_.deref(s_.add(e, idx, mp), mp);
                } else {
                    break;
                }
            }
            expect(")");
            Node* a = s_.addressOf(e, pos);
            auto v = s_.evalConst(a);
            if (!v || v->symbol) errorAt(pos, "invalid offsetof");
            return s_.num(v->value, pos, prog_.types.uintT);
        }
        if (is("__asm__") || is("asm") || is("__asm"))
            errorAt(pos, "inline assembly is not supported");
    }
    if (t.kind == TokKind::Ident) {
        std::string name = t.text;
        advance();
        if (name == "_Generic") return genericSelection(pos);
        if (name.rfind("__builtin_", 0) == 0 && is("(")) {
            if (Node* b = builtinCall(name, pos)) return b;
            // the library function of the same name
            std::string plain = name.substr(10);
            if (kLibraryBuiltins.count(plain)) {
                ScopeEntry* lib = lookup(plain);
                if (!lib || !lib->var || !lib->var->isFunction)
                    errorAt(pos, "'" + name + "' needs the declaration of '" + plain +
                                     "' (include its header)");
                noteRef(lib->var);
                return s_.var(lib->var, pos);
            }
        }
        if (name == "__builtin_corvida_exit" && is("(")) {
            // exit(): the status becomes the program's result
            advance();
            Node* n = prog_.newNode(NodeKind::Halt, pos);
            n->lhs = s_.cast(assignment(), prog_.types.intT, pos);
            n->type = prog_.types.voidT;
            expect(")");
            return n;
        }
        ScopeEntry* e = lookup(name);
        if (!e && is("(")) e = implicitDeclaration(name, pos);
        if (!e) errorAt(pos, "use of undeclared identifier '" + name + "'");
        if (e->isEnumConst) return s_.num(e->enumValue, pos);
        if (e->typedefType)
            errorAt(pos, "unexpected type name '" + name + "': expected expression");
        if (!e->var->isLocal) noteRef(e->var);
        if (e->var->isLocal && !e->var->isStatic) ++e->var->useWeight;
        if (e->throughPointer) return s_.deref(s_.var(e->var, pos), pos);
        return s_.var(e->var, pos);
    }
    errorAt(pos, "expected expression before " + describe(t));
}

void Parser::run() {
    while (tok().kind != TokKind::End)
        globalDeclaration();
}

} // namespace

SourcePos parseProgram(Lexer& lexer, Program& prog) {
    Parser p(lexer, prog);
    p.run();
    return p.endPos();
}

} // namespace corvida::lcc

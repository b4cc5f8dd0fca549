// The parser's shared parts: its limits, scopes, declaration specifiers, initialiser trees and
// the Parser class, whose member functions the parse_*.cpp files define by subject.
#pragma once

#include "parser.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvida::lcc::parsing {

constexpr int kMaxDepth = 150; // nesting of expressions, statements and declarators
constexpr int kMaxObjectSize = 1 << 24;
// What 'aligned' without a value asks for: the largest alignment of a type here (double).
constexpr int kBiggestAlignment = 8;
constexpr int kMaxAlignment = 4096;
// Frames and stack allocations are multiples of this: locals aligned up to it are placed by frame
// offset; beyond it, at run time (the stack's start has no particular alignment of its own).
constexpr int kStackAlignment = 8;
constexpr int kMaxTypeDepth = 100; // pointer, array and function levels in one type

inline bool isConstant(const Node* n) {
    return n->kind == NodeKind::Num || n->kind == NodeKind::FNum;
}

struct ScopeEntry {
    Obj* var = nullptr;
    bool throughPointer = false; // `var` points to the object (see placeOverAligned)
    Type* typedefType = nullptr;
    // The typedef's specifiers said volatile: objects declared with its name are volatile too.
    bool typedefVolatile = false;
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
        s_.hiddenLocal = [this](Type* t, const SourcePos& pos) { return newLocal("", t, pos); };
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
    bool staticLocalSeen_ = false; // in the function being defined
    bool noinlineSeen_ = false;    // in the file-scope declaration being read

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
    std::vector<Node*> alignedParameterCopies(Obj* f);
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
    enum class FlexibleContext { Static, Automatic, Nested }; // Automatic: compound literals too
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
    // Adjacent string literals read as one: their bytes (UTF-8), whether any is wide, and the
    // first wide one's prefix ('L', 'u' or 'U'; 0 when none is wide).
    struct AdjacentStrings {
        std::string bytes;
        bool wide = false;
        char kind = 0;
    };
    AdjacentStrings adjacentStrings();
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

// The code units of a wide string: UTF-16 for char16_t (u""), else one per code point.
std::vector<int32_t> wideUnits(const std::vector<int32_t>& points, char kind);
// The characters of adjacent string literals: bytes, or code points when any is wide.
std::vector<int32_t> stringCharacters(const std::string& text, bool wide);
// Whether __builtin_`plain` stands for the library function `plain`.
bool isLibraryBuiltin(const std::string& plain);

} // namespace corvida::lcc::parsing

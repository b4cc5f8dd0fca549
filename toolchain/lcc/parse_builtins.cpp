// GNU built-in functions and _Generic selections.
#include "parser_internal.h"

#include <set>

namespace corvida::lcc::parsing {

namespace {

// GNU built-ins that stand for the library function of the same name without the prefix.
const std::set<std::string> kLibraryBuiltins = {
    "memcpy", "memmove", "memset",   "memcmp",  "memchr",  "strlen",  "strcmp",  "strncmp",
    "strcpy", "strncpy", "strcat",   "strncat", "strchr",  "strrchr", "strstr",  "abs",
    "labs",   "llabs",   "fabs",     "fabsf",   "sqrt",    "sqrtf",   "floor",   "ceil",
    "printf", "sprintf", "snprintf", "puts",    "putchar", "malloc",  "calloc",  "realloc",
    "free",   "abort",   "exit",     "isdigit", "isalpha", "isspace", "toupper", "tolower"};

} // namespace

bool isLibraryBuiltin(const std::string& plain) {
    return kLibraryBuiltins.count(plain) != 0;
}

//   '__builtin_' identifier '(' argument-expression-list(opt) ')'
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

//   generic-selection: '_Generic' '(' assignment-expression ',' generic-assoc-list ')'
//   generic-association: ( type-name | 'default' ) ':' assignment-expression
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

} // namespace corvida::lcc::parsing

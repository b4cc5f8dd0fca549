// Declarators and type names: pointers, array and function suffixes and parameter lists.
#include "parser_internal.h"

#include <algorithm>

namespace corvida::lcc::parsing {

//   direct-declarator: direct-declarator '[' type-qualifier-list(opt) 'static'(opt)
//                          assignment-expression(opt) ']'
//                      direct-declarator '[' '*' ']'
//                      direct-declarator '(' parameter-type-list ')'
// (the suffixes after the name, innermost first)
Type* Parser::typeSuffix(Type* base) {
    // Suffixes are read by recursion, one call per '[...]', so a long run of dimensions nests as
    // deep as it is long.
    DepthGuard g(*this, tok().pos);
    if (is("(")) {
        advance();
        // A parameter list ends the run of suffixes: base becomes the return type as it stands,
        // and a further '(' or '[' after the ')' is left to the caller.
        return paramList(base);
    }
    if (is("[")) {
        SourcePos pos = tok().pos;
        advance();
        // These words are read and dropped, so 'a[static 4]' gives the same type as 'a[4]'.
        while (is("static") || is("const") || is("restrict") || is("__restrict") || is("volatile"))
            advance();
        // -1 stands for a length that was not written, as in '[]'.
        int len = -1;
        Node* runtimeLen = nullptr;
        bool unspecified = false; // '[*]'
        // The token after the '*' decides: '[*]' is an unspecified size, while '[*p]' is an
        // ordinary length expression.
        if (is("*") && isAt(p_ + 1, "]")) {
            if (paramListDepth_ == 0)
                errorAt(pos, "'[*]' not allowed in other than function prototype scope");
            advance();
            unspecified = true;
        } else if (!is("]")) {
            Node* e = assignment();
            if (!isInteger(e->type)) errorAt(pos, "size of array has non-integer type");
            auto v = s_.evalConst(e);
            // A length without a constant value, or one that depends on a symbol's address, is
            // kept as an expression for run time.
            if (!v || v->symbol) {
                runtimeLen = e;
            } else {
                // Both ends of the range are checked before the value is stored in the int len.
                if (v->value < 0) errorAt(pos, "array has a negative size");
                if (v->value > kMaxObjectSize) errorAt(pos, "array is too large");
                len = v->value;
            }
        }
        expect("]");
        // What follows the ']' describes the element, so the right-hand dimensions are built
        // first. With a 4-byte int, 'int a[2][3]' makes int[3] of 12 bytes here, then wraps two of
        // them into 24.
        Type* elem = typeSuffix(base);
        // A constant dimension around a variable element is variable too: in 'int a[3][n]' the 3
        // becomes a number node, so that the length has the same form as a run-time one.
        if (unspecified || runtimeLen || elem->isVla) {
            if (elem->kind == TypeKind::Func) errorAt(pos, "array of functions");
            // An element that is variable but has no vlaSize has no run-time size to build on, so
            // the array around it gets none either.
            if (unspecified || paramListDepth_ > 0 || (elem->isVla && !elem->vlaSize)) {
                // a parameter's array: only what it points to matters, sizes are not kept
                Type* t = prog_.types.arrayOf(elem, -1);
                t->isVla = true;
                // Being complete lets 'sizeof' pass the incomplete-type check in unaryExpr and
                // report the unspecified size instead.
                t->isComplete = true;
                if (!unspecified) t->vlaLength = runtimeLen ? runtimeLen : s_.num(len, pos);
                return t;
            }
            return vlaType(elem, runtimeLen ? runtimeLen : s_.num(len, pos), pos);
        }
        if (!elem->isComplete)
            errorAt(pos, "array has incomplete element type '" + typeName(elem) + "'");
        if (elem->kind == TypeKind::Func) errorAt(pos, "array of functions");
        // Elements lie size bytes apart, so with size 4 and alignment 8 the second one would start
        // at offset 4, which is misaligned.
        if (elem->size % elem->align != 0)
            errorAt(pos, "alignment of array elements is greater than element size");
        // The earlier check bounds the element count, this one the bytes. The product is taken as
        // long long because 65536 * 65536 = 4294967296 does not fit in an int.
        if (len >= 0 && static_cast<long long>(len) * elem->size > kMaxObjectSize)
            errorAt(pos, "array is too large");
        return prog_.types.arrayOf(elem, len);
    }
    return base;
}

//   parameter-type-list:   parameter-list | parameter-list ',' '...'
//   parameter-declaration: declaration-specifiers ( declarator | abstract-declarator(opt) )
//   identifier-list:       identifier | identifier-list ',' identifier
// (after '(', up to and including ')')
Type* Parser::paramList(Type* ret) {
    SourcePos pos = tok().pos;
    // The destructor lowers the depth on each way out, early returns included. It is a counter and
    // not a flag because a parameter may have a parameter list of its own, and typeSuffix must
    // still see a depth above 0 when that inner list ends.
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
    // '()' says nothing about the parameters, hence no prototype. The pending lists are
    // overwritten even though they are empty; otherwise the caller would find those of an earlier
    // declarator.
    if (is(")")) {
        advance();
        ft->hasPrototype = false;
        pendingParamNames_ = names;
        pendingParamPos_ = poss;
        pendingParamObjs_.clear();
        return ft;
    }
    // The ')' must follow at once, so that '(void *p)' goes on to the parameter loop below.
    if (is("void") && isAt(p_ + 1, ")")) {
        advance();
        advance();
        pendingParamNames_ = names;
        pendingParamPos_ = poss;
        pendingParamObjs_.clear();
        return ft;
    }
    // A typedef name starts an ordinary parameter: 'f(T)' is a prototype when T names a type and
    // an identifier list otherwise.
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
    // A ',' must be followed by a parameter or '...', since a ')' there fails the type test below.
    // '(...)' without a named parameter is accepted.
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
        // C adjusts parameter types: 'int a[2][3]' becomes a pointer to int[3], and a function
        // becomes a pointer to it. Callers therefore find neither arrays nor functions in params.
        if (pt->kind == TypeKind::Array)
            pt = prog_.types.pointerTo(pt->base);
        else if (pt->kind == TypeKind::Func)
            pt = prog_.types.pointerTo(pt);
        if (pt->kind == TypeKind::Void) errorAt(np, "parameter has type void");
        ft->params.push_back(pt);
        names.push_back(name);
        poss.push_back(np);
        // An unnamed parameter still adds a null entry, which keeps objs in step with params,
        // names and poss by index.
        Obj* o = nullptr;
        if (!name.empty()) {
            o = prog_.newObj();
            o->name = name;
            o->type = pt;
            o->pos = np;
            o->isLocal = true;
            ScopeEntry e;
            // The name is entered after its own declarator has been read, so a size inside that
            // declarator still sees an outer object of the same name.
            e.var = o;
            scopes_.back().names[name] = e;
        }
        objs.push_back(o);
    }
    leaveParameterScope();
    // These are set last because a parameter such as 'int g(int x)' runs paramList itself and
    // leaves its own lists in the same members.
    pendingParamNames_ = names;
    pendingParamPos_ = poss;
    pendingParamObjs_ = objs;
    return ft;
}

//   declarator:        pointer(opt) direct-declarator
//   pointer:           '*' type-qualifier-list(opt) pointer(opt)
//   direct-declarator: identifier | '(' declarator ')' | direct-declarator suffix
// The identifier may be missing (an abstract declarator).
// Declarators are read inside out: "(" declarator ")" is parsed after the suffix that follows it.
Type* Parser::declarator(Type* base, std::string& name, SourcePos& namePos) {
    DepthGuard g(*this, tok().pos);
    declaratorAlign_ = 0;
    while (true) {
        skipAttributes();
        if (accept("*")) {
            base = prog_.types.pointerTo(base);
            if (base->depth > kMaxTypeDepth) errorAt(tok().pos, "type is too deeply nested");
            // Of the qualifiers, const alone reaches the type; the others are skipped. It applies
            // to the pointer just made: in 'char *const *p' the second '*' points to a const
            // pointer.
            bool c = false;
            int pointerAlign = 0; // 'aligned' after the '*' belongs to the pointer type
            while (is("const") || is("volatile") || is("restrict") || is("__restrict") ||
                   is("__restrict__") || is("__const") || is("__volatile__") ||
                   is("__attribute__") || is("__attribute")) {
                if (is("__attribute__") || is("__attribute")) {
                    pointerAlign = std::max(pointerAlign, attributes());
                    continue;
                }
                if (is("const") || is("__const")) c = true;
                advance();
            }
            if (c) base = prog_.types.qualified(base, true);
            // as a typedef's 'aligned' does: exactly that alignment, smaller or larger
            if (pointerAlign) base = prog_.types.aligned(base, pointerAlign);
            continue;
        }
        break;
    }
    // A '(' followed by a type or by ')' is a parameter list of an abstract declarator, as in 'int
    // (int)', and is left to typeSuffix.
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
        // For 'int (*fp)(int)' the tokens '(*fp)' are skipped, the suffix makes int(int), and the
        // nested call then wraps that in a pointer. Afterwards p_ jumps to end, past the suffix
        // that has already been read.
        Type* outer = typeSuffix(base);
        auto savedNames = pendingParamNames_;
        auto savedPos = pendingParamPos_;
        auto savedObjs = pendingParamObjs_;
        size_t end = p_;
        p_ = start + 1;
        Type* t = declarator(outer, name, namePos);
        expect(")");
        p_ = end;
        // The same type coming back means that the parentheses added nothing, as in 'int (f)(int
        // a)', so the outer suffix's parameters are the function's. In 'int (*f(int a))(int b)'
        // the types differ, and the inner list, with a, must stay.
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
    // The alignment is held in a local until the end, since each parameter's declarator resets
    // declaratorAlign_. Attributes may stand before or after the suffixes, and the larger
    // alignment wins.
    int align = attributes();
    Type* t = typeSuffix(base); // parameters' declarators come and go in here
    align = std::max(align, attributes());
    while (is("__asm__") || is("__asm") || is("asm"))
        errorAt(tok().pos, "inline assembly is not supported");
    // Array and function suffixes can deepen the type as well, so the check made for each '*' is
    // not enough.
    if (t->depth > kMaxTypeDepth) errorAt(tok().pos, "type is too deeply nested");
    declaratorAlign_ = align;
    return t;
}

//   type-name: specifier-qualifier-list abstract-declarator(opt)
Type* Parser::parseTypeName() {
    // Sizes of variable length arrays in the type are not returned from here: castExpr and the
    // 'sizeof' branch of unaryExpr collect them with takeVlaSizes() right after the ')'.
    DeclSpec ds = declSpec(false);
    std::string name;
    SourcePos pos = tok().pos;
    Type* t = declarator(ds.type, name, pos);
    if (!name.empty()) errorAt(pos, "unexpected identifier '" + name + "' in type name");
    return t;
}

} // namespace corvida::lcc::parsing

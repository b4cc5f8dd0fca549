// Expressions, from the comma operator down to primary expressions, and string literals.
#include "parser_internal.h"

namespace corvida::lcc::parsing {

//   constant-expression: conditional-expression
int32_t Parser::constExpr() {
    // The position is taken before parsing so that an error points at the start of the expression.
    // Starting at conditionalExpr leaves a ',' unread, as a list such as 'enum { A = 1, B }'
    // needs.
    SourcePos pos = tok().pos;
    Node* e = conditionalExpr();
    return s_.constInt(e, pos);
}

// The code units of a wide string: UTF-16 for char16_t (u""), else one per code point.
std::vector<int32_t> wideUnits(const std::vector<int32_t>& points, char kind) {
    if (kind != 'u') return points;
    std::vector<int32_t> units;
    for (int32_t p : points) {
        // As unsigned, a negative value lies above 0x10FFFF and takes the 16-bit branch instead of
        // being split.
        const uint32_t v = static_cast<uint32_t>(p);
        if (v >= 0x10000 && v <= 0x10FFFF) {
            // A surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give 0xD83D and
            // whose lower ten bits 0x200 give 0xDE00.
            units.push_back(static_cast<int32_t>(0xD800 + ((v - 0x10000) >> 10)));
            units.push_back(static_cast<int32_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<int32_t>(v & 0xFFFF));
        }
    }
    return units;
}

// The characters of adjacent string literals: bytes, or code points when any is wide.
std::vector<int32_t> stringCharacters(const std::string& text, bool wide) {
    std::vector<int32_t> chars;
    // The loop has no step of its own, as both branches move 'at' on. Narrow bytes are
    // sign-extended, as for a signed char: 0xE9 becomes -23.
    for (size_t at = 0; at < text.size();)
        chars.push_back(wide ? static_cast<int32_t>(decodeUtf8(text, at))
                             : static_cast<int8_t>(text[at++]));
    return chars;
}

//   expression: assignment-expression | expression ',' assignment-expression
Node* Parser::expr() {
    DepthGuard g(*this, tok().pos);
    Node* e = assignment();
    // The loop makes the operator left-associative: 'a, b, c' is built as (a, b), c. Places where
    // a ',' separates items, such as call arguments, must call assignment() instead.
    while (is(",")) {
        SourcePos pos = tok().pos;
        advance();
        e = s_.comma(e, assignment(), pos);
    }
    return e;
}

//   assignment-expression: conditional-expression
//                          | unary-expression assignment-operator assignment-expression
Node* Parser::assignment() {
    DepthGuard g(*this, tok().pos);
    // The left side is read as a conditional expression, which is wider than the grammar above.
    // Whether it can be assigned to is not checked here; it goes to Sema as it is.
    Node* l = conditionalExpr();
    SourcePos pos = tok().pos;
    // The right side is read by this same method, so 'a = b = c' groups as a = (b = c). The
    // compound operators below work the same way.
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

//   conditional-expression: logical-OR-expression
//                           | logical-OR-expression '?' expression ':' conditional-expression
Node* Parser::conditionalExpr() {
    DepthGuard g(*this, tok().pos);
    Node* c = binaryExpr(0);
    SourcePos pos = tok().pos;
    if (!accept("?")) return c;
    if (is(":"))
        errorAt(tok().pos, "the GNU '?:' operator without a middle operand is not supported");
    // The middle operand is a full expression, commas included, because the ':' ends it. The last
    // one is a conditional expression, so 'a ? b : c ? d : e' groups as a ? b : (c ? d : e).
    Node* a = expr();
    expect(":");
    Node* b = conditionalExpr();
    return s_.conditional(c, a, b, pos);
}

namespace {

// How a binary operator's node is made: which check of Sema builds it.
enum class BinaryForm {
    Logical,        // && ||
    Arithmetic,     // * / % << >> & ^ |
    Additive,       // + and -, with pointer arithmetic
    Comparison,     // == != < <=
    SwappedCompare, // > and >=: < and <= with the operands swapped
};

// One row of the table that drives binaryExpr. An operator that fits one of the forms above needs
// a row here and no new parsing code.
struct BinaryOperator {
    const char* spelling;
    int precedence; // larger binds tighter
    NodeKind kind;
    BinaryForm form;
};

// Precedences start at 1 because the climb begins with binaryExpr(0) and takes rows strictly above
// its argument. The whole token text is compared and each spelling occurs once, so the order of
// the rows does not matter.
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 1, NodeKind::LogOr, BinaryForm::Logical},
    {"&&", 2, NodeKind::LogAnd, BinaryForm::Logical},
    {"|", 3, NodeKind::BitOr, BinaryForm::Arithmetic},
    {"^", 4, NodeKind::BitXor, BinaryForm::Arithmetic},
    {"&", 5, NodeKind::BitAnd, BinaryForm::Arithmetic},
    {"==", 6, NodeKind::Eq, BinaryForm::Comparison},
    {"!=", 6, NodeKind::Ne, BinaryForm::Comparison},
    {"<", 7, NodeKind::Lt, BinaryForm::Comparison},
    {">", 7, NodeKind::Lt, BinaryForm::SwappedCompare},
    {"<=", 7, NodeKind::Le, BinaryForm::Comparison},
    {">=", 7, NodeKind::Le, BinaryForm::SwappedCompare},
    {"<<", 8, NodeKind::Shl, BinaryForm::Arithmetic},
    {">>", 8, NodeKind::Shr, BinaryForm::Arithmetic},
    {"+", 9, NodeKind::Add, BinaryForm::Additive},
    {"-", 9, NodeKind::Sub, BinaryForm::Additive},
    {"*", 10, NodeKind::Mul, BinaryForm::Arithmetic},
    {"/", 10, NodeKind::Div, BinaryForm::Arithmetic},
    {"%", 10, NodeKind::Mod, BinaryForm::Arithmetic},
};

} // namespace

// logical-OR-expression down to multiplicative-expression, by precedence climbing:
//   binary-expression: cast-expression | binary-expression binary-operator binary-expression
// where the operators of kBinaryOperators above `prec` are read here, left-associative.
Node* Parser::binaryExpr(int prec) {
    // In 'a - b * c - d' the first '-' calls binaryExpr(9), which reads b, takes '*' (10 > 9) and
    // stops at the second '-' (9 is not above 9). That gives a - (b * c), and the loop then
    // subtracts d from it.
    Node* l = castExpr();
    while (true) {
        // Operators are matched by text, so the kind is tested first: a string literal whose text
        // is "+" must not count as one.
        if (tok().kind != TokKind::Punct) return l;
        const BinaryOperator* op = nullptr;
        for (const BinaryOperator& row : kBinaryOperators)
            if (tok().text == row.spelling && row.precedence > prec) {
                op = &row;
                break;
            }
        if (!op) return l;
        SourcePos pos = tok().pos;
        advance();
        // The guard lives for one turn of the loop, so a flat chain 'a + b + c' adds no lasting
        // depth; nesting through right operands does.
        DepthGuard g(*this, pos);
        Node* r = binaryExpr(op->precedence);
        // l is about to be replaced by the result, but the old operand is still needed for the
        // release test below.
        Node* const left = l;
        switch (op->form) {
        case BinaryForm::Logical: l = s_.logical(op->kind, l, r, pos); break;
        case BinaryForm::Arithmetic: l = s_.binary(op->kind, l, r, pos); break;
        case BinaryForm::Additive:
            l = op->kind == NodeKind::Add ? s_.add(l, r, pos) : s_.sub(l, r, pos);
            break;
        case BinaryForm::Comparison: l = s_.compare(op->kind, l, r, pos); break;
        // 'a > b' is built as 'b < a', so the later stages need no node kinds for > and >=. Only
        // the nodes change places; both operands have already been parsed.
        case BinaryForm::SwappedCompare: l = s_.compare(op->kind, r, l, pos); break;
        }
        // Constants folded into a new one are held by nothing else: a long constant expression
        // takes no more nodes than a short one.
        if (isConstant(l) && isConstant(left) && isConstant(r) && l != left && l != r) {
            // The test above excludes a result that is itself one of the operands. Releasing such
            // a node would leave l pointing at a node that has been given back.
            prog_.releaseNode(left);
            prog_.releaseNode(r);
        }
    }
}

//   cast-expression: unary-expression | '(' type-name ')' cast-expression
Node* Parser::castExpr() {
    DepthGuard g(*this, tok().pos);
    // The token after the '(' tells a cast or compound literal from a parenthesized expression,
    // which goes down through unaryExpr to primary.
    if (is("(") && isTypeStart(peek())) {
        SourcePos pos = tok().pos;
        advance();
        Type* t = parseTypeName();
        expect(")");
        // The sizes must be taken before the operand is parsed, since the operand may hold type
        // names with sizes of their own.
        const std::vector<Node*> sizes = takeVlaSizes();
        if (!sizes.empty()) {
            if (is("{")) errorAt(pos, "compound literal has variable size");
            return withVlaSizes(sizes, castTo(t, castExpr(), pos));
        }
        // A compound literal is a postfix expression, so suffixes may follow it, as in '(int[]){1,
        // 2}[0]'. A plain cast instead takes another cast expression as its operand.
        if (is("{")) return postfixExpr(compoundLiteral(t, pos));
        return castTo(t, castExpr(), pos);
    }
    return unaryExpr();
}

Node* Parser::castTo(Type* t, Node* e, const SourcePos& pos) {
    // Anything may be cast to void, so void is left out of both scalar checks.
    if (t->kind != TypeKind::Void && !isScalar(t))
        errorAt(pos, "cast to non-scalar type '" + typeName(t) + "'");
    // The operand is checked after conversion to a value, because by C's rules an array or
    // function has become a pointer by then and may be cast.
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

//   postfix-expression: '(' type-name ')' '{' initializer-list ','(opt) '}'
// (after the type name)
Node* Parser::compoundLiteral(Type* t, const SourcePos& pos) {
    auto in = makeInit(t);
    initializer(in.get());
    // '(int[]){1, 2, 3}' has no length until its initializer has been read. Everything from here
    // on must use the completed type, above all its size.
    t = completeArrayFromInit(t, in.get());
    checkFlexibleInit(in.get(), t->kind == TypeKind::Struct ? FlexibleContext::Automatic
                                                            : FlexibleContext::Nested);
    // Outside a function no code can run to fill the object, so it becomes a static one with a
    // generated label, and its value is written as bytes.
    if (!fn_) {
        Obj* o = prog_.newObj();
        o->label = "C." + std::to_string(prog_.newLabel());
        o->type = t;
        o->pos = pos;
        o->isStatic = true;
        o->isDefined = true;
        prog_.globals.push_back(o);
        // The bytes start as zero, so members without an initializer keep that value when
        // writeStaticInit fills in the others.
        o->init.assign(static_cast<size_t>(t->size), 0);
        o->hasInit = true;
        writeStaticInit(in.get(), o, 0);
        noteRef(o);
        return s_.var(o, pos);
    }
    // Inside a function the literal is a fresh local with an empty name, filled by expressions
    // that are evaluated as part of the literal.
    Obj* v = newLocal("", t, pos);
    Node* lv = s_.var(v, pos);
    std::vector<Node*> inits;
    initializeLocal(v, in.get(), lv, pos, inits);
    // The comma chain built below nests one level per initializer, so this also limits the depth
    // of the tree.
    if (inits.size() > 512) errorAt(pos, "compound literal initializer is too large");
    Node* acc = nullptr;
    for (Node* e : inits) {
        if (!acc) {
            acc = e;
            continue;
        }
        // The chain grows to the left, ((e1, e2), e3), so the initializers run in the order in
        // which they were listed.
        Node* n = prog_.newNode(NodeKind::Comma, pos);
        n->lhs = acc;
        n->rhs = e;
        n->type = e->type;
        acc = n;
    }
    // With nothing to run, the variable itself is the result.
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

//   unary-expression: postfix-expression | '++' unary-expression | '--' unary-expression
//                     | unary-operator cast-expression | 'sizeof' unary-expression
//                     | 'sizeof' '(' type-name ')' | '_Alignof' '(' type-name ')'
Node* Parser::unaryExpr() {
    DepthGuard g(*this, tok().pos);
    SourcePos pos = tok().pos;
    // Unary plus changes the type at most: the operand becomes a value and is promoted, so '+c'
    // for a char c is an int and no longer an lvalue.
    if (accept("+")) {
        Node* e = s_.rvalue(castExpr());
        if (!isArithmetic(e->type))
            errorAt(pos, "invalid argument type '" + typeName(e->type) + "' to unary '+'");
        return s_.cast(e, s_.promote(e->type), pos);
    }
    if (accept("-")) return s_.unary(NodeKind::Neg, castExpr(), pos);
    if (accept("!")) return s_.unary(NodeKind::Not, castExpr(), pos);
    if (accept("~")) return s_.unary(NodeKind::BitNot, castExpr(), pos);
    // Where an operand is expected, '&&' is one token and not two address operators.
    if (is("&&") && peek().kind == TokKind::Ident)
        errorAt(pos, "label addresses (computed goto) are not supported");
    if (accept("&")) {
        Node* e = castExpr();
        return s_.addressOf(e, pos);
    }
    if (accept("*")) return s_.deref(castExpr(), pos);
    // The first flag means prefix and the second increment; postfixExpr passes false for the
    // first. The operand is a unary expression and not a cast expression, as the grammar above
    // demands.
    if (accept("++")) return s_.incDec(unaryExpr(), true, true, pos);
    if (accept("--")) return s_.incDec(unaryExpr(), true, false, pos);
    if (is("&&")) errorAt(pos, "labels as values are not supported");
    if (is("sizeof") || is("_Alignof") || is("__alignof__")) {
        bool isAlign = !is("sizeof");
        advance();
        Type* t;
        std::vector<Node*> sizes;
        Node* operand = nullptr;
        // Only a type after the '(' makes this the type-name form. 'sizeof (x)' takes the other
        // branch, where the parentheses belong to the operand.
        if (is("(") && isTypeStart(peek())) {
            advance();
            t = parseTypeName();
            expect(")");
            sizes = takeVlaSizes();
            if (is("{")) {
                // Only the type is wanted, but the initializer must be read to get it: 'sizeof
                // (int[]){1, 2}' needs the length 2, which gives 8 bytes with a 4-byte int.
                t = compoundLiteral(t, pos)->type;
            }
        } else {
            // The operand is evaluated only when it is a variable length array: only then does
            // what it refers to count for the link step.
            Obj* savedOwner = refOwner_;
            Obj operandRefs;
            // While the operand is parsed, its references collect in a temporary object that is
            // dropped unless the merge below runs, so 'sizeof f()' alone does not make f needed.
            // Without an owner, null stays null.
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
        // _Alignof does not come in here, since even a variable length array has an alignment that
        // is known at compile time.
        if (t->isVla && !isAlign) {
            // known at run time only
            if (!t->vlaSize) errorAt(pos, "'sizeof' applied to an array of unspecified size");
            // The size is read from the variable that holds it, after any size computations of the
            // type name itself: 'sizeof(int[n])' has to work out its size first.
            Node* size = withVlaSizes(sizes, s_.var(t->vlaSize, pos));
            // A variable length operand is evaluated, as C requires, and the comma makes the size
            // the value of the whole.
            return operand ? s_.comma(operand, size, pos) : size;
        }
        // The result is an unsigned constant node, so it can be used where a constant expression
        // is required.
        return s_.num(isAlign ? t->align : t->size, pos, prog_.types.uintT);
    }
    return postfixExpr(primary());
}

//   postfix-expression: primary-expression | postfix-expression '[' expression ']'
//                       | postfix-expression '(' argument-expression-list(opt) ')'
//                       | postfix-expression ( '.' | '->' ) identifier
//                       | postfix-expression ( '++' | '--' )
// (the suffixes after `e`)
Node* Parser::postfixExpr(Node* e) {
    // Suffixes are read in a loop, which adds no call depth, yet each one wraps e in a further
    // node. The step count keeps a long chain such as 'a[0][0]...' from growing the tree without
    // limit.
    int steps = 0;
    while (true) {
        if (++steps > 4 * kMaxDepth) errorAt(tok().pos, "expression is too complex");
        SourcePos pos = tok().pos;
        if (accept("[")) {
            Node* idx = expr();
            expect("]");
            // 'a[i]' is *(a + i), so 'i[a]' works as well: add receives the operands as written.
            e = s_.deref(s_.add(e, idx, pos), pos);
            continue;
        }
        if (accept("(")) {
            std::vector<Node*> args;
            if (!accept(")")) {
                while (true) {
                    // Arguments are assignment expressions, which leaves the ',' as a separator.
                    // After a ',' another argument must follow, so 'f(a,)' fails on the ')'.
                    args.push_back(assignment());
                    if (args.size() > 200) errorAt(pos, "too many arguments");
                    if (accept(")")) break;
                    expect(",");
                }
            }
            // fn_ is the function being compiled and is null at file scope.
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
            // 'p->m' is built as (*p).m, so member lookup has one path for both spellings.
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

//   string-literal string-literal ... (adjacent literals are one)
Parser::AdjacentStrings Parser::adjacentStrings() {
    AdjacentStrings s;
    while (tok().kind == TokKind::Str) {
        // The text is joined undecoded because a later literal can still make the whole string
        // wide, as in "a" L"b". stringCharacters decodes it once that is known.
        s.bytes += tok().text;
        s.wide = s.wide || tok().isWide;
        // The first literal that has a kind sets it for the whole string; later ones do not change
        // it.
        if (!s.kind) s.kind = tok().wideKind;
        advance();
    }
    return s;
}

//   primary-expression: string-literal
Node* Parser::stringLiteral() {
    SourcePos pos = tok().pos;
    auto [bytes, wide, kind] = adjacentStrings();
    // The object starts as a byte string. For a wide string, the type and contents are replaced
    // below.
    Obj* s = addString(bytes, pos);
    if (wide) {
        // an array of wchar_t (int), char16_t or char32_t, little-endian
        const std::vector<int32_t> chars = wideUnits(stringCharacters(bytes, true), kind);
        Type* unit = kind == 'u'   ? prog_.types.ushortT
                     : kind == 'U' ? prog_.types.uintT
                                   : prog_.types.intT;
        const size_t width = static_cast<size_t>(unit->size);
        s->type = prog_.types.arrayOf(unit, static_cast<int>(chars.size()) + 1);
        // The extra unit is the terminating zero, which the loop below does not write. u"ab" has 2
        // units of 2 bytes, so (2 + 1) * 2 = 6 bytes, and 'a' is stored as 61 00.
        s->init.assign((chars.size() + 1) * width, 0);
        for (size_t i = 0; i < chars.size(); ++i)
            for (size_t k = 0; k < width; ++k)
                s->init[i * width + k] =
                    static_cast<uint8_t>(static_cast<uint32_t>(chars[i]) >> (8 * k));
    }
    noteRef(s);
    return s_.var(s, pos);
}

//   primary-expression: identifier | constant | string-literal | '(' expression ')'
//                       | generic-selection | GNU built-in call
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
        // The suffix flags pick the type, with long long tested before long.
        Type* ty = t.isLongLong ? (t.isUnsigned ? T.ullongT : T.llongT)
                   : t.isLong   ? (t.isUnsigned ? T.ulongT : T.longT)
                                : (t.isUnsigned ? T.uintT : T.intT);
        if (t.isLongLong) {
            advance();
            return s_.num64(static_cast<int64_t>(t.value), pos, ty);
        }
        // Types up to long are held in 32 bits, and the type carries the signedness: 4294967295u
        // is stored as -1 with type unsigned int.
        int32_t v = static_cast<int32_t>(t.value);
        advance();
        return s_.num(v, pos, ty);
    }
    if (t.kind == TokKind::Char) {
        int32_t v = static_cast<int32_t>(t.value);
        const char kind = t.wideKind;
        advance();
        // A u'' constant is cut to the 16 bits of its type.
        if (kind == 'u') return s_.num(v & 0xFFFF, pos, prog_.types.ushortT);
        if (kind == 'U') return s_.num(v, pos, prog_.types.uintT);
        return s_.num(v, pos);
    }
    if (t.kind == TokKind::Str) return stringLiteral();
    if (accept("(")) {
        if (is("{")) {
            // GNU statement expression: the value of its last expression statement
            if (!fn_) errorAt(pos, "statement expression outside a function");
            // The '{' has only been looked at, so compoundStatement still finds it.
            Node* blk = compoundStatement();
            expect(")");
            Node* n = prog_.newNode(NodeKind::StmtExpr, pos);
            n->body = std::move(blk->body);
            n->type = prog_.types.voidT;
            // '({ int y = 2; y * 3; })' has the value 6 and type int. If the body is empty or ends
            // in another kind of statement, the type stays void. The rvalue conversion means that
            // the result cannot be assigned to.
            if (!n->body.empty() && n->body.back()->kind == NodeKind::ExprStmt) {
                Node* last = s_.rvalue(n->body.back()->lhs);
                n->body.back()->lhs = last;
                n->type = last->type;
            }
            return n;
        }
        // The inner node is returned as it is, so '(x)' is still an lvalue when x is one.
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
            // The second argument is parsed for its syntax and then dropped; it is not compared
            // with the function's last parameter.
            assignment();
            expect(")");
            if (!fn_ || !fn_->type->isVariadic)
                errorAt(lp, "'va_start' used in a function with fixed arguments");
            Node* n = prog_.newNode(NodeKind::VaStart, pos);
            n->lhs = ap;
            // A va_list is a plain pointer here, and it must be an lvalue because it is changed in
            // place.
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
            // The size is rounded up to whole 4-byte words: size 1 gives 4, size 5 gives 8 and
            // size 8 gives 8. ap is moved on first, and the subtraction then recovers the place it
            // pointed to before.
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
            // Nothing has to be given back for a plain pointer, so the argument is just turned
            // into a void expression.
            return s_.cast(ap, prog_.types.voidT, pos);
        }
        if (accept("__builtin_va_copy")) {
            expect("(");
            Node* d = assignment();
            expect(",");
            Node* src = assignment();
            expect(")");
            // Since a va_list is a pointer, copying it is an ordinary assignment; the cast takes
            // away its value.
            return s_.cast(s_.assign(d, src, pos), prog_.types.voidT, pos);
        }
        if (accept("__builtin_offsetof")) {
            expect("(");
            Type* st = parseTypeName();
            expect(",");
            // The member is accessed through a null pointer and its address is folded to a
            // constant, which is then the offset. No code is made to read memory. For struct { int
            // a; int b[3]; } and 'b[1]', with 4-byte ints, that is 4 + 4 = 8.
            Node* base = s_.cast(s_.num(0, pos), prog_.types.pointerTo(st), pos);
            Node* e = s_.deref(base, pos);
            // The first member is written without a '.', so it is read before the loop that
            // handles further '.m' and '[i]' steps.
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
            // An index that is not constant leaves no value, and an address tied to a symbol is
            // not a plain number, so neither can be an offset.
            if (!v || v->symbol) errorAt(pos, "invalid offsetof");
            return s_.num(v->value, pos, prog_.types.uintT);
        }
        if (is("__asm__") || is("asm") || is("__asm"))
            errorAt(pos, "inline assembly is not supported");
    }
    if (t.kind == TokKind::Ident) {
        std::string name = t.text;
        advance();
        // '_Generic' arrives as an identifier and not as a keyword, so it must be caught before
        // names are looked up.
        if (name == "_Generic") return genericSelection(pos);
        if (name.rfind("__builtin_", 0) == 0 && is("(")) {
            // On null the '(' must still be unread: the cases below test for it, and postfixExpr
            // reads it for a library call.
            if (Node* b = builtinCall(name, pos)) return b;
            // the library function of the same name
            std::string plain = name.substr(10);
            // The prefix is 10 characters long, so '__builtin_memcpy' becomes 'memcpy'. That name
            // must be visible as a function, and a variable of the same name is refused. The
            // arguments are left to postfixExpr.
            if (isLibraryBuiltin(plain)) {
                ScopeEntry* lib = lookup(plain);
                if (!lib || !lib->var || !lib->var->isFunction)
                    errorAt(pos, "'" + name + "' needs the declaration of '" + plain +
                                     "' (include its header)");
                noteRef(lib->var);
                return s_.var(lib->var, pos);
            }
        }
        // This name also has the prefix tested above, so it gets here only when builtinCall
        // returns null for it and it is not a library name.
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
        // An undeclared name directly before a '(' is treated as a call to an implicitly declared
        // function. If that yields no entry either, the error below is raised.
        if (!e && is("(")) e = implicitDeclaration(name, pos);
        if (!e) errorAt(pos, "use of undeclared identifier '" + name + "'");
        // Enumeration constants and type names are dealt with before e->var is used, since an
        // entry need not have an object. An enumerator becomes a plain number and so can appear in
        // constant expressions.
        if (e->isEnumConst) return s_.num(e->enumValue, pos);
        if (e->typedefType)
            errorAt(pos, "unexpected type name '" + name + "': expected expression");
        if (!e->var->isLocal) noteRef(e->var);
        // Each mention of an automatic local adds one to its weight; static locals are not
        // counted.
        if (e->var->isLocal && !e->var->isStatic) ++e->var->useWeight;
        // For such an entry the variable holds the address of the named object, so the name stands
        // for what it points to.
        if (e->throughPointer) return s_.deref(s_.var(e->var, pos), pos);
        return s_.var(e->var, pos);
    }
    // Whatever token reaches this point cannot start an expression. errorAt does not return, which
    // is why no value follows.
    errorAt(pos, "expected expression before " + describe(t));
}

} // namespace corvida::lcc::parsing

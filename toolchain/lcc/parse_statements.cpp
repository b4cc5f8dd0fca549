// Statements and blocks.
#include "parser_internal.h"

namespace corvida::lcc::parsing {

// Reads C statements by recursive descent and builds their nodes. statement() picks the form from
// the current token and calls itself for nested bodies, while compoundStatement() gives a braced
// block its own scope. The targets of break, continue and case live in parser members that a loop
// or switch saves, replaces and puts back around its body, so a jump binds to the innermost one.
// vla_ tracks the variable length arrays in scope: leaving them by block end, break or continue
// adds a stack restore at once, whereas a goto is recorded for checkGotos(), which needs the
// labels' levels first.
int Parser::labelFor(const std::string& name) {
    auto it = fnLabels_.find(name);
    if (it != fnLabels_.end()) return it->second;
    // A goto may come before its label, so whichever is read first creates the number and the
    // other finds it here.
    int l = prog_.newLabel();
    fnLabels_[name] = l;
    return l;
}

//   compound-statement: '{' block-item-list(opt) '}'
//   block-item:         declaration | statement
Node* Parser::compoundStatement() {
    SourcePos pos = tok().pos;
    expect("{");
    Node* blk = prog_.newNode(NodeKind::Block, pos);
    enterScope();
    while (!accept("}")) {
        // advance() does not move past End, so a missing brace has to be caught before the token
        // is handed on as a statement.
        if (tok().kind == TokKind::End) errorAt(tok().pos, "expected '}' at end of input");
        // A typedef name may also be a label: with T a typedef, 'T: x = 1;' goes to statement(),
        // which tests for an identifier and ':'.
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
    // leaveScope() resets vla_ and drops the scope that holds vlaOnEntry, so the comparison and
    // the restore must come before it.
    leaveScope();
    return blk;
}

//   '(' expression ')'
// The '(expression)' that decides an if, while or do-while.
Node* Parser::parenthesizedCondition() {
    expect("(");
    Node* cond = s_.condition(expr());
    expect(")");
    return cond;
}

//   statement (the body of an iteration-statement)
// The statement a loop repeats, with 'break' and 'continue' bound to this loop while it is read.
void Parser::loopBody(Node* loop) {
    int outerBreak = breakLabel_, outerContinue = continueLabel_;
    VlaLevel *outerBreakVla = breakVla_, *outerContinueVla = continueVla_;
    // The numbers must exist before the body is read, because break and continue nodes copy them
    // as they are built.
    loop->breakLabel = breakLabel_ = prog_.newLabel();
    loop->continueLabel = continueLabel_ = prog_.newLabel();
    // Arrays already in scope here stay allocated across break and continue. That includes one
    // declared in a for's first clause, which statement() releases after the loop.
    breakVla_ = continueVla_ = vla_;
    loop->then = statement();
    breakLabel_ = outerBreak;
    continueLabel_ = outerContinue;
    breakVla_ = outerBreakVla;
    continueVla_ = outerContinueVla;
}

//   jump-statement: 'break' ';' | 'continue' ';'
// 'break' or 'continue' after its keyword; `label` is negative outside a place it may stand.
Node* Parser::jumpStatement(NodeKind kind, int label, SourcePos pos, const char* misplaced) {
    if (label < 0) errorAt(pos, misplaced);
    Node* n = prog_.newNode(kind, pos);
    n->label = label;
    expect(";");
    // leaving the scope of variable length arrays gives their storage back
    VlaLevel* target = kind == NodeKind::Break ? breakVla_ : continueVla_;
    // In 'while (c) { int a[n]; break; }' vla_ is a's level and the target is the level outside
    // the body, so the jump becomes a block. The restore stands first in it, since nothing after
    // the jump would run.
    if (target == vla_) return n;
    Node* blk = prog_.newNode(NodeKind::Block, pos);
    blk->body = {stackRestore(target, pos), n};
    return blk;
}

//   list-item ( ',' list-item )* ','(opt) '}'
// Steps through a comma-separated list up to its '}', which may follow a trailing comma.
bool Parser::moreInBraceList(bool& first) {
    // The caller starts with first true. For '1, 2, }' two calls return true, the second having
    // taken the comma, and the third takes ',' and '}' and returns false. The brace is consumed
    // whenever the result is false.
    if (accept("}")) return false;
    if (!first) {
        expect(",");
        if (accept("}")) return false;
    }
    first = false;
    return true;
}

//   statement: labeled-statement | compound-statement | expression-statement
//              | selection-statement | iteration-statement | jump-statement
//   labeled-statement:   identifier ':' statement | 'case' constant-expression ':' statement
//                        | 'default' ':' statement
//   selection-statement: 'if' '(' expression ')' statement ( 'else' statement )(opt)
//                        | 'switch' '(' expression ')' statement
//   iteration-statement: 'while' '(' expression ')' statement
//                        | 'do' statement 'while' '(' expression ')' ';'
//                        | 'for' '(' ( expression(opt) ';' | declaration ) expression(opt) ';'
//                          expression(opt) ')' statement
//   jump-statement:      'goto' identifier ';' | 'return' expression(opt) ';' | ...
Node* Parser::statement() {
    // Each nested statement counts towards kMaxDepth, including every link of an else-if chain and
    // each of several adjacent labels, as in 'case 1: case 2:'.
    DepthGuard g(*this, tok().pos);
    SourcePos pos = tok().pos;
    if (is("{")) return compoundStatement();
    if (accept(";")) return prog_.newNode(NodeKind::Null, pos);
    if (accept("if")) {
        Node* n = prog_.newNode(NodeKind::If, pos);
        n->cond = parenthesizedCondition();
        n->then = statement();
        // The innermost if sees the else first, because its own statement() call has not returned
        // yet.
        if (accept("else")) n->els = statement();
        return n;
    }
    if (accept("while")) {
        // A while loop is a For node with init and inc left unset.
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
        // Opened before the first clause, so that its declarations cover the condition, the
        // increment and the body.
        enterScope();
        if (!accept(";")) {
            if (isTypeStart(tok())) {
                // The declaration takes its own ';', unlike the expression below.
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
        // variable length arrays of the first clause go back when the loop ends
        VlaLevel* onEntry = scopes_.back().vlaOnEntry;
        // Both values are read before leaveScope() resets vla_ and pops the scope. The level
        // itself outlives the scope, since vlaLevels_ owns it.
        const bool releases = vla_ != onEntry;
        leaveScope();
        if (!releases) return n;
        Node* blk = prog_.newNode(NodeKind::Block, pos);
        // The restore follows the loop, so it runs once, whether the condition fails or a break
        // ends the loop.
        blk->body = {n, stackRestore(onEntry, pos)};
        return blk;
    }
    if (accept("switch")) {
        Node* n = prog_.newNode(NodeKind::Switch, pos);
        expect("(");
        Node* c = s_.rvalue(expr());
        if (!isInteger(c->type)) errorAt(c->pos, "switch quantity is not an integer");
        // The promoted type, not the written one, decides below whether case values are read in 64
        // bits.
        n->cond = s_.cast(c, s_.promote(c->type), c->pos);
        expect(")");
        Node* sw = switch_;
        int sb = breakLabel_;
        VlaLevel *outerBreakVla = breakVla_, *outerSwitchVla = switchVla_;
        switch_ = n;
        breakVla_ = switchVla_ = vla_;
        // continueLabel_ and continueVla_ are left alone, so a continue inside the switch still
        // reaches the enclosing loop.
        n->breakLabel = breakLabel_ = prog_.newLabel();
        n->then = statement();
        // The ranges serve only to find duplicates while the body is read.
        caseRanges_.erase(n);
        switch_ = sw;
        breakLabel_ = sb;
        breakVla_ = outerBreakVla;
        switchVla_ = outerSwitchVla;
        return n;
    }
    if (accept("case")) {
        if (!switch_) errorAt(pos, "'case' statement not in switch statement");
        // In 'switch (x) { int a[n]; case 1: ; }' the jump to the case would skip the allocation
        // of a.
        if (vla_ != switchVla_)
            errorAt(pos, "switch jumps into scope of identifier with variably modified type");
        SourcePos vpos = tok().pos;
        Node* sw = switch_;
        int64_t v, hi;
        // constExpr() returns an int32_t, too narrow for a 64-bit label such as 0x100000000.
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
            // A single value is the range from v to v, so both forms share the checks below.
            hi = v;
            if (accept("...")) hi = constExpr();
        }
        expect(":");
        {
            // the ranges so far are disjoint: only the last one starting at or below hi can
            // reach v
            std::map<int64_t, int64_t>& ranges = caseRanges_[sw];
            // With 1..3 and 10..12 stored, 5..11 finds 10..12, whose end 12 reaches 5, and is
            // refused. 4..9 finds 1..3, which ends before 4, and passes.
            auto below = ranges.upper_bound(hi);
            if (below != ranges.begin() && std::prev(below)->second >= v)
                errorAt(vpos, "duplicate case value");
        }
        // A range counts as one label, and default is not counted.
        if (sw->cases.size() > 100000) errorAt(vpos, "too many case labels");
        Node* n = prog_.newNode(NodeKind::Case, pos);
        n->caseLow = v;
        n->caseHigh = hi;
        // Tested before the range is stored, as the overlap search relies on low not exceeding
        // high.
        if (hi < v) errorAt(vpos, "empty case range");
        n->label = prog_.newLabel();
        // Registered before the labelled statement is read: in 'case 1: case 1:' the second label
        // is parsed inside the first one's statement() call and must find it.
        sw->cases.push_back(n);
        caseRanges_[sw].emplace(v, hi);
        // A label may stand directly before '}', which is left for compoundStatement() to take.
        n->then = is("}") ? prog_.newNode(NodeKind::Null, pos) : statement();
        return n;
    }
    if (accept("default")) {
        if (!switch_) errorAt(pos, "'default' statement not in switch statement");
        if (vla_ != switchVla_)
            errorAt(pos, "switch jumps into scope of identifier with variably modified type");
        expect(":");
        if (switch_->defaultCase) errorAt(pos, "multiple default labels in one switch");
        // The default label is a Case node too, but it is kept in defaultCase rather than in cases
        // and gets no range.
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
        // The position of the first goto to each name is kept.
        if (!gotoUses_.count(name)) gotoUses_[name] = pos;
        // The label's level may still be unknown. checkGotos() later compares it with the one
        // saved here and, if arrays are left, turns this same node into a block of restore and
        // jump.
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
                // A void function may return an expression of type void, as in 'return f();' with
                // f void.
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
    // This has to precede the fallback below, since an expression can start with an identifier
    // too.
    if (tok().kind == TokKind::Ident && isAt(p_ + 1, ":")) {
        std::string name = tok().text;
        advance();
        advance();
        if (labelDefined_[name]) errorAt(pos, "redefinition of label '" + name + "'");
        labelDefined_[name] = true;
        // Saved for checkGotos(), which rejects a goto from outside the scope of an array that is
        // live at the label.
        labelVla_[name] = vla_;
        Node* n = prog_.newNode(NodeKind::Label, pos);
        n->label = labelFor(name);
        skipAttributes();
        n->then = is("}") ? prog_.newNode(NodeKind::Null, pos) : statement();
        return n;
    }
    // Declarations are not tried here; compoundStatement() and the for clause test for them.
    Node* n = prog_.newNode(NodeKind::ExprStmt, pos);
    n->lhs = expr();
    expect(";");
    return n;
}

} // namespace corvida::lcc::parsing

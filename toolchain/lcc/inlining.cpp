// Inlining of small static functions: a direct call to one becomes the callee's code with its
// parameters and locals replaced by fresh locals of the caller, each argument assigned to its
// parameter's first. A straight-line body becomes a comma expression ending in the returned
// value. A body with branches and loops becomes statements, each `return` an assignment to a
// fresh result local: placed before the statement the call is in when that statement evaluates
// the call first (or all else it evaluates is pure), the statement then reading the result;
// elsewhere, for a body without loops, a statement expression in the call's place.
//
// Needs (a callee qualifies when all of this holds, checked as soon as its definition is parsed):
// - it is static, not main, not declared 'noinline', defined by the program (in a program, a
//   function the runtime's headers define stands for the library's definition, linked in from
//   the library), defined with a prototype, not variadic, and returns void or a scalar (a
//   struct result goes through a buffer that the call provides);
// - no parameter or local is a variable length array or asks for more than the stack's
//   alignment, and it has no static local;
// - its body is a block of expression statements, declarations and empty statements (nested
//   blocks of them too), with at most one `return`, its last statement (a straight-line body);
//   or it also has if/else, for, while and do loops with their own break and continue, and
//   returns that end the body's run without a jump (see ReturnsAsAssignments), a value on every
//   way through when it returns one, and not every way through makes a call that stays a call.
//   No switch, label, goto, statement expression or variable argument: no label is copied twice
//   (the copies' loops get labels of their own);
// - it does not come back to itself: its direct calls go to functions that qualify themselves
//   and were defined before it, and to the runtime's functions (declared or defined by its
//   headers), which do not call the program's. A call through a pointer runs the emitted
//   function, never a copy. (Should a cycle pass through a runtime function that the program
//   defines itself, the copying still ends: a body is only copied into functions defined after
//   it, so one call of the cycle stays a call);
// - it has at most kMaxNodes nodes, counting those of the bodies copied into it, and the copies
//   kept so far leave room for that many more (kMaxKeptNodes).
// A call is replaced when its callee was defined before the caller, whether the caller's code is
// made while parsing or after (both see the same callees), the call's function type is the
// definition's, and the expression it sits in stays shallow enough for the code generator. A body
// with a loop is only copied as statements: the later passes leave a loop inside an expression
// unoptimised, slower than the function's own code.
//
// Keeps: arguments evaluated once each, all before the body (as at a call; the call has already
// converted each to its parameter's type, and the return statement its value to the result
// type), and the operands of && || ?: evaluated only where C says; every memory access of the
// callee, volatile ones untouched; assignments to parameters (they change the fresh locals only);
// and the callee itself, with its linkage: wherever its address is taken or a call to it stays, it
// is emitted as before and calls through pointers reach it (so an address taken elsewhere does not
// keep calls by name from being copied); once no code refers to it, the link leaves it out as it
// does any static function left unused.
#include "optimize.h"
#include "pure_expressions.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace corvida::lcc {

namespace {

constexpr int kMaxNodes = 64;
// The most levels a replacement may make an expression reach beyond those it had (the code
// generator refuses expressions nested beyond its own limit).
constexpr int kMaxHeight = 150;
constexpr int kLargestLocalAlign = 8;
// The copies kept for a whole compile stay within a few tens of MiB, whatever the file's size:
// past this many nodes, later functions are no longer copied.
constexpr size_t kMaxKeptNodes = size_t{1} << 16;

using ObjMap = std::map<const Obj*, Obj*>;

Obj* directCallee(const Node* n) {
    if (n->kind != NodeKind::Call || !n->callee || n->callee->kind != NodeKind::Addr)
        return nullptr;
    const Node* target = n->callee->lhs;
    if (!target || target->kind != NodeKind::Var || !target->var->isFunction) return nullptr;
    return target->var;
}

// The body that `call` may become, when its callee qualifies and was defined before `limit`.
const InlineBody* inlineTarget(const Program& prog, const Node* call, int limit) {
    const Obj* callee = directCallee(call);
    if (!callee) return nullptr;
    const auto it = prog.inlining.byFunction.find(callee);
    if (it == prog.inlining.byFunction.end()) return nullptr;
    const InlineBody& b = it->second;
    if (b.order >= limit || call->funcType != b.funcType || call->retBuffer ||
        call->args.size() != b.params.size())
        return nullptr;
    return &b;
}

// Calls `visit` on each child slot of `n` (a switch's case list is skipped: its cases are in its
// body).
template <class Visit> void forEachChild(Node* n, Visit&& visit) {
    for (Node** slot :
         {&n->lhs, &n->rhs, &n->callee, &n->cond, &n->then, &n->els, &n->init, &n->inc})
        if (*slot) visit(*slot);
    for (Node*& k : n->args)
        visit(k);
    for (Node*& k : n->body)
        visit(k);
}

// New numbers for the labels of the loops in one copy of a body (two copies of a loop in one
// function must not share its labels).
// The placeholders stay below the labels of code made while parsing (kFirstEarlyLabel) and
// above any a parse can count.
constexpr int kCopiedLabels = 1 << 29;

class FreshLabels {
  public:
    FreshLabels(Program& prog, const Obj* fn) : taken_(prog.inlining.copiedLabels[fn]) {}
    int operator()(int old) {
        for (const auto& [from, to] : renumbered_)
            if (from == old) return to;
        renumbered_.push_back({old, kCopiedLabels + taken_++});
        return renumbered_.back().second;
    }

  private:
    int& taken_;
    std::vector<std::pair<int, int>> renumbered_;
};

// A copy of `n` with the objects of `objs` replaced, and with the labels of its loops (and of
// their break and continue statements) renumbered when `labels` is given.
Node* copyTree(NodeArena& arena, const Node* n, const ObjMap& objs, FreshLabels* labels = nullptr) {
    if (!n) return nullptr;
    Node* c = arena.make();
    *c = *n;
    auto mapped = [&](Obj* o) {
        const auto it = objs.find(o);
        return it == objs.end() ? o : it->second;
    };
    if (c->var) c->var = mapped(c->var);
    if (c->retBuffer) c->retBuffer = mapped(c->retBuffer);
    if (labels) {
        if (c->breakLabel >= 0) c->breakLabel = (*labels)(c->breakLabel);
        if (c->continueLabel >= 0) c->continueLabel = (*labels)(c->continueLabel);
        if (c->kind == NodeKind::Break || c->kind == NodeKind::Continue)
            c->label = (*labels)(c->label);
    }
    forEachChild(c, [&](Node*& k) { k = copyTree(arena, k, objs, labels); });
    return c;
}

bool hasVla(const Type* t) {
    for (; t; t = t->base)
        if (t->isVla) return true;
    return false;
}

// Whether a callee's body qualifies, gathering its statements' expressions into `b`.
class BodyCheck {
  public:
    BodyCheck(const Program& prog, const Obj* fn, InlineBody& b) : prog_(prog), fn_(fn), b_(b) {}

    bool statement(Node* s, bool last) {
        switch (s->kind) {
        case NodeKind::Null: return true;
        case NodeKind::ExprStmt:
            if (!s->lhs) return true;
            b_.steps.push_back(s->lhs);
            return expression(s->lhs);
        case NodeKind::Block:
            for (size_t i = 0; i < s->body.size(); ++i)
                if (!statement(s->body[i], last && i + 1 == s->body.size())) return false;
            return true;
        case NodeKind::Return:
            if (!last) return false;
            if (!s->lhs) return true;
            if (fn_->type->base->kind == TypeKind::Void)
                b_.steps.push_back(s->lhs);
            else
                b_.result = s->lhs;
            return expression(s->lhs);
        default: return false;
        }
    }

    // Whether a body with branches and loops qualifies: no switch, label or goto (a break or
    // continue can then only leave a loop of the body), its nodes counted.
    bool structured(Node* s) {
        structured_ = true;
        if (++b_.size > kMaxNodes) return false;
        switch (s->kind) {
        case NodeKind::Null:
        case NodeKind::Break:
        case NodeKind::Continue: return true;
        case NodeKind::ExprStmt:
        case NodeKind::Return: return !s->lhs || expression(s->lhs);
        case NodeKind::Block:
            for (Node* k : s->body)
                if (!structured(k)) return false;
            return true;
        case NodeKind::If:
            return expression(s->cond) && structured(s->then) && (!s->els || structured(s->els));
        case NodeKind::For:
            b_.hasLoop = true;
            return (!s->init || structured(s->init)) && (!s->cond || expression(s->cond)) &&
                   (!s->inc || structured(s->inc)) && structured(s->then);
        case NodeKind::DoWhile:
            b_.hasLoop = true;
            return structured(s->then) && expression(s->cond);
        default: return false;
        }
    }

  private:
    const Program& prog_;
    const Obj* fn_;
    InlineBody& b_;
    bool structured_ = false;

    bool ownLocal(const Obj* o) const {
        return !o->isLocal ||
               std::find(fn_->locals.begin(), fn_->locals.end(), o) != fn_->locals.end();
    }

    bool expression(Node* n) {
        if (++b_.size > kMaxNodes) return false;
        switch (n->kind) {
        case NodeKind::StmtExpr:
        case NodeKind::StackAlloc:
        case NodeKind::StackRestore:
        case NodeKind::VaStart:
        case NodeKind::VaArg: return false;
        default: break;
        }
        // a statement (a compound assignment's Null child only carries its operation's type)
        if (n->kind >= NodeKind::Return && n->kind != NodeKind::Null) return false;
        if ((n->var && !ownLocal(n->var)) || (n->retBuffer && !ownLocal(n->retBuffer)))
            return false;
        if (n->kind == NodeKind::Call && !callAllowed(n)) return false;
        bool ok = true;
        forEachChild(n, [&](Node*& k) { ok = ok && expression(k); });
        return ok;
    }

    // A call to a qualifying function defined before, counted with the body it becomes, or to
    // the runtime; any other call might come back to fn_.
    bool callAllowed(const Node* call) {
        const Obj* callee = directCallee(call);
        if (!callee) return true; // through a pointer: the emitted function runs
        if (const InlineBody* target = inlineTarget(prog_, call, b_.order)) {
            b_.size += target->size;
            // a copy made as statements brings its loops (one in an expression stays a call)
            if (structured_) b_.hasLoop = b_.hasLoop || target->hasLoop;
            return b_.size <= kMaxNodes;
        }
        return prog_.systemFiles.count(callee->pos.file) != 0;
    }
};

bool signatureQualifies(const Obj* fn) {
    const Type* ft = fn->type;
    if (!fn->isStatic || fn->noInline || fn->name == "main" || fn->isVariadic ||
        !ft->hasPrototype || fn->hasVla)
        return false;
    if (ft->base->kind != TypeKind::Void && !isScalar(ft->base)) return false;
    if (fn->params.size() != ft->params.size()) return false;
    for (const Obj* v : fn->locals)
        if (v->isStatic || hasVla(v->type) || v->type->align > kLargestLocalAlign) return false;
    return true;
}

bool hasReturn(const Node* s) {
    if (!s) return false;
    if (s->kind == NodeKind::Return) return true;
    if (hasReturn(s->then) || hasReturn(s->els) || hasReturn(s->init)) return true;
    return std::any_of(s->body.begin(), s->body.end(), hasReturn);
}

// Whether expression `n` makes a call that no copy replaces.
bool makesCall(const Program& prog, Node* n, int order) {
    if (!n) return false;
    if (n->kind == NodeKind::Call && !inlineTarget(prog, n, order)) return true;
    bool found = false;
    forEachChild(n, [&](Node*& k) { found = found || makesCall(prog, k, order); });
    return found;
}

// Whether every way through statement `s` makes such a call (one under && || ?: counts as
// made). A copy of such a body saves little next to the call it makes anyway, and each copy
// adds its code: helpers that print or report stay calls.
bool callsOnEveryPath(const Program& prog, Node* s, int order);

// The same for the statements items[from...] run in turn.
bool callsOnEveryPath(const Program& prog, const NodeList& items, size_t from, int order) {
    if (from == items.size()) return false;
    Node* s = items[from];
    int rest = -1; // looked at once: twice for each `if` would take exponential time
    auto restCalls = [&] {
        if (rest < 0) rest = callsOnEveryPath(prog, items, from + 1, order) ? 1 : 0;
        return rest == 1;
    };
    if (s->kind == NodeKind::If) {
        if (makesCall(prog, s->cond, order)) return true;
        // each branch calls, or ends without a return and the statements after it call (each
        // looked at once)
        auto branchCalls = [&](Node* branch) {
            if (!branch) return restCalls();
            return callsOnEveryPath(prog, branch, order) || (!hasReturn(branch) && restCalls());
        };
        return branchCalls(s->then) && branchCalls(s->els);
    }
    if (callsOnEveryPath(prog, s, order)) return true;
    return !hasReturn(s) && restCalls(); // else a way out before any call
}

bool callsOnEveryPath(const Program& prog, Node* s, int order) {
    switch (s->kind) {
    case NodeKind::ExprStmt:
    case NodeKind::Return: return makesCall(prog, s->lhs, order);
    case NodeKind::Block: return callsOnEveryPath(prog, s->body, 0, order);
    case NodeKind::If:
        return makesCall(prog, s->cond, order) ||
               (s->els && callsOnEveryPath(prog, s->then, order) &&
                callsOnEveryPath(prog, s->els, order));
    case NodeKind::For:
        return (s->init && callsOnEveryPath(prog, s->init, order)) ||
               makesCall(prog, s->cond, order);
    case NodeKind::DoWhile:
        return callsOnEveryPath(prog, s->then, order) || makesCall(prog, s->cond, order);
    default: return false;
    }
}

// Whether every way through statement `s` ends in a `return`.
bool alwaysReturns(const Node* s) {
    if (!s) return false;
    switch (s->kind) {
    case NodeKind::Return: return true;
    case NodeKind::Block: return std::any_of(s->body.begin(), s->body.end(), alwaysReturns);
    case NodeKind::If: return alwaysReturns(s->then) && alwaysReturns(s->els);
    default: return false;
    }
}

// A body's statements with each `return` made an assignment of its value to a result local,
// without jumps: only a return that ends the body's run can be placed so (one in its last
// statement, or in an `if` whose other branch takes the statements after it). Constant
// propagation forgets what it knows at a label, and a label keeps every local live throughout,
// so a body that would need a jump to its end is not copied.
class ReturnsAsAssignments {
  public:
    ReturnsAsAssignments(NodeArena& arena, const ObjMap& objs, Obj* result)
        : arena_(arena), objs_(objs), result_(result) {}

    // The lowered statement, null when a return cannot be placed; `tail`: nothing follows `s`
    // in the body.
    Node* statement(const Node* s, bool tail) {
        switch (s->kind) {
        case NodeKind::Return: {
            if (!tail) return nullptr;
            if (!s->lhs) return make(NodeKind::Null, s->pos);
            Node* value = copyTree(arena_, s->lhs, objs_);
            Node* st = make(NodeKind::ExprStmt, s->pos);
            if (!result_) {
                st->lhs = value;
                return st;
            }
            Node* place = make(NodeKind::Var, s->pos, result_->type);
            place->var = result_;
            st->lhs = make(NodeKind::Assign, s->pos, result_->type);
            st->lhs->lhs = place;
            st->lhs->rhs = value;
            return st;
        }
        case NodeKind::Block: {
            std::vector<const Node*> items;
            flatten(s, items);
            return sequence(items, 0, tail, s->pos);
        }
        case NodeKind::If: {
            if (!hasReturn(s)) break;
            Node* n = make(NodeKind::If, s->pos);
            n->cond = copyTree(arena_, s->cond, objs_);
            n->then = statement(s->then, tail);
            n->els = s->els ? statement(s->els, tail) : nullptr;
            return n->then && (n->els || !s->els) ? n : nullptr;
        }
        default: break;
        }
        return hasReturn(s) ? nullptr : copyTree(arena_, s, objs_); // a return in a loop
    }

  private:
    NodeArena& arena_;
    const ObjMap& objs_;
    Obj* result_;

    Node* make(NodeKind k, const SourcePos& pos, Type* type = nullptr) {
        Node* n = arena_.make();
        n->kind = k;
        n->pos = pos;
        n->type = type;
        return n;
    }

    // The statements of nested blocks in one sequence (a block is no scope in the tree).
    static void flatten(const Node* s, std::vector<const Node*>& items) {
        if (s->kind != NodeKind::Block) {
            items.push_back(s);
            return;
        }
        for (const Node* k : s->body)
            flatten(k, items);
    }

    // A block of items[from...].
    Node* sequence(const std::vector<const Node*>& items, size_t from, bool tail,
                   const SourcePos& pos) {
        Node* block = make(NodeKind::Block, pos);
        for (size_t i = from; i < items.size(); ++i) {
            const Node* s = items[i];
            bool last = i + 1 == items.size();
            if (tail && !last && alwaysReturns(s)) last = true; // what follows is never reached
            if (tail && !last && s->kind == NodeKind::If && hasReturn(s)) {
                // `if (c) return a; rest` becomes `if (c) r = a; else { rest }`
                Node* n = make(NodeKind::If, s->pos);
                n->cond = copyTree(arena_, s->cond, objs_);
                std::vector<const Node*> rest;
                const bool thenEnds = alwaysReturns(s->then);
                if (!thenEnds && !alwaysReturns(s->els)) return nullptr;
                const Node* other = thenEnds ? s->els : s->then;
                if (other) flatten(other, rest);
                rest.insert(rest.end(), items.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            items.end());
                Node* ending = statement(thenEnds ? s->then : s->els, true);
                Node* continued = sequence(rest, 0, true, s->pos);
                if (!ending || !continued) return nullptr;
                n->then = thenEnds ? ending : continued;
                n->els = thenEnds ? continued : ending;
                block->body.push_back(n);
                return block;
            }
            Node* lowered = statement(s, tail && last);
            if (!lowered) return nullptr;
            block->body.push_back(lowered);
            if (last) break;
        }
        return block;
    }
};

class Inliner {
  public:
    Inliner(Program& prog, Obj* fn) : prog_(prog), fn_(fn) {}

    // Replaces the qualifying calls under `slot` made to functions defined before `limit`;
    // gives the height of what is left there.
    int walk(Node*& slot, int limit) {
        Node* n = slot;
        int height = 0;
        forEachChild(n, [&](Node*& k) { height = std::max(height, walk(k, limit)); });
        ++height;
        const InlineBody* b = inlineTarget(prog_, n, limit);
        // the later passes leave a loop inside an expression as it is: such a copy would run
        // slower than the optimised function does
        if (b && !b->hasLoop) {
            const size_t localsBefore = fn_->locals.size();
            int expanded = 0;
            Node* e =
                b->statements ? asStatementExpression(n, *b, expanded) : expand(n, *b, expanded);
            if (expanded <= std::max(height, kMaxHeight)) {
                slot = e;
                return expanded;
            }
            fn_->locals.resize(localsBefore); // the call stays; its copy is dropped
        }
        return height;
    }

    // Replaces the qualifying calls under statement `s`, as walk does; a statement that begins
    // with a call to a body with branches or loops (`f(x);`, `y = f(x);`, `return f(x);`)
    // becomes the body's statements followed by the statement's use of the result.
    void statement(Node*& s, int limit) {
        Node** evaluatedFirst = s->kind == NodeKind::ExprStmt || s->kind == NodeKind::Return
                                    ? &s->lhs
                                : s->kind == NodeKind::If || s->kind == NodeKind::Switch ? &s->cond
                                                                                         : nullptr;
        if (evaluatedFirst && *evaluatedFirst && asStatements(s, *evaluatedFirst, limit)) return;
        if (s->kind < NodeKind::Return) { // an expression
            walk(s, limit);
            return;
        }
        // in walk's order
        for (Node** slot :
             {&s->lhs, &s->rhs, &s->callee, &s->cond, &s->then, &s->els, &s->init, &s->inc}) {
            if (!*slot) continue;
            if (slot == &s->lhs || slot == &s->rhs || slot == &s->callee || slot == &s->cond)
                walk(*slot, limit);
            else
                statement(*slot, limit);
        }
        for (Node*& k : s->body)
            statement(k, limit);
    }

  private:
    Program& prog_;
    Obj* fn_;

    static bool pure(const Node* n) {
        static const std::unordered_set<const Obj*> none;
        return !n || n->kind == NodeKind::FNum || isPureWord(n, none);
    }

    // The slot under `e` holding a call to a body with branches or loops that `e` evaluates
    // whenever it runs, while all else `e` evaluates is pure: running the body before the rest
    // of `e` gives what the call gives. Conversions, stores to variables or through pure
    // addresses, and operations or calls whose other operands are pure lead to it.
    Node** leadingCall(Node*& e, int limit, int depth = 0) {
        if (depth > kMaxHeight) return nullptr;
        switch (e->kind) {
        case NodeKind::Call: {
            const InlineBody* b = inlineTarget(prog_, e, limit);
            if (b) return b->statements ? &e : nullptr;
            break;
        }
        case NodeKind::Assign:
            if (e->lhs->kind == NodeKind::Var ||
                (e->lhs->kind == NodeKind::Deref && pure(e->lhs->lhs)))
                return leadingCall(e->rhs, limit, depth + 1);
            return nullptr;
        case NodeKind::LogAnd:
        case NodeKind::LogOr:
            // the right operand only runs when the left one says
            return pure(e->rhs) ? leadingCall(e->lhs, limit, depth + 1) : nullptr;
        case NodeKind::Cond:
            return pure(e->then) && pure(e->els) ? leadingCall(e->cond, limit, depth + 1) : nullptr;
        case NodeKind::OpAssign:
        case NodeKind::PreInc:
        case NodeKind::PostInc:
        case NodeKind::StmtExpr:
        case NodeKind::VaStart:
        case NodeKind::VaArg:
        case NodeKind::StackAlloc:
        case NodeKind::StackRestore:
        case NodeKind::MemZero:
        case NodeKind::Halt: return nullptr;
        default: break;
        }
        if (e->kind == NodeKind::Call && e->retBuffer) return nullptr;
        Node** impure = nullptr; // the one operand that is not pure
        for (Node** slot : {&e->lhs, &e->rhs, &e->callee}) {
            if (pure(*slot)) continue;
            if (impure) return nullptr;
            impure = slot;
        }
        for (Node*& k : e->args) {
            if (pure(k)) continue;
            if (impure) return nullptr;
            impure = &k;
        }
        return impure ? leadingCall(*impure, limit, depth + 1) : nullptr;
    }

    // Statement `s` as a block of the copied body and then `s` reading the result, when `s`
    // begins with such a call; false when it does not.
    bool asStatements(Node*& s, Node*& expr, int limit) {
        Node** slot = leadingCall(expr, limit);
        if (!slot) return false;
        Node* const call = *slot;
        Node* const value = expr;
        const InlineBody& b = *inlineTarget(prog_, call, limit);
        if (!b.resultVar && slot != &expr) return false; // a void call inside an expression
        for (Node*& k : call->args)
            walk(k, limit);
        const int before = heightOf(s);
        const size_t localsBefore = fn_->locals.size();
        const ObjMap fresh = freshLocals(b);
        Node* block = make(NodeKind::Block, nullptr, s->pos);
        setParameters(block->body, call, b, fresh);
        block->body.push_back(copiedStatements(b, fresh));
        const bool keepsStatement = b.resultVar || s->kind != NodeKind::ExprStmt;
        if (b.resultVar)
            *slot = resultRead(b, fresh, call->pos);
        else
            expr = nullptr; // `f(x);` or `return f(x);` of a void f
        if (keepsStatement) block->body.push_back(s);
        if (heightOf(block) > std::max(before, kMaxHeight)) { // the call stays
            *slot = call;
            expr = value;
            fn_->locals.resize(localsBefore);
            return false;
        }
        s = block;
        // what the statement does besides the call: the call's place now holds a local
        if (keepsStatement) statement(block->body.back(), limit);
        return true;
    }

    // A call as a statement expression: the parameters set, the copied body, the result read.
    Node* asStatementExpression(Node* call, const InlineBody& b, int& height) {
        const ObjMap fresh = freshLocals(b);
        Node* e = make(NodeKind::StmtExpr, call->type, call->pos);
        setParameters(e->body, call, b, fresh);
        e->body.push_back(copiedStatements(b, fresh));
        if (b.resultVar) {
            Node* st = make(NodeKind::ExprStmt, nullptr, call->pos);
            st->lhs = resultRead(b, fresh, call->pos);
            e->body.push_back(st);
        }
        height = heightOf(e);
        return e;
    }

    // Fresh locals of the caller for those of the body.
    ObjMap freshLocals(const InlineBody& b) {
        ObjMap fresh;
        for (const Obj* t : b.locals) {
            Obj* o = prog_.newObj();
            *o = *t;
            fn_->locals.push_back(o);
            fresh[t] = o;
        }
        return fresh;
    }

    Node* setParameter(Node* call, const InlineBody& b, const ObjMap& fresh, size_t i) {
        Obj* param = fresh.at(b.params[i]);
        Node* place = make(NodeKind::Var, param->type, call->pos);
        place->var = param;
        Node* set = make(NodeKind::Assign, param->type, call->pos);
        set->lhs = place;
        set->rhs = call->args[i];
        return set;
    }

    // Statements setting the parameters to the arguments, in order.
    void setParameters(NodeList& into, Node* call, const InlineBody& b, const ObjMap& fresh) {
        for (size_t i = 0; i < b.params.size(); ++i) {
            Node* st = make(NodeKind::ExprStmt, nullptr, call->pos);
            st->lhs = setParameter(call, b, fresh, i);
            into.push_back(st);
        }
    }

    Node* copiedStatements(const InlineBody& b, const ObjMap& fresh) {
        FreshLabels labels(prog_, fn_);
        Node* body = copyTree(*prog_.nodes, b.statements, fresh, &labels);
        statement(body, b.order);
        return body;
    }

    Node* resultRead(const InlineBody& b, const ObjMap& fresh, const SourcePos& pos) {
        Obj* result = fresh.at(b.resultVar);
        Node* v = make(NodeKind::Var, result->type, pos);
        v->var = result;
        return v;
    }

    Node* make(NodeKind k, Type* type, const SourcePos& pos) {
        Node* n = prog_.newNode(k, pos);
        n->type = type;
        return n;
    }

    // The expression `call` becomes, and its height.
    Node* expand(Node* call, const InlineBody& b, int& height) {
        const ObjMap fresh = freshLocals(b);
        // Left-nested commas: the first element is as deep as there are commas, each next one
        // a level less, the last one just below the top.
        std::vector<std::pair<Node*, int>> elements; // expression, height
        for (size_t i = 0; i < b.params.size(); ++i)
            elements.push_back(
                {setParameter(call, b, fresh, i), 1 + std::max(1, heightOf(call->args[i]))});
        auto copied = [&](const Node* e) {
            Node* c = copyTree(*prog_.nodes, e, fresh);
            const int h = walk(c, b.order);
            elements.push_back({c, h});
        };
        for (const Node* s : b.steps)
            copied(s);
        if (b.result) copied(b.result);
        Node* chain = elements[0].first;
        height = elements[0].second + static_cast<int>(elements.size()) - 1;
        for (size_t i = 1; i < elements.size(); ++i) {
            Node* c = make(NodeKind::Comma, elements[i].first->type, call->pos);
            c->lhs = chain;
            c->rhs = elements[i].first;
            chain = c;
            height = std::max(height, elements[i].second + static_cast<int>(elements.size() - i));
        }
        if (call->type->kind == TypeKind::Void && chain->type->kind != TypeKind::Void) {
            Node* c = make(NodeKind::Cast, call->type, call->pos);
            c->lhs = chain;
            chain = c;
            ++height;
        }
        return chain;
    }

    static int heightOf(Node* n) {
        int h = 0;
        forEachChild(n, [&](Node*& k) { h = std::max(h, heightOf(k)); });
        return h + 1;
    }
};

} // namespace

void keepInlineBody(Program& prog, Obj* fn, bool hasStaticLocal) {
    InlineBodies& inlining = prog.inlining;
    if (!inlining.enabled) return;
    const int order = inlining.definitions++;
    fn->definitionOrder = order;
    // In a program, what the runtime's headers define stands for the library's own definitions
    // (its strings and data are the library's): only the library's own build copies it.
    const bool runtimeDefinition = !prog.libraryMode && prog.systemFiles.count(fn->pos.file);
    if (hasStaticLocal || runtimeDefinition || !signatureQualifies(fn) || !fn->body ||
        inlining.keptNodes + kMaxNodes > kMaxKeptNodes)
        return;
    const bool returnsValue = fn->type->base->kind != TypeKind::Void;
    InlineBody b;
    b.order = order;
    b.funcType = fn->type;
    const bool straight = BodyCheck(prog, fn, b).statement(fn->body, true);
    if (straight) {
        if (!b.result && returnsValue) return;                          // falls off its end
        if (b.steps.empty() && !b.result && fn->params.empty()) return; // nothing to evaluate
    } else {
        b = InlineBody{};
        b.order = order;
        b.funcType = fn->type;
        if (!BodyCheck(prog, fn, b).structured(fn->body) || callsOnEveryPath(prog, fn->body, order))
            return;
        if (returnsValue && !alwaysReturns(fn->body)) return;
    }
    ObjMap copies;
    for (Obj* v : fn->locals) {
        Obj* c = prog.newObj();
        *c = *v;
        c->isParam = false;
        c->paramWord = 0;
        b.locals.push_back(c);
        copies[v] = c;
    }
    for (Obj* p : fn->params)
        b.params.push_back(copies.at(p));
    if (straight) {
        for (Node*& s : b.steps)
            s = copyTree(inlining.nodes, s, copies);
        b.result = copyTree(inlining.nodes, b.result, copies);
    } else {
        if (returnsValue) {
            Obj* r = prog.newObj();
            r->type = fn->type->base;
            r->pos = fn->pos;
            r->isLocal = true;
            b.locals.push_back(r);
            b.resultVar = r;
        }
        b.statements =
            ReturnsAsAssignments(inlining.nodes, copies, b.resultVar).statement(fn->body, true);
        // a return that would need a jump: the nodes made so far count against the budget
        if (!b.statements) {
            inlining.keptNodes += static_cast<size_t>(b.size);
            return;
        }
    }
    inlining.keptNodes += static_cast<size_t>(b.size);
    inlining.byFunction.emplace(fn, std::move(b));
}

namespace {

void numberLabels(Node* n, Program& prog, std::vector<int>& numbers) {
    auto number = [&](int& label) {
        if (label < kCopiedLabels || label >= kCopiedLabels + static_cast<int>(numbers.size()))
            return;
        int& made = numbers[static_cast<size_t>(label - kCopiedLabels)];
        if (made < 0) made = prog.newLabel();
        label = made;
    };
    number(n->breakLabel);
    number(n->continueLabel);
    if (n->kind == NodeKind::Break || n->kind == NodeKind::Continue) number(n->label);
    forEachChild(n, [&](Node*& k) { numberLabels(k, prog, numbers); });
}

} // namespace

void numberCopiedLabels(Program& prog, Obj* fn) {
    const auto it = prog.inlining.copiedLabels.find(fn);
    if (it == prog.inlining.copiedLabels.end()) return;
    std::vector<int> numbers(static_cast<size_t>(it->second), -1);
    prog.inlining.copiedLabels.erase(it);
    if (fn->body) numberLabels(fn->body, prog, numbers);
}

void inlineSmallCalls(Program& prog, Obj* fn) {
    if (prog.inlining.byFunction.empty() || !fn->body) return;
    if (fn->definitionOrder < 0) return;
    Inliner(prog, fn).statement(fn->body, fn->definitionOrder);
}

} // namespace corvida::lcc

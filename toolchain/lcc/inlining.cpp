// Inlining of small static functions: a direct call to one becomes the callee's code with its
// parameters and locals replaced by fresh locals of the caller, each argument assigned to its
// parameter's first. A straight-line body becomes a comma expression ending in the returned
// value. A body with branches and loops becomes statements, each `return` an assignment to a
// fresh result local: placed before the statement the call is in when that statement evaluates
// the call first (or all else it evaluates is pure), the statement then reading the result;
// elsewhere, for a body without loops, a statement expression in the call's place.
//
// Which functions qualify, and the copies of their bodies kept as their definitions are parsed:
// inline_bodies.cpp. A call is replaced when its callee was defined before the caller, whether the
// caller's code is made while parsing or after (both see the same callees), the call's function
// type is the definition's, and the expression it sits in stays shallow enough for the code
// generator. A body with a loop is only copied as statements: the later passes leave a loop inside
// an expression unoptimised, slower than the function's own code.
//
// Keeps: arguments evaluated once each, all before the body (as at a call; the call has already
// converted each to its parameter's type, and the return statement its value to the result
// type), and the operands of && || ?: evaluated only where C says; every memory access of the
// callee, volatile ones untouched; assignments to parameters (they change the fresh locals only);
// and the callee itself, with its linkage: wherever its address is taken or a call to it stays, it
// is emitted as before and calls through pointers reach it (so an address taken elsewhere does not
// keep calls by name from being copied); once no code refers to it, the link leaves it out as it
// does any static function left unused.
#include "inline_trees.h"
#include "optimize.h"
#include "pure_expressions.h"

#include <algorithm>
#include <unordered_set>

namespace corvida::lcc {

using namespace inline_trees;

namespace {

// The most levels a replacement may make an expression reach beyond those it had (the code
// generator refuses expressions nested beyond its own limit).
constexpr int kMaxHeight = 150;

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

// Which static functions a call to may become a copy of (inlining.cpp makes the copies), and
// the copy of each body kept for them.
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
#include "inline_trees.h"
#include "optimize.h"

#include <algorithm>
#include <map>

namespace corvida::lcc {

using namespace inline_trees;

namespace {

constexpr int kMaxNodes = 64;
constexpr int kLargestLocalAlign = 8;
// The most nodes of the statements after an `if` that a body's copy repeats in both of its
// branches (see ReturnsAsAssignments).
constexpr int kMaxRepeatedNodes = 16;
// The copies kept for a whole compile stay within a few tens of MiB, whatever the file's size:
// past this many nodes, later functions are no longer copied.
constexpr size_t kMaxKeptNodes = size_t{1} << 16;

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

int nodesIn(const Node* n) {
    int count = 1;
    forEachChild(const_cast<Node*>(n), [&](Node*& k) { count += nodesIn(k); });
    return count;
}

int nodesIn(const std::vector<const Node*>& items) {
    int count = 0;
    for (const Node* k : items)
        count += nodesIn(k);
    return count;
}

// A body's statements with each `return` made an assignment of its value to a result local,
// without jumps: only a return that ends the body's run can be placed so (one in its last
// statement, or in an `if` whose branches take the statements after it). Constant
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
                // the statements after the `if` go to each branch that can end without a
                // return: `if (c) return a; rest` becomes `if (c) r = a; else { rest }`; a short
                // rest is copied into both branches when both can
                const std::vector<const Node*> after(
                    items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end());
                const bool thenEnds = alwaysReturns(s->then), elseEnds = alwaysReturns(s->els);
                if (!thenEnds && !elseEnds && nodesIn(after) > kMaxRepeatedNodes) return nullptr;
                auto branch = [&](const Node* b, bool ends) -> Node* {
                    if (ends) return statement(b, true);
                    std::vector<const Node*> continued;
                    if (b) flatten(b, continued);
                    continued.insert(continued.end(), after.begin(), after.end());
                    return sequence(continued, 0, true, s->pos);
                };
                Node* n = make(NodeKind::If, s->pos);
                n->cond = copyTree(arena_, s->cond, objs_);
                n->then = branch(s->then, thenEnds);
                n->els = branch(s->els, elseEnds);
                if (!n->then || !n->els) return nullptr;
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
        b.size = std::max(b.size, nodesIn(b.statements)); // with what it repeats
    }
    inlining.keptNodes += static_cast<size_t>(b.size);
    inlining.byFunction.emplace(fn, std::move(b));
}

} // namespace corvida::lcc

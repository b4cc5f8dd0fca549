// Inlining of small static functions: a direct call to one becomes a comma expression that
// assigns each argument to a fresh local of the caller, evaluates the callee's statements with
// its parameters and locals replaced by fresh ones, and ends in the returned value.
//
// Needs (a callee qualifies when all of this holds, checked as soon as its definition is parsed):
// - it is static, not main, not declared 'noinline', defined by the program (in a program, a
//   function the runtime's headers define stands for the library's definition, linked in from
//   the library), defined with a prototype, not variadic, and returns void or a scalar (a
//   struct result goes through a buffer that the call provides);
// - no parameter or local is a variable length array or asks for more than the stack's
//   alignment, and it has no static local;
// - its body is a block of expression statements, declarations and empty statements (nested
//   blocks of them too), with at most one `return`, its last statement: no loop, switch, if,
//   label, goto, statement expression or variable argument. The body is then one expression, and
//   none of its labels can be copied twice;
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
// definition's, and the expression it sits in stays shallow enough for the code generator.
//
// Keeps: arguments evaluated once each, all before the body (as at a call; the call has already
// converted each to its parameter's type, and the return statement its value to the result
// type); every memory access of the callee, volatile ones untouched; assignments to parameters
// (they change the fresh locals only); and the callee itself, with its linkage: wherever its
// address is taken or a call to it stays, it is emitted as before and calls through pointers
// reach it (so an address taken elsewhere does not keep calls by name from being copied); once
// no code refers to it, the link leaves it out as it does any static function left unused.
#include "node_children.h"
#include "optimize.h"

#include <algorithm>
#include <map>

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

Node* copyTree(NodeArena& arena, const Node* n, const ObjMap& objs) {
    if (!n) return nullptr;
    Node* c = arena.make();
    *c = *n;
    auto mapped = [&](Obj* o) {
        const auto it = objs.find(o);
        return it == objs.end() ? o : it->second;
    };
    if (c->var) c->var = mapped(c->var);
    if (c->retBuffer) c->retBuffer = mapped(c->retBuffer);
    forEachChild(c, [&](Node*& k) { k = copyTree(arena, k, objs); });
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

  private:
    const Program& prog_;
    const Obj* fn_;
    InlineBody& b_;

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
        if (const InlineBody* b = inlineTarget(prog_, n, limit)) {
            const size_t localsBefore = fn_->locals.size();
            int expanded = 0;
            Node* e = expand(n, *b, expanded);
            if (expanded <= std::max(height, kMaxHeight)) {
                slot = e;
                return expanded;
            }
            fn_->locals.resize(localsBefore); // the call stays; its copy is dropped
        }
        return height;
    }

  private:
    Program& prog_;
    Obj* fn_;

    Node* make(NodeKind k, Type* type, const SourcePos& pos) {
        Node* n = prog_.newNode(k, pos);
        n->type = type;
        return n;
    }

    // The expression `call` becomes, and its height.
    Node* expand(Node* call, const InlineBody& b, int& height) {
        ObjMap fresh;
        for (const Obj* t : b.locals) {
            Obj* o = prog_.newObj();
            *o = *t;
            fn_->locals.push_back(o);
            fresh[t] = o;
        }
        // Left-nested commas: the first element is as deep as there are commas, each next one
        // a level less, the last one just below the top.
        std::vector<std::pair<Node*, int>> elements; // expression, height
        for (size_t i = 0; i < b.params.size(); ++i) {
            Obj* param = fresh.at(b.params[i]);
            Node* place = make(NodeKind::Var, param->type, call->pos);
            place->var = param;
            Node* set = make(NodeKind::Assign, param->type, call->pos);
            set->lhs = place;
            set->rhs = call->args[i];
            elements.push_back({set, 1 + std::max(1, heightOf(call->args[i]))});
        }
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
    InlineBody b;
    b.order = order;
    b.funcType = fn->type;
    if (!BodyCheck(prog, fn, b).statement(fn->body, true)) return;
    if (!b.result && fn->type->base->kind != TypeKind::Void) return; // falls off its end
    if (b.steps.empty() && !b.result && fn->params.empty()) return;  // nothing to evaluate
    inlining.keptNodes += static_cast<size_t>(b.size);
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
    for (Node*& s : b.steps)
        s = copyTree(inlining.nodes, s, copies);
    b.result = copyTree(inlining.nodes, b.result, copies);
    inlining.byFunction.emplace(fn, std::move(b));
}

void inlineSmallCalls(Program& prog, Obj* fn) {
    if (prog.inlining.byFunction.empty() || !fn->body) return;
    if (fn->definitionOrder < 0) return;
    Inliner(prog, fn).walk(fn->body, fn->definitionOrder);
}

} // namespace corvida::lcc

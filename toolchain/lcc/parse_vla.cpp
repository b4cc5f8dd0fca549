// Variable length arrays: their size computations, storage below the stack pointer, and
// its release where their scope ends or a jump leaves it.
#include "parser_internal.h"

namespace corvida::lcc::parsing {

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

} // namespace corvida::lcc::parsing

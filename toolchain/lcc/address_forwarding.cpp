// Address forwarding: a pointer local that only ever holds the address of one scalar local, and
// is only dereferenced, has its dereferences replaced by that local; a local whose address no
// tree takes any more is then a plain local, which registers and the passes on values can hold.
// The common source is an inlined call: `swap(&x, &y)` becomes `(a = &x, b = &y, ... *a ...
// *b ...)`, and `get(&v)`, with `static void get(int *out) { *out = 5; }`, `(out = &v, *out =
// 5)`.
//
// Needs: sema's trees, after inlining. A pointer p is forwarded to a local x when
// - p is automatic, not a parameter, never addressed and not volatile (a pointer declared to
//   volatile is marked so on the object too);
// - x is automatic, not volatile and a scalar (no array, structure or member of one);
// - the only assignment to p is `p = &x`, or `p = q` with q a pointer forwarded to x (an inlined
//   call passing its own pointer parameter on), and stands where its value is not used: the left
//   side of a comma, or a statement of its own;
// - every other occurrence of p is `*p` or `p[0]` of x's representation (kind, size and
//   signedness: `*(char *)&x` is no such use) or a copy `r = p` to a pointer forwarded too, and
//   lies where the assignment has run before on every path: in the right side of a comma whose
//   left side runs the assignment, or, when the assignment is a statement of a block (directly,
//   through commas or through nested blocks), in a later statement of that block, up to the
//   first that a label or case label lets control into;
// - no operation has an operand that writes x (through p or not) while another names it (the
//   code generator reads a register where the value is used: operand_conflicts.h).
// Does: each `*p` becomes x and the assignments to the pointers go, as does an address of a local
// computed only to be dropped. Then every automatic scalar local marked addressed that no tree
// addresses (no `&` reaching it, alone or through members, no clearing of its storage) loses the
// mark: what sema saw in a `sizeof`, in code that passes removed or in the forwarded assignments
// does not keep it in memory any more.
// Keeps: every access of x (a read or store through p is that read or store of x; while x stays
// addressed elsewhere, it is made in memory as before), every other pointer, every volatile
// object, the order of evaluation, and the mark of whatever a tree still addresses.
#include "node_children.h"
#include "operand_conflicts.h"
#include "optimize.h"
#include "statement_entries.h"

#include "types.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;
// Nodes looked at where a pointer's uses must lie, summed over a function's pointers: beyond
// it, the remaining pointers stay as they are (the uses of an inlined call's pointer are found
// within the call's own expression).
constexpr size_t kMaxRegionNodes = size_t{1} << 20;

bool isAutomaticScalar(const Obj* v) {
    return v->isLocal && !v->isStatic && !v->isFunction && !v->isVolatile && v->type &&
           isScalar(v->type) && v->type->kind != TypeKind::Array;
}

bool sameRepresentation(const Type* a, const Type* b) {
    return a == b ||
           (a && b && a->kind == b->kind && a->size == b->size && a->isUnsigned == b->isUnsigned &&
            a->precision == b->precision && isScalar(a) && a->kind != TypeKind::Array);
}

// The pointer local p when `n` is `*p` or `p[0]`, or null.
const Obj* dereferenced(const Node* n) {
    if (n->kind != NodeKind::Deref || !n->lhs) return nullptr;
    const Node* address = n->lhs;
    if (address->kind == NodeKind::PtrAdd && address->rhs && address->rhs->kind == NodeKind::Num &&
        address->rhs->value == 0)
        address = address->lhs;
    return address && address->kind == NodeKind::Var ? address->var : nullptr;
}

// The object an `&` operand names (through members), or null.
Obj* addressedObject(const Node* n) {
    while (n && n->kind == NodeKind::Member)
        n = n->lhs;
    return n && n->kind == NodeKind::Var ? n->var : nullptr;
}

// `n` without the conversions between pointer types around it.
const Node* withoutPointerCasts(const Node* n) {
    while (n && n->kind == NodeKind::Cast && n->type->kind == TypeKind::Ptr && n->lhs &&
           n->lhs->type->kind == TypeKind::Ptr)
        n = n->lhs;
    return n;
}

// The local whose address `n` is (through conversions between pointer types), or null.
Obj* localAddressed(const Node* n) {
    n = withoutPointerCasts(n);
    if (!n || n->kind != NodeKind::Addr) return nullptr;
    Obj* v = addressedObject(n->lhs);
    return v && v->isLocal && !v->isFunction ? v : nullptr;
}

bool anyAddressedScalar(const Obj* fn) {
    return std::any_of(fn->locals.begin(), fn->locals.end(),
                       [](const Obj* v) { return v->addressTaken && isAutomaticScalar(v); });
}

// A node on the way down from the body to the one being looked at, and the child taken.
struct Step {
    Node* node;
    const Node* child;
};

struct Pointer {
    const Node* assignment = nullptr;
    Obj* target = nullptr;       // x, when assigned `&x`
    const Obj* source = nullptr; // q, when assigned a copy of the pointer q
    int assignments = 0;
    int uses = 0; // `*p` and `p[0]`, and copies `r = p` to pointer locals
    bool disqualified = false;
    std::vector<Step> above;                     // the way down from the body to the assignment
    std::vector<const Obj*> copies;              // the pointers r of those copies
    std::vector<const Type*> typesThroughSource; // of the uses, when assigned a copy
};

class Forwarding {
  public:
    explicit Forwarding(Obj* fn) : fn_(fn) {}

    bool run() {
        if (!look(fn_->body, 0)) return false;
        size_t budget = kMaxRegionNodes;
        for (auto& [p, info] : pointers_) {
            if (info.disqualified || info.assignments != 1 || (!info.target && !info.source))
                continue;
            bool withinBudget = true;
            if (allUsesAfter(p, info, budget, withinBudget)) forwarded_.insert(p);
            if (!withinBudget) break;
        }
        followCopies();
        keepOrderOfWrites();
        return finish();
    }

  private:
    Obj* fn_;
    std::map<const Obj*, Pointer> pointers_;
    std::set<const Obj*> forwarded_;
    std::set<const Obj*> addressed_; // locals that a tree needs in memory
    std::vector<Step> path_;
    std::set<const Node*> dropped_; // values computed for nothing: they go

    // A pointer assigned a copy of another points where that one does, when that one is
    // forwarded; a pointer stays when a copy of it does.
    void followCopies() {
        for (bool changed = true; changed;) {
            changed = false;
            for (const Obj* p : forwarded_) {
                Pointer& info = pointers_.at(p);
                if (info.target || !forwarded_.count(info.source)) continue;
                info.target = pointers_.at(info.source).target;
                changed = changed || info.target;
            }
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (auto it = forwarded_.begin(); it != forwarded_.end();) {
                if (keepsForwarding(pointers_.at(*it))) {
                    ++it;
                    continue;
                }
                it = forwarded_.erase(it);
                changed = true;
            }
        }
    }

    bool keepsForwarding(const Pointer& info) const {
        if (!info.target || (info.source && !forwarded_.count(info.source))) return false;
        for (const Type* t : info.typesThroughSource)
            if (!sameRepresentation(t, info.target->type)) return false;
        return std::all_of(info.copies.begin(), info.copies.end(),
                           [&](const Obj* r) { return forwarded_.count(r) != 0; });
    }

    // A local that an inlined call writes, read in another operand of the same operation, stays
    // in memory: there, each read is made where its operand stands.
    void keepOrderOfWrites() {
        if (forwarded_.empty()) return;
        std::set<const Obj*> targets;
        for (const Obj* p : forwarded_)
            targets.insert(pointers_.at(p).target);
        const auto occurrence = [&](const Node* n) -> const Obj* {
            if (n->kind == NodeKind::Var && targets.count(n->var)) return n->var;
            const Obj* p = dereferenced(n);
            return p && forwarded_.count(p) ? pointers_.at(p).target : nullptr;
        };
        std::set<const Obj*> conflicts;
        if (!findOperandConflicts(fn_->body, occurrence, conflicts, kMaxDepth)) {
            forwarded_.clear();
            return;
        }
        for (auto it = forwarded_.begin(); it != forwarded_.end();)
            it = conflicts.count(pointers_.at(*it).target) ? forwarded_.erase(it) : std::next(it);
    }

    bool finish() {
        for (const auto& [p, info] : pointers_)
            if (forwarded_.count(p)) dropped_.insert(info.assignment);
        const bool rewriting = !dropped_.empty();
        if (rewriting) {
            rewrite(fn_->body, 0);
            addressed_.clear();
            path_.clear();
            findAddressed(fn_->body, 0);
        }
        bool released = false;
        for (Obj* v : fn_->locals)
            if (v->addressTaken && isAutomaticScalar(v) && !addressed_.count(v)) {
                v->addressTaken = false;
                released = true;
            }
        return rewriting || released;
    }

    // Calls visit(m) on `n` and every node under it, path_ holding the way down to m; false
    // when a tree is too deep to look at.
    template <class Visit> bool walk(Node* n, int depth, Visit&& visit) {
        if (depth > kMaxDepth) return false;
        visit(n);
        bool ok = true;
        forEachChild(n, [&](Node*& k) {
            if (!ok) return;
            path_.push_back(Step{n, k});
            ok = walk(k, depth + 1, visit);
            path_.pop_back();
        });
        return ok;
    }

    // Gathers the pointers' assignments and uses and the addressed locals; false when a tree is
    // too deep to look at.
    bool look(Node* n, int depth) {
        return walk(n, depth, [&](Node* m) {
            if (m->var) note(m);
            // the address of a local, computed for nothing
            if (!path_.empty() && path_.back().node->kind != NodeKind::Cast && localAddressed(m) &&
                valueUnused(m, path_.size() - 1))
                dropped_.insert(m);
        });
    }

    // (The rewritten trees are no deeper than the ones look walked whole.)
    void findAddressed(Node* n, int depth) {
        walk(n, depth, [&](Node* m) {
            if (m->var) noteAddressed(m);
        });
    }

    void noteAddressed(const Node* n) {
        // anything but a Var that names an object (a storage clearing, a result buffer) needs it
        // in memory
        if (n->kind != NodeKind::Var) {
            addressed_.insert(n->var);
            return;
        }
        for (size_t i = path_.size(); i-- > 0;) {
            const NodeKind k = path_[i].node->kind;
            if (k == NodeKind::Addr) addressed_.insert(n->var);
            if (k != NodeKind::Member) return;
        }
    }

    void note(Node* n) {
        noteAddressed(n);
        Obj* v = n->var;
        if (n->kind != NodeKind::Var || !v->isLocal || v->type->kind != TypeKind::Ptr) return;
        Pointer& info = pointers_[v];
        if (v->isStatic || v->isParam || v->addressTaken || v->isVolatile) {
            info.disqualified = true;
            return;
        }
        Node* parent = path_.empty() ? nullptr : path_.back().node;
        const Node* use = dereferencing(n);
        // (a use before the assignment is in none of its regions: counting it is enough)
        if (parent && parent->kind == NodeKind::Assign && parent->lhs == n) {
            ++info.assignments;
            assigned(parent, info);
        } else if (use && info.target) {
            ++info.uses;
            if (!sameRepresentation(use->type, info.target->type)) info.disqualified = true;
        } else if (use && info.source) {
            ++info.uses;
            info.typesThroughSource.push_back(use->type);
        } else if (const Obj* r = copiedTo(n)) {
            ++info.uses;
            info.copies.push_back(r);
        } else {
            info.disqualified = true;
        }
    }

    // The `*p` or `p[0]` that the pointer `n` stands in, or null.
    const Node* dereferencing(const Node* n) const {
        for (size_t i = path_.size(), steps = 0; i-- > 0 && steps < 2; ++steps) {
            const Node* up = path_[i].node;
            if (dereferenced(up) == n->var) return up;
            if (up->kind != NodeKind::PtrAdd || up->lhs != path_[i].child) return nullptr;
        }
        return nullptr;
    }

    // The pointer local r when `n` is copied by `r = n` (through conversions between pointer
    // types), or null.
    const Obj* copiedTo(const Node* n) const {
        for (size_t i = path_.size(); i-- > 0; n = path_[i].node) {
            const Node* parent = path_[i].node;
            if (parent->kind == NodeKind::Cast && withoutPointerCasts(parent) != parent) continue;
            const bool copy =
                parent->kind == NodeKind::Assign && parent->rhs == n && isCopy(parent);
            return copy ? parent->lhs->var : nullptr;
        }
        return nullptr;
    }

    // `r = q` between pointer locals, through conversions between pointer types.
    static bool isCopy(const Node* a) {
        const Node* from = withoutPointerCasts(a->rhs);
        return a->lhs->kind == NodeKind::Var && a->lhs->var->isLocal &&
               a->lhs->var->type->kind == TypeKind::Ptr && from->kind == NodeKind::Var &&
               from->var->isLocal && from->var->type->kind == TypeKind::Ptr &&
               from->var != a->lhs->var;
    }

    void assigned(const Node* a, Pointer& info) {
        const Node* value = withoutPointerCasts(a->rhs);
        Obj* x = value && value->kind == NodeKind::Addr && value->lhs &&
                         value->lhs->kind == NodeKind::Var
                     ? value->lhs->var
                     : nullptr;
        // path_ ends with the assignment's step down to p
        const size_t at = path_.size() - 1;
        if ((x ? !isAutomaticScalar(x) : !isCopy(a)) || at == 0 || !valueUnused(a, at - 1)) {
            info.disqualified = true;
            return;
        }
        info.assignment = a;
        if (x)
            info.target = x;
        else
            info.source = value->var;
        info.above.assign(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Whether the value of `n`, whose parent path_[at] leaves from, is dropped: the left side of
    // a comma, the right side of a comma whose value is dropped, a statement (not the last of a
    // statement expression), or converted to void.
    bool valueUnused(const Node* n, size_t at) const {
        for (size_t i = at + 1; i-- > 0; n = path_[i].node) {
            const Node* parent = path_[i].node;
            switch (parent->kind) {
            case NodeKind::Comma:
                if (parent->lhs == n) return true;
                break;
            case NodeKind::ExprStmt: {
                // but the last statement of a statement expression gives that one's value
                const Node* holder = i > 0 ? path_[i - 1].node : nullptr;
                return !holder || holder->kind != NodeKind::StmtExpr ||
                       holder->body.back() != parent;
            }
            case NodeKind::Cast: return parent->type->kind == TypeKind::Void;
            default: return false;
            }
        }
        return false;
    }

    // Whether every use of p lies in a tree that runs only after its assignment has: the right
    // sides of the commas whose left sides run it, and the statements after it in the blocks
    // that run it as a statement, looked at nearest first until all the uses are found.
    static bool allUsesAfter(const Obj* p, const Pointer& info, size_t& budget,
                             bool& withinBudget) {
        int found = 0;
        const auto lookInto = [&](Node* region) {
            withinBudget = withinBudget && countUses(region, p, found, budget);
            return withinBudget && found < info.uses;
        };
        for (size_t i = info.above.size(); i-- > 0;) {
            Node* n = info.above[i].node;
            const Node* child = info.above[i].child;
            if (n->kind == NodeKind::Comma) {
                if (child == n->lhs && !lookInto(n->rhs)) break;
            } else if (n->kind == NodeKind::Block) {
                auto next = std::find(n->body.begin(), n->body.end(), child) + 1;
                bool more = true;
                for (; more && next < n->body.end() && !enteredFromInside(*next, kMaxDepth); ++next)
                    more = lookInto(*next);
                // control reaching past this block may have come in through a label after it
                if (!more || next < n->body.end()) break;
            } else if (n->kind != NodeKind::ExprStmt && n->kind != NodeKind::Cast) {
                break; // what runs its child only on some paths, or repeatedly
            }
        }
        return withinBudget && found == info.uses;
    }

    // Adds the uses of p under `n` to `found`; false when the budget ran out.
    static bool countUses(Node* n, const Obj* p, int& found, size_t& budget) {
        if (budget == 0) return false;
        --budget;
        if (dereferenced(n) == p ||
            (n->kind == NodeKind::Assign && isCopy(n) && withoutPointerCasts(n->rhs)->var == p))
            ++found;
        bool ok = true;
        forEachChild(n, [&](Node*& k) { ok = ok && countUses(k, p, found, budget); });
        return ok;
    }

    bool isNothing(const Node* n) const { return n->kind == NodeKind::Num && dropped_.count(n); }

    void rewrite(Node*& slot, int depth) {
        Node* n = slot;
        if (depth > kMaxDepth) return;
        forEachChild(n, [&](Node*& k) { rewrite(k, depth + 1); });
        const Obj* p = dereferenced(n);
        if (p && forwarded_.count(p)) {
            Obj* x = pointers_.at(p).target;
            n->kind = NodeKind::Var;
            n->lhs = nullptr;
            n->var = x;
        } else if ((n->kind == NodeKind::Assign || n->kind == NodeKind::Addr ||
                    n->kind == NodeKind::Cast) &&
                   dropped_.count(n)) {
            // a constant, which a dropped value's code leaves out
            n->kind = NodeKind::Num;
            n->lhs = n->rhs = nullptr;
            n->value = 0;
        } else if (n->kind == NodeKind::Comma && isNothing(n->lhs) && n->rhs->type == n->type) {
            slot = n->rhs;
        } else if (n->kind == NodeKind::ExprStmt && isNothing(n->lhs)) {
            n->kind = NodeKind::Null;
            n->lhs = nullptr;
        }
    }
};

} // namespace

bool forwardLocalAddresses(Obj* fn) {
    if (!fn->body || !anyAddressedScalar(fn)) return false;
    return Forwarding(fn).run();
}

} // namespace corvida::lcc

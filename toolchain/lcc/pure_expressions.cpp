#include "pure_expressions.h"

#include "loop_counter.h"
#include "statement_entries.h"
#include "types.h"

#include <algorithm>

namespace corvida::lcc {

namespace {

constexpr int kMaxDepth = 200;

bool isWordType(const Type* t) {
    if (!t) return false;
    if (t->kind == TypeKind::Ptr) return t->size == 4;
    return isInteger(t) && !is64(t) && t->kind != TypeKind::Bool && t->size <= 4;
}

bool isPow2(int64_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

bool isLoop(const Node* n) {
    return n->kind == NodeKind::For || n->kind == NodeKind::DoWhile;
}

// Which operands a node of a pure expression has, when its own kind and type allow one: none
// (a constant, a local, an address), the left one, or both.
enum class PureOperands { None, Left, Both, NotPure };

PureOperands pureOperands(const Node* n, const std::unordered_set<const Obj*>& assigned) {
    if (!isWordType(n->type)) return PureOperands::NotPure;
    switch (n->kind) {
    case NodeKind::Num: return PureOperands::None;
    case NodeKind::Var:
        return isPrivateWordLocal(n->var) && !assigned.count(n->var) ? PureOperands::None
                                                                     : PureOperands::NotPure;
    case NodeKind::Addr:
        // a named object's address is fixed for the whole call
        return n->lhs && n->lhs->kind == NodeKind::Var ? PureOperands::None : PureOperands::NotPure;
    case NodeKind::Div:
    case NodeKind::Mod:
        // a constant divisor other than 0 and -1 cannot trap
        return n->rhs && n->rhs->kind == NodeKind::Num && n->rhs->value != 0 &&
                       static_cast<int32_t>(n->rhs->value) != -1 && isWordType(n->rhs->type)
                   ? PureOperands::Left
                   : PureOperands::NotPure;
    case NodeKind::Neg:
    case NodeKind::BitNot:
    case NodeKind::Not:
    case NodeKind::Cast: return PureOperands::Left;
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub: return PureOperands::Both;
    // division and remainder are pure only by the constants above
    default:
        return isBinaryOperationThatCannotTrap(n->kind) ? PureOperands::Both
                                                        : PureOperands::NotPure;
    }
}

// One walk that finds the pure subtrees bottom-up: each node's purity from its operands'.
class PureFinder {
  public:
    PureFinder(const std::unordered_set<const Obj*>& assigned, std::vector<PureSubtree>& out,
               bool largest)
        : assigned_(assigned), out_(out), largest_(largest) {}

    // The pure subtrees under `slot`, which stands where `asAddress` and `moved` say.
    void root(Node*& slot, bool asAddress, bool moved, int depth) {
        if (pure(slot, 1, asAddress, moved, depth) && largest_) add(slot, 1, asAddress, moved);
    }

  private:
    const std::unordered_set<const Obj*>& assigned_;
    std::vector<PureSubtree>& out_;
    bool largest_; // only the largest pure subtrees, else every one

    // A pure subtree found, when it costs something where it stands (a value that goes to a
    // register of its own, an argument or a local, would take a move from a new local instead
    // of its last instruction).
    void add(Node*& slot, int weight, bool asAddress, bool moved) {
        const int cost = evaluationCost(slot, asAddress) - (moved ? 1 : 0);
        if (cost > 0) out_.push_back({&slot, cost, weight, asAddress});
    }

    // An operand of a node that is not pure: its largest pure subtree is the operand itself.
    void operand(Node*& slot, int weight, bool asAddress, bool moved, int depth) {
        if (pure(slot, weight, asAddress, moved, depth) && largest_)
            add(slot, weight, asAddress, moved);
    }

    // Whether the tree under `slot` is pure; finds the pure subtrees inside it (all of them,
    // its own included, unless only the largest are wanted: those the caller adds).
    bool pure(Node*& slot, int weight, bool asAddress, bool moved, int depth) {
        Node* n = slot;
        if (!n || depth > kMaxDepth) return false;
        const PureOperands operands = pureOperands(n, assigned_);
        if (operands != PureOperands::NotPure) {
            bool isPure = true;
            if (operands != PureOperands::None) {
                // a part of an access's address is still the base of the access
                const bool base =
                    asAddress && (n->kind == NodeKind::PtrAdd || n->kind == NodeKind::PtrSub);
                const bool left = pure(n->lhs, weight, base, false, depth + 1);
                const bool right =
                    operands == PureOperands::Left || pure(n->rhs, weight, false, false, depth + 1);
                isPure = left && right;
                if (!isPure && largest_) {
                    if (left) add(n->lhs, weight, base, false);
                    if (right && operands == PureOperands::Both) add(n->rhs, weight, false, false);
                }
            }
            if (isPure && !largest_) add(slot, weight, asAddress, moved);
            return isPure;
        }
        const int inner = isLoop(n) ? std::min(weight * 8, 1 << 18) : weight;
        // the base of an access's address is free: its label or frame offset goes into the
        // access, as does a constant offset
        const bool address =
            n->kind == NodeKind::Deref ||
            (asAddress && (n->kind == NodeKind::PtrAdd || n->kind == NodeKind::PtrSub));
        operand(n->lhs, weight, address, n->kind == NodeKind::Return, depth + 1);
        const bool toLocal = n->kind == NodeKind::Assign && n->lhs->kind == NodeKind::Var;
        operand(n->rhs, weight, false, toLocal, depth + 1);
        // a loop's initialisation runs once per entry to it, its other parts per iteration
        operand(n->init, weight, false, false, depth + 1);
        // the value of a branch of ?: goes to the register of the whole
        const bool branch = n->kind == NodeKind::Cond;
        operand(n->cond, inner, false, false, depth + 1);
        operand(n->then, inner, false, branch, depth + 1);
        operand(n->inc, inner, false, false, depth + 1);
        operand(n->els, weight, false, branch, depth + 1);
        // a callee named by the call costs nothing (`jal f`)
        if (!(n->callee && n->callee->kind == NodeKind::Addr))
            operand(n->callee, weight, false, false, depth + 1);
        for (Node*& k : n->body)
            operand(k, weight, false, false, depth + 1);
        for (Node*& k : n->args)
            operand(k, weight, false, true, depth + 1);
        return false;
    }
};

// Marks every local named under `n` as assigned (what a va_start or va_arg steps).
void allLocals(const Node* n, std::unordered_set<const Obj*>& out, int depth) {
    if (!n || depth > kMaxDepth) return;
    if (n->var && n->var->isLocal) out.insert(n->var);
    allLocals(n->lhs, out, depth + 1);
    allLocals(n->rhs, out, depth + 1);
}

} // namespace

bool isPrivateWordLocal(const Obj* v) {
    return isPlainLocal(v) && isWordType(v->type);
}

bool isPureWord(const Node* n, const std::unordered_set<const Obj*>& assigned, int depth) {
    if (!n || depth > kMaxDepth) return false;
    switch (pureOperands(n, assigned)) {
    case PureOperands::None: return true;
    case PureOperands::Left: return isPureWord(n->lhs, assigned, depth + 1);
    case PureOperands::Both:
        return isPureWord(n->lhs, assigned, depth + 1) && isPureWord(n->rhs, assigned, depth + 1);
    default: return false;
    }
}

int evaluationCost(const Node* n, bool asAddress) {
    switch (n->kind) {
    case NodeKind::Num:
    case NodeKind::Var: return 0;
    case NodeKind::Addr: return asAddress ? 0 : 1; // `la`, or the access's own label
    case NodeKind::Cast: return evaluationCost(n->lhs, asAddress) + (n->type->size < 4 ? 1 : 0);
    case NodeKind::PtrAdd:
    case NodeKind::PtrSub: {
        const bool constantOffset = n->rhs->kind == NodeKind::Num;
        if (asAddress && constantOffset) return evaluationCost(n->lhs, true);
        const int scaling = n->scale != 1 && !constantOffset ? 1 : 0;
        // a global array indexed by a register is addressed as `label(index)`
        const bool globalBase = asAddress && n->kind == NodeKind::PtrAdd &&
                                n->lhs->kind == NodeKind::Addr && !n->lhs->lhs->var->isLocal;
        return evaluationCost(n->lhs, false) + evaluationCost(n->rhs, false) + scaling +
               (globalBase ? -1 : 1);
    }
    case NodeKind::Neg:
    case NodeKind::BitNot:
    case NodeKind::Not: return evaluationCost(n->lhs, false) + 1;
    default: {
        // a multiplier or divisor without a cheap form is loaded into a register first
        const bool loadsConstant =
            (n->kind == NodeKind::Mul || n->kind == NodeKind::Div || n->kind == NodeKind::Mod) &&
            n->rhs->kind == NodeKind::Num && !isPow2(n->rhs->value);
        return evaluationCost(n->lhs, false) + evaluationCost(n->rhs, false) + 1 +
               (loadsConstant ? 1 : 0);
    }
    }
}

bool sameExpression(const Node* a, const Node* b, int depth) {
    if (!a || !b) return a == b;
    if (depth > kMaxDepth) return false;
    if (a->kind != b->kind || a->op != b->op || a->scale != b->scale || a->value != b->value ||
        a->var != b->var || !a->type != !b->type)
        return false;
    if (a->type && (a->type->kind != b->type->kind || a->type->size != b->type->size ||
                    a->type->isUnsigned != b->type->isUnsigned))
        return false;
    return sameExpression(a->lhs, b->lhs, depth + 1) && sameExpression(a->rhs, b->rhs, depth + 1);
}

void assignedLocals(const Node* n, std::unordered_set<const Obj*>& out, bool& tooDeep, int depth) {
    if (!n) return;
    if (depth > kMaxDepth) {
        tooDeep = true;
        return;
    }
    switch (n->kind) {
    case NodeKind::Assign:
    case NodeKind::OpAssign:
    case NodeKind::PreInc:
    case NodeKind::PostInc:
    case NodeKind::Addr:
        if (n->lhs && n->lhs->kind == NodeKind::Var) out.insert(n->lhs->var);
        break;
    case NodeKind::VaStart:
    case NodeKind::VaArg: allLocals(n, out, depth); break;
    default:
        if (n->var && n->kind != NodeKind::Var) out.insert(n->var);
    }
    for (const Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc, n->callee})
        assignedLocals(k, out, tooDeep, depth + 1);
    for (const Node* k : n->body)
        assignedLocals(k, out, tooDeep, depth + 1);
    for (const Node* k : n->args)
        assignedLocals(k, out, tooDeep, depth + 1);
}

void largestPureSubtrees(Node*& slot, const std::unordered_set<const Obj*>& assigned,
                         std::vector<PureSubtree>& out, int depth) {
    PureFinder(assigned, out, true).root(slot, false, false, depth);
}

void pureSubtrees(Node*& slot, const std::unordered_set<const Obj*>& assigned,
                  std::vector<PureSubtree>& out) {
    PureFinder(assigned, out, false).root(slot, false, false, 0);
}

std::vector<PureGroup> groupedBySameValue(const std::vector<PureSubtree>& found, size_t maxGroups) {
    std::vector<PureGroup> groups;
    for (const PureSubtree& f : found) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const PureGroup& g) {
            return sameExpression(*g.uses.front().slot, *f.slot);
        });
        if (same != groups.end())
            same->uses.push_back(f);
        else if (groups.size() < maxGroups)
            groups.push_back({{f}, 0});
    }
    return groups;
}

Node* computeOnce(Program& prog, Obj* fn, const PureGroup& group) {
    Node* first = *group.uses.front().slot;
    Obj* t = newLocal(prog, fn, first->type, first->pos);
    Node* statement = assignStatement(prog, t, first);
    for (const PureSubtree& u : group.uses)
        *u.slot = varNode(prog, t, (*u.slot)->pos);
    return statement;
}

} // namespace corvida::lcc

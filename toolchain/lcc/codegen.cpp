// Code generation of one function: the use weights of its locals, their storage (registers for
// the heaviest scalars whose address is never taken, stack slots for the rest) and its
// statements. Needs: sema's trees, with every local in fn->locals. Keeps: each local's reg/offset
// for the expression code; the frame around the body is codegen_frame.cpp's.
#include "codegen.h"

#include "codegen_internal.h"
#include "live_ranges.h"
#include "optimize.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace corvida::lcc {

// ---- analysis ----

void Gen::scan(Node* n, int loopDepth) {
    if (!n) return;
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Var:
        // One use weighs 1 outside loops and eight times more per enclosing loop: 8 at depth 1, 64
        // at depth 2. Past depth 6 the weight stays at 1 << 18, the value depth 6 gives, so the
        // shift count stays in range.
        if (n->var->isLocal) n->var->useWeight += loopDepth > 6 ? 1 << 18 : 1 << (3 * loopDepth);
        break;
    case NodeKind::Call: {
        isLeaf_ = false;
        int words = n->retBuffer ? 1 : 0;
        for (size_t i = 0; i < n->args.size(); ++i) {
            const int al = argAlign(n, i);
            // The count is rounded up to the argument's alignment in words before its size is
            // added: an int followed by an 8-byte argument aligned to two words gives 1, then 2,
            // then 4. genCall places arguments with the same arithmetic, so both must change
            // together or a call could store past the area reserved here.
            words = (words + al - 1) / al * al + (n->args[i]->type->size + 3) / 4;
        }
        maxArgWords_ = std::max(maxArgWords_, words);
        scan(n->callee, loopDepth);
        for (Node* a : n->args)
            scan(a, loopDepth);
        return;
    }
    case NodeKind::For:
    case NodeKind::DoWhile:
        // The initialiser runs once and keeps the outer depth; the condition, step and body repeat
        // and count one level deeper.
        scan(n->init, loopDepth);
        scan(n->cond, loopDepth + 1);
        scan(n->inc, loopDepth + 1);
        scan(n->then, loopDepth + 1);
        return;
    case NodeKind::Switch:
        scan(n->cond, loopDepth);
        scan(n->then, loopDepth);
        return;
    default:
        // An operation done by a runtime routine is a call too, though no Call node shows it: the
        // function stops being a leaf and at least four argument words are reserved. Its operands
        // are still walked below.
        if (callsRuntime(n)) {
            isLeaf_ = false;
            maxArgWords_ = std::max(maxArgWords_, 4);
        }
        break;
    }
    for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc})
        scan(k, loopDepth);
    for (Node* k : n->body)
        scan(k, loopDepth);
}

namespace {

// Decides whether a local may live in a register at all. assignStorage asks again when it hands
// out stack slots, so both passes must agree on the answer.
bool regCandidate(const Obj* v) {
    // a long long takes a register pair; a double fits one floating register
    return !v->addressTaken && !v->isVolatile && !v->isStatic && isScalar(v->type) &&
           v->type->kind != TypeKind::Array &&
           (v->type->size <= 4 || is64(v->type) || isFloating(v->type));
}

} // namespace

// Needs scan's results: the use weights, isLeaf_ and maxArgWords_. Register parameters of a leaf
// are settled first, then the other candidates by falling weight, each taking the first register
// that fits. Whatever still has reg < 0 then goes to the stack, parameters excepted.
void Gen::assignStorage() {
    // Registers for the most used scalar locals whose address is never taken.
    std::vector<Obj*> cands;
    for (Obj* v : fn_->locals)
        if (regCandidate(v) && v->useWeight > 0) cands.push_back(v);
    // Heaviest first, since registers run out. The stable sort keeps locals of equal weight in
    // declaration order, so the same input yields the same assignment.
    std::stable_sort(cands.begin(), cands.end(),
                     [](Obj* a, Obj* b) { return a->useWeight > b->useWeight; });
    std::vector<int> pool;
    // A function that makes calls can't keep locals in $4 to $7, because setting up a call's
    // arguments overwrites them.
    if (isLeaf_ && !fn_->isVariadic) {
        // A leaf function keeps register parameters in their argument registers and may use
        // the other argument registers for locals.
        bool argFree[4] = {true, true, true, true};
        // A parameter in word 2 stays in $6, and that register is left out of the pool, so no
        // local can share it. An unused parameter leaves its register free for locals.
        for (Obj* p : fn_->params)
            if (p->paramWord < 4 && regCandidate(p) && !is64(p->type) && !isFloating(p->type) &&
                p->useWeight > 0) {
                p->reg = 4 + p->paramWord;
                argFree[p->paramWord] = false;
            }
        // The caller passes the address of the result buffer in $4, so that register is not
        // offered to locals.
        if (isStructLike(fn_->type->base)) argFree[0] = false;
        for (int i = 0; i < 4; ++i)
            if (argFree[i]) pool.push_back(4 + i);
    }
    // Saved registers follow the argument registers in the pool. As the search runs front to back,
    // a leaf uses up the registers that cost no saving first. With a variable-length array the
    // frame pointer is reserved.
    for (int r : kSaved)
        if (!(fn_->hasVla && r == kFramePointer)) pool.push_back(r);
    // When optimising, locals whose live ranges do not overlap share a register; otherwise
    // each holds its own for the whole function.
    std::optional<LiveRanges>& live = live_;
    if (optimize_) live.emplace(fn_);
    std::vector<std::vector<const Obj*>> holders(pool.size());
    // A register nobody holds always fits. Without live ranges, one holder is enough to refuse it.
    auto fits = [&](const std::vector<const Obj*>& held, const Obj* v) {
        return std::none_of(held.begin(), held.end(),
                            [&](const Obj* u) { return !live || live->overlap(u, v); });
    };
    // A long long takes two callee-saved registers, never argument registers: the prologue's
    // moves out of the argument registers would overlap.
    auto take = [&](const Obj* v, bool savedOnly, int besides) {
        // Takes the first fitting register, records the holder and marks a callee-saved one as
        // used; -1 means none is left. `besides` keeps the second half of a pair out of the
        // register just given to the first.
        for (size_t i = 0; i < pool.size(); ++i)
            if (pool[i] != besides && fits(holders[i], v) && (!savedOnly || pool[i] >= 16)) {
                holders[i].push_back(v);
                if (pool[i] >= 16) savedUsed_[pool[i]] = true;
                return pool[i];
            }
        return -1;
    };
    // Floating registers in the order they are taken: up to four of the last temporaries in a
    // function that makes no calls (they need no saving), then the callee-saved ones.
    std::vector<int> fOrder;
    if (isLeaf_)
        for (size_t i = 0; i < 4; ++i)
            fOrder.push_back(kFTemps[std::size(kFTemps) - 1 - i]);
    fOrder.insert(fOrder.end(), std::begin(kFSaved), std::end(kFSaved));
    std::vector<std::vector<const Obj*>> fHolders(fOrder.size());
    // Counts how many of the floating temporaries were given to locals. They are taken from the
    // end of kFTemps, so shortening the usable count by leafF below withdraws exactly those from
    // expression code.
    size_t leafF = 0;
    for (Obj* v : cands) {
        if (v->reg >= 0) continue;
        if (isFloating(v->type)) {
            for (size_t i = 0; i < fOrder.size(); ++i)
                if (fits(fHolders[i], v)) {
                    fHolders[i].push_back(v);
                    v->reg = fOrder[i];
                    if (isLeaf_ && i < 4)
                        leafF = std::max(leafF, i + 1);
                    else
                        savedUsed_[v->reg] = true;
                    break;
                }
            continue;
        }
        if (is64(v->type)) {
            // A pair gets both halves or neither; when it fails, the local goes to the stack and
            // the single register is open again to lighter candidates.
            const int lo = take(v, true, -1);
            const int hi = lo < 0 ? -1 : take(v, true, lo);
            if (hi < 0) {
                // not two: give back the one taken (a saved register, used by no one else)
                for (size_t i = 0; i < pool.size(); ++i)
                    if (pool[i] == lo) {
                        // The last holder is v itself, just pushed by take. Other locals may share
                        // the register, so its used mark is cleared only when no holder remains.
                        holders[i].pop_back();
                        if (holders[i].empty()) savedUsed_[lo] = false;
                    }
                continue;
            }
            v->reg = lo;
            v->regHi = hi;
            continue;
        }
        v->reg = take(v, false, -1);
    }
    fTempCount_ = std::size(kFTemps) - leafF;
    // Records the saved registers that belong to locals at this point, apart from later changes to
    // savedUsed_.
    std::copy(std::begin(savedUsed_), std::end(savedUsed_), std::begin(localSaved_));
    // the code keeps values across calls in the registers of locals dead there
    if (isLeaf_) live.reset();
    // Both halves of a pair are listed, each with its local; an absent half is -1 and is skipped.
    if (live)
        for (const Obj* v : fn_->locals)
            for (int r : {v->reg, v->regHi})
                if (r >= 0 && isCalleeSaved(r)) savedLocals_.push_back({r, v});
    if (fn_->hasVla) localSaved_[kFramePointer] = true;
    // Stack slots for everything else.
    outArea_ = isLeaf_ ? 0 : std::max(4, maxArgWords_) * 4;
    int off = outArea_;
    for (Obj* v : fn_->locals) {
        if (v->reg >= 0 || v->isParam) continue;
        // a local that the optimised trees no longer name needs no place
        if (optimize_ && regCandidate(v) && v->useWeight == 0) continue;
        // An alignment below 1 would divide by zero. With alignment 4, offset 17 becomes 20.
        int al = std::max(1, v->type->align);
        off = (off + al - 1) / al * al;
        v->offset = off;
        off += v->type->size;
        if (off > (1 << 24)) errorAt(v->pos, "local variables are too large");
    }
    localsEnd_ = (off + 3) / 4 * 4;
}

// ---- statements ----

void Gen::genReturn(Node* n) {
    if (n->lhs) {
        Type* rt = fn_->type->base;
        if (isStructLike(rt)) {
            // A struct's value is its address. The destination address is loaded only after the
            // expression has been evaluated, then the bytes are copied and $2 returns that
            // address.
            Val src = gen(n->lhs);
            int p = allocTemp();
            ins("lw", reg(p), "0+@F(" + reg(frameBase()) + ")");
            copyBytes(baseOnly(p, false), baseOnly(src.reg, false), rt->size);
            ins("move", "$2", reg(p));
            busy_[p] = false;
            release(src);
        } else if (rt->kind == TypeKind::Void) {
            discard(n->lhs);
        } else if (is64(rt)) {
            Val v = gen(n->lhs);
            // Low word in $2, high word in $3, where genCall picks them up.
            ins("move", "$2", reg(v.reg));
            ins("move", "$3", reg(v.hi));
            release(v);
        } else {
            genTo(n->lhs, isFloating(rt) ? kFResult : 2);
        }
    }
    jump(retLabel_);
}

// Emits the dispatch first and the body after it. The case labels branched to here are placed by
// stmt as it walks n->then, so the dispatch must end in an unconditional jump or control would run
// into the body.
void Gen::genSwitch(Node* n) {
    if (is64(n->cond->type)) {
        // one comparison of both words per case
        Val sel = gen(n->cond);
        requirePair(sel);
        int t = allocTemp(), u = allocTemp();
        for (Node* c : n->cases) {
            const uint64_t x = static_cast<uint64_t>(c->caseLow);
            const uint32_t xlo = static_cast<uint32_t>(x), xhi = static_cast<uint32_t>(x >> 32);
            if (c->caseLow == c->caseHigh) {
                // The two differences are or-ed together, so the result is zero only when both
                // words match.
                ins("xor", reg(t), reg(sel.reg), num(xlo));
                ins("xor", reg(u), reg(sel.hi), num(xhi));
                ins("or", reg(t), reg(t), reg(u));
                ins("beq", reg(t), "$0", label(c->label));
                continue;
            }
            // a range: sel - low, taken unsigned, is at most high - low
            const uint64_t span = static_cast<uint64_t>(c->caseHigh) - x;
            const uint32_t slo = static_cast<uint32_t>(span),
                           shi = static_cast<uint32_t>(span >> 32);
            // For 5..9 the span is 4. A selector of 7 gives low word 2 and high word 0, and 2 < 5
            // matches. A selector of 3 borrows, leaving the high word at 0xffffffff, so it goes on
            // to the next case.
            const int b = allocTemp(), next = prog_.newLabel();
            ins("sltiu", reg(b), reg(sel.reg), num(xlo)); // borrow
            ins("addu", reg(t), reg(sel.reg), num(0u - xlo));
            ins("addu", reg(u), reg(sel.hi), num(0u - xhi));
            ins("subu", reg(u), reg(u), reg(b));
            // A high word below the span's settles the match at once. With shi == 0 nothing can be
            // below it, so the test is left out.
            if (shi) {
                ins("sltiu", reg(b), reg(u), num(shi));
                ins("bne", reg(b), "$0", label(c->label));
            }
            ins("xor", reg(u), reg(u), num(shi));
            ins("bne", reg(u), "$0", label(next));
            // slo + 1 would wrap to 0 and the comparison would never hold; here any low word is in
            // range once the high words are equal.
            if (slo == 0xffffffffu) {
                jump(c->label);
            } else {
                ins("sltiu", reg(b), reg(t), num(slo + 1));
                ins("bne", reg(b), "$0", label(c->label));
            }
            place(next);
            busy_[b] = false;
        }
        jump(n->defaultCase ? n->defaultCase->label : n->breakLabel);
        busy_[t] = busy_[u] = false;
        release(sel);
        stmt(n->then);
        place(n->breakLabel);
        return;
    }
    Val v = gen(n->cond);
    // The table code subtracts and shifts in the selector's register, so it needs one of its own
    // and not, say, a local's.
    Val sel = ownedCopy(v);
    if (sel.reg != v.reg) release(v);
    int dflt = n->defaultCase ? n->defaultCase->label : n->breakLabel;
    int64_t count = 0, lo = INT64_MAX, hi = INT64_MIN;
    for (Node* c : n->cases) {
        count += c->caseHigh - c->caseLow + 1;
        lo = std::min(lo, c->caseLow);
        hi = std::max(hi, c->caseHigh);
    }
    int t = allocTemp();
    // A table needs at least four values, with no more than three entries per value. Cases 1, 2, 3
    // and 6 give count 4 and range 6, so they qualify. The count test must come first: with no
    // cases, hi - lo would overflow.
    if (count >= 4 && hi - lo + 1 <= 3 * count && hi - lo + 1 <= 4096) {
        // jump table over lo..hi
        int64_t range = hi - lo + 1;
        DataRequest table;
        table.label = label(prog_.newLabel());
        // Every entry starts as the default, so gaps between cases need no handling of their own.
        std::vector<std::string> words(static_cast<size_t>(range), label(dflt));
        for (Node* c : n->cases)
            for (int64_t k = c->caseLow; k <= c->caseHigh; ++k)
                words[static_cast<size_t>(k - lo)] = label(c->label);
        table.words = std::move(words);
        if (lo != 0) ins("addu", reg(sel.reg), reg(sel.reg), num(-lo));
        // One unsigned comparison checks both ends: with lo = 1, a selector of 0 becomes
        // 0xffffffff and goes to the default.
        ins("sltiu", reg(t), reg(sel.reg), num(range));
        ins("beq", reg(t), "$0", label(dflt));
        ins("sll", reg(sel.reg), reg(sel.reg), "2");
        ins("lw", reg(t), table.label + "(" + reg(sel.reg) + ")");
        ins("j", reg(t));
        out_.data.push_back(std::move(table));
    } else {
        for (Node* c : n->cases) {
            if (c->caseLow == c->caseHigh) {
                if (c->caseLow == 0) {
                    ins("beq", reg(sel.reg), "$0", label(c->label));
                } else {
                    ins("xor", reg(t), reg(sel.reg), num(c->caseLow));
                    ins("beq", reg(t), "$0", label(c->label));
                }
            } else {
                // Same unsigned trick for a range: for 10..12, selector 12 gives 2 < 3 and
                // matches, while 9 wraps to a huge value and fails.
                ins("addu", reg(t), reg(sel.reg), num(-c->caseLow));
                ins("sltiu", reg(t), reg(t), num(c->caseHigh - c->caseLow + 1));
                ins("bne", reg(t), "$0", label(c->label));
            }
        }
        jump(dflt);
    }
    busy_[t] = false;
    release(sel);
    stmt(n->then);
    place(n->breakLabel);
}

void Gen::stmt(Node* n) {
    if (!n) return;
    Depth d(*this, n->pos);
    switch (n->kind) {
    case NodeKind::Null: return;
    case NodeKind::ExprStmt: discard(n->lhs); return;
    case NodeKind::Block:
        for (Node* s : n->body)
            stmt(s);
        return;
    case NodeKind::If: {
        int lElse = prog_.newLabel();
        genBranch(n->cond, false, lElse);
        stmt(n->then);
        if (n->els) {
            int lEnd = prog_.newLabel();
            jump(lEnd);
            place(lElse);
            stmt(n->els);
            place(lEnd);
        } else {
            place(lElse);
        }
        return;
    }
    case NodeKind::For: {
        Stretch stretch(*this, n);
        stmt(n->init);
        int body = prog_.newLabel();
        ++loopDepth_;
        // The condition is emitted twice: here to skip a loop that runs zero times, and at the
        // bottom to repeat it, so each further iteration takes one branch.
        if (n->cond) genBranch(n->cond, false, n->breakLabel);
        place(body);
        stmt(n->then);
        // `continue` lands before the step, so the step still runs.
        place(n->continueLabel);
        stmt(n->inc);
        if (n->cond)
            genBranch(n->cond, true, body);
        else
            jump(body);
        --loopDepth_;
        place(n->breakLabel);
        return;
    }
    case NodeKind::DoWhile: {
        Stretch stretch(*this, n);
        int body = prog_.newLabel();
        ++loopDepth_;
        place(body);
        stmt(n->then);
        // `continue` lands on the test, not at the top of the body.
        place(n->continueLabel);
        genBranch(n->cond, true, body);
        --loopDepth_;
        place(n->breakLabel);
        return;
    }
    case NodeKind::Switch: genSwitch(n); return;
    case NodeKind::Case:
    case NodeKind::Label:
        // For a case, this is the label genSwitch branches to. Nothing jumps around it, so the
        // preceding statement falls through.
        place(n->label);
        stmt(n->then);
        return;
    case NodeKind::Break:
    case NodeKind::Continue:
    case NodeKind::Goto: jump(n->label); return;
    case NodeKind::Return: genReturn(n); return;
    default: discard(n); return;
    }
}

void generateFunction(Program& prog, Obj* fn, const std::vector<std::string>& extra,
                      CodegenOutput& out, bool optimize) {
    numberCopiedLabels(prog, fn);
    // Each function gets a fresh Gen, so register and frame decisions do not carry over to the
    // next one.
    Gen g(prog, fn, out, optimize);
    g.run(extra);
}

} // namespace corvida::lcc

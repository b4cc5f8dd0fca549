// Temporary registers and the stack slots values are spilled to.
#include "codegen_internal.h"

#include <algorithm>

namespace corvida::lcc {

// Takes the first free register in kTemps order and marks it busy until its holder clears the
// flag. Running out ends the compilation, because errorAt throws.
int Gen::allocTemp() {
    for (int r : kTemps)
        if (!busy_[r]) {
            busy_[r] = true;
            return r;
        }
    errorAt(pos_, "expression is too complex");
}

int Gen::allocFTemp() {
    for (size_t i = 0; i < fTempCount_; ++i)
        if (const int r = kFTemps[i]; !busy_[r]) {
            busy_[r] = true;
            return r;
        }
    errorAt(pos_, "expression is too complex");
}

void Gen::copyReg(int dst, int src) {
    if (dst == src) return;
    // mov.d also carries a float: the odd register of the pair is simply unused
    ins(isFReg(dst) ? "mov.d" : "move", reg(dst), reg(src));
}

// Returns the offset of the first slot used. A floating value takes two slots for its 8 bytes, and
// a pair puts its high word right after the low one.
int Gen::spillValue(Val& v) {
    const int slot = spillSlot();
    if (isFReg(v.reg)) {
        spillSlot();
        ins("s.d", reg(v.reg), spillOperand(slot));
    } else {
        ins("sw", reg(v.reg), spillOperand(slot));
        if (v.hi >= 0) ins("sw", reg(v.hi), spillOperand(spillSlot())); // the next slot
    }
    release(v);
    return slot;
}

Val Gen::reloadValue(int slot, bool floating) {
    const int t = floating ? allocFTemp() : allocTemp();
    ins(floating ? "l.d" : "lw", reg(t), spillOperand(slot));
    // Slots are freed from the top, so values must be reloaded in the reverse order of their
    // spilling.
    spillTop_ -= floating ? 2 : 1;
    return Val{t, true};
}

int Gen::freeTempCount() const {
    int n = 0;
    for (int r : kTemps)
        n += !busy_[r];
    return n;
}

Val Gen::ownedCopy(Val v) {
    if (v.owned) return v;
    int t = isFReg(v.reg) ? allocFTemp() : allocTemp();
    copyReg(t, v.reg);
    return Val{t, true};
}

int Gen::spillAcrossCall(Node* next, Val& held) {
    if (!hasCall(next) || !held.owned || keepInSavedRegister(held)) return -1;
    return spillValue(held);
}

int Gen::pickSavedRegister(bool floating) {
    if (!optimize_) return -1;
    const int* pool = floating ? std::begin(kFSaved) : std::begin(kSaved);
    const int* end = floating ? std::end(kFSaved) : std::end(kSaved);
    // A register the prologue saves already (one taken before, or one whose locals are dead
    // here) costs nothing more; a new one costs a save and a restore per call of the function,
    // against a store and a load per crossing: worth it inside a loop.
    int pick = -1;
    for (const int* r = pool; r != end; ++r) {
        if (busy_[*r] || (localSaved_[*r] && !freeOfLocals(*r))) continue;
        if (keptSaved_[*r] || localSaved_[*r]) return *r;
        if (pick < 0 && loopDepth_ > 0) pick = *r;
    }
    return pick;
}

bool Gen::freeOfLocals(int r) const {
    if (!live_ || !stretch_ || (fn_->hasVla && r == kFramePointer)) return false;
    // a range ends at the position where the next part of the tree starts: the stretch's first
    // position is its own node, where a local that ends before it does not reach
    LiveRange here = live_->loop(stretch_);
    ++here.first;
    return std::none_of(savedLocals_.begin(), savedLocals_.end(), [&](const auto& held) {
        return held.first == r && live_->of(held.second).overlaps(here);
    });
}

int Gen::takeSavedRegister(int from) {
    const int r = pickSavedRegister(isFReg(from));
    if (r < 0) return -1;
    copyReg(r, from);
    busy_[r] = keptSaved_[r] = savedUsed_[r] = true;
    return r;
}

Gen::SavedTemp Gen::saveAcrossCall(int r) {
    if (const int s = takeSavedRegister(r); s >= 0) {
        busy_[r] = false;
        return SavedTemp{r, -1, s};
    }
    Val v{r, true};
    return SavedTemp{r, spillValue(v), -1};
}

void Gen::restoreAfterCall(const SavedTemp& t) {
    if (t.savedReg >= 0) {
        copyReg(t.reg, t.savedReg);
        busy_[t.savedReg] = false;
    } else {
        const bool floating = isFReg(t.reg);
        ins(floating ? "l.d" : "lw", reg(t.reg), spillOperand(t.slot));
        spillTop_ -= floating ? 2 : 1;
    }
    busy_[t.reg] = true;
}

bool Gen::keepInSavedRegister(Val& held) {
    if (!optimize_ || !held.owned || held.hi >= 0) return false;
    if (isCalleeSaved(held.reg)) return true;
    const int r = takeSavedRegister(held.reg);
    if (r < 0) return false;
    release(held);
    held = Val{r, true};
    return true;
}

void Gen::reloadSpilled(int slot, Val& held) {
    if (slot < 0) return;
    // The register numbers still in held from before the spill tell whether a pair, a floating
    // value or a single word was saved.
    if (held.hi >= 0) {
        held = newPair();
        ins("lw", reg(held.reg), spillOperand(slot));
        ins("lw", reg(held.hi), spillOperand(slot + 4));
        spillTop_ -= 2;
        return;
    }
    held = reloadValue(slot, isFReg(held.reg));
}

int Gen::spillSlot() {
    int off = localsEnd_ + spillTop_ * 4;
    ++spillTop_;
    spillMax_ = std::max(spillMax_, spillTop_);
    return off;
}

bool Gen::hasCall(Node* n, int depth) {
    // A tree that is too deep counts as containing a call, which errs towards spilling; a null
    // node contains none.
    if (!n || depth > kMaxGenDepth) return n != nullptr;
    if (n->kind == NodeKind::Call || callsRuntime(n)) return true;
    for (Node* k : {n->lhs, n->rhs, n->cond, n->then, n->els, n->init, n->inc})
        if (hasCall(k, depth + 1)) return true;
    for (Node* k : n->body)
        if (hasCall(k, depth + 1)) return true;
    return false;
}

} // namespace corvida::lcc

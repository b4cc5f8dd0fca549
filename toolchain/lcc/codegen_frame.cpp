// One function from start to end: analysis and storage, the body, then the frame around it.
// Needs: a function whose trees sema has checked (and the optimising passes rewritten). Keeps:
// the body's instructions as generated; the frame steps only add the lines around them and fill
// in the frame size the body refers to as @F (and @O, the outgoing area, below variable length
// arrays).
#include "codegen_internal.h"
#include "peephole.h"

#include <algorithm>

namespace corvida::lcc {

void Gen::run(const std::vector<std::string>& extra) {
    allocateStorage();
    generateBody();
    layOutFrame();
    std::vector<std::string>& L = out_.lines;
    emitPrologue(L);
    homeParameters(L);
    for (const std::string& s : extra)
        L.push_back(s);
    appendBody(L);
    emitEpilogue(L);
}

// Use weights of the locals (loops weigh more), then registers for the heaviest, stack slots for
// the rest.
void Gen::allocateStorage() {
    for (Obj* v : fn_->locals)
        v->useWeight = 0;
    scan(fn_->body, 0);
    assignStorage();
}

void Gen::generateBody() {
    retLabel_ = prog_.newLabel();
    pos_ = fn_->pos;
    stmt(fn_->body);
}

// Above the locals: the spill slots, then the saved registers (the return address first), the
// floating ones 8-aligned; the whole frame is a multiple of 8.
void Gen::layOutFrame() {
    int off = localsEnd_ + spillMax_ * 4;
    if (fn_->hasVla) savedUsed_[kFramePointer] = true;
    if (!isLeaf_) saves_.push_back({31, 0});
    for (int r : kSaved)
        if (savedUsed_[r]) saves_.push_back({r, 0});
    for (auto& s : saves_) {
        s.second = off;
        off += 4;
    }
    if (std::any_of(std::begin(kFSaved), std::end(kFSaved), [&](int r) { return savedUsed_[r]; }))
        off = (off + 7) / 8 * 8;
    for (int r : kFSaved)
        if (savedUsed_[r]) {
            saves_.push_back({r, off});
            off += 8;
        }
    frame_ = (off + 7) / 8 * 8;
}

void Gen::emitPrologue(std::vector<std::string>& L) const {
    L.push_back(fn_->label + ":");
    if (frame_) L.push_back("addu $sp,$sp," + num(-frame_));
    for (auto& [r, o] : saves_)
        L.push_back((isFReg(r) ? "s.d " : "sw ") + reg(r) + "," + num(o) + "($sp)");
    if (fn_->hasVla) L.push_back("move $30,$sp");
}

// Register arguments that live in memory go to their home slots in the caller's frame; those
// that live in other registers are moved (or, past the fourth word, loaded) there.
void Gen::homeParameters(std::vector<std::string>& L) const {
    auto frameOp = [&](int k) { return num(frame_ + k) + "($sp)"; };
    if (fn_->isVariadic) {
        for (int w = 0; w < 4; ++w)
            L.push_back("sw $" + std::to_string(4 + w) + "," + frameOp(w * 4));
    } else {
        if (isStructLike(fn_->type->base)) L.push_back("sw $4," + frameOp(0));
        for (Obj* p : fn_->params) {
            if (p->reg >= 0) continue;
            int words = (p->type->size + 3) / 4;
            for (int w = p->paramWord; w < p->paramWord + words && w < 4; ++w)
                L.push_back("sw $" + std::to_string(4 + w) + "," + frameOp(w * 4));
        }
    }
    for (Obj* p : fn_->params) {
        if (p->regHi >= 0) {
            for (int half = 0; half < 2; ++half) {
                const int w = p->paramWord + half, r = half ? p->regHi : p->reg;
                if (w < 4)
                    L.push_back("move " + reg(r) + ",$" + std::to_string(4 + w));
                else
                    L.push_back("lw " + reg(r) + "," + frameOp(w * 4));
            }
            continue;
        }
        if (p->reg < 0 || p->reg == 4 + p->paramWord) continue;
        if (isFloating(p->type)) {
            // the argument words hold the value's bits
            if (p->paramWord < 4) {
                for (int w = 0; w < p->type->size / 4; ++w)
                    L.push_back("mtc1 $" + std::to_string(4 + p->paramWord + w) + "," +
                                reg(p->reg + w));
            } else {
                L.push_back(std::string(p->type->kind == TypeKind::Float ? "l.s " : "l.d ") +
                            reg(p->reg) + "," + frameOp(p->paramWord * 4));
            }
            continue;
        }
        if (p->paramWord < 4)
            L.push_back("move " + reg(p->reg) + ",$" + std::to_string(4 + p->paramWord));
        else
            L.push_back("lw " + reg(p->reg) + "," + frameOp(p->paramWord * 4));
        // a narrow parameter arrives promoted; it is already in range for its type
    }
}

// The body after the peephole clean-up (when optimising), its frame references filled in.
void Gen::appendBody(std::vector<std::string>& L) {
    if (optimize_) peephole(body_, label(retLabel_));
    const std::string fstr = std::to_string(frame_);
    // the outgoing arguments stay at the bottom of the stack below variable length arrays
    const std::string ostr = std::to_string((outArea_ + 7) / 8 * 8);
    for (std::string& s : body_) {
        size_t at;
        while ((at = s.find("@F")) != std::string::npos)
            s.replace(at, 2, fstr);
        if (fn_->hasVla)
            while ((at = s.find("@O")) != std::string::npos)
                s.replace(at, 2, ostr);
        L.push_back(std::move(s));
    }
    body_.clear();
}

void Gen::emitEpilogue(std::vector<std::string>& L) const {
    // drop a branch to the return label right before it
    if (!L.empty() && L.back() == "b " + label(retLabel_)) L.pop_back();
    L.push_back(label(retLabel_) + ":");
    if (fn_->hasVla) L.push_back("move $sp,$30");
    for (auto& [r, o] : saves_)
        L.push_back((isFReg(r) ? "l.d " : "lw ") + reg(r) + "," + num(o) + "($sp)");
    if (frame_) L.push_back("addu $sp,$sp," + num(frame_));
    L.push_back("j $31");
}

} // namespace corvida::lcc

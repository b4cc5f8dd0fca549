// Function calls: argument passing, saved temporaries and the returned value.
#include "codegen_internal.h"

#include <algorithm>
#include <utility>

namespace corvida::lcc {

// Saves the busy temporaries, places the arguments, calls, fetches the result and restores the
// temporaries. Spill slots work as a stack here: argument slots lie above the saved temporaries
// and are given back first. With wantValue false the result registers are left unread.
Val Gen::genCall(Node* n, bool wantValue) {
    // Temporaries live across the call in spill slots.
    std::vector<std::pair<int, int>> saved; // register, slot
    for (const int* pool : {std::begin(kTemps), std::begin(kFTemps)}) {
        const int* end = pool == std::begin(kTemps) ? std::end(kTemps) : std::end(kFTemps);
        for (const int* r = pool; r != end; ++r)
            if (busy_[*r]) {
                Val v{*r, true};
                saved.push_back({*r, spillValue(v)});
            }
    }

    struct ArgPlan {
        Node* node;
        int word;
        int words;
        int slot = -1; // value (or struct address) parked in a spill slot
        bool floating = false;
    };
    std::vector<ArgPlan> plan;
    // The address for a struct result takes word 0 and moves the arguments up by one.
    int word = n->retBuffer ? 1 : 0;
    for (size_t i = 0; i < n->args.size(); ++i) {
        Node* a = n->args[i];
        int w = (a->type->size + 3) / 4;
        const int al = argAlign(n, i);
        // An int in word 0 followed by a double aligned to 2 words puts the double in words 2 and
        // 3, so $5 stays unused.
        word = (word + al - 1) / al * al;
        plan.push_back(ArgPlan{a, word, w, -1, isFloating(a->type)});
        word += w;
    }
    // A function named directly is called by its label; any other callee is an address computed
    // into a register.
    bool direct = n->callee->kind == NodeKind::Addr && n->callee->lhs->kind == NodeKind::Var &&
                  n->callee->lhs->var->isFunction;
    int calleeSlot = -1;
    // Arguments that make calls of their own run first, into spill slots.
    for (ArgPlan& p : plan)
        if (hasCall(p.node)) {
            Val v = gen(p.node);
            p.slot = spillValue(v);
        }
    if (!direct && hasCall(n->callee)) {
        Val v = gen(n->callee);
        calleeSlot = spillValue(v);
    }
    for (ArgPlan& p : plan) {
        if (p.floating) {
            // a floating argument travels in its argument words like the bits in memory
            Val v;
            if (p.slot >= 0) {
                // The slot is read as a full 8 bytes even for a float, matching the two words
                // given back after the call.
                v = Val{allocFTemp(), true};
                ins("l.d", reg(v.reg), spillOperand(p.slot));
            } else {
                v = gen(p.node);
            }
            if (p.word >= 4) {
                ins(p.words == 2 ? "s.d" : "s.s", reg(v.reg), num(p.word * 4) + "($sp)");
            } else {
                // a packed variable argument may start in $7 and end on the stack
                for (int j = 0; j < p.words; ++j) {
                    const int w = p.word + j;
                    if (w < 4) {
                        ins("mfc1", reg(4 + w), reg(v.reg + j));
                    } else {
                        const int t = allocTemp();
                        ins("mfc1", reg(t), reg(v.reg + j));
                        ins("sw", reg(t), num(w * 4) + "($sp)");
                        busy_[t] = false;
                    }
                }
            }
            release(v);
            continue;
        }
        bool structArg = isStructLike(p.node->type);
        if (is64(p.node->type)) {
            Val v;
            if (p.slot >= 0) {
                v = newPair();
                ins("lw", reg(v.reg), spillOperand(p.slot));
                ins("lw", reg(v.hi), spillOperand(p.slot + 4));
            } else {
                v = gen(p.node);
            }
            // a packed variable argument may start in $7 and end on the stack
            for (int half = 0; half < 2; ++half) {
                const int w = p.word + half, r = half ? v.hi : v.reg;
                if (w < 4)
                    ins("move", reg(4 + w), reg(r));
                else
                    ins("sw", reg(r), num(w * 4) + "($sp)");
            }
            release(v);
            continue;
        }
        if (!structArg) {
            if (p.word < 4) {
                if (p.slot >= 0)
                    ins("lw", reg(4 + p.word), spillOperand(p.slot));
                else
                    genTo(p.node, 4 + p.word);
            } else {
                Val v;
                if (p.slot >= 0) {
                    v = Val{allocTemp(), true};
                    ins("lw", reg(v.reg), spillOperand(p.slot));
                } else {
                    v = gen(p.node);
                }
                ins("sw", reg(v.reg), num(p.word * 4) + "($sp)");
                release(v);
            }
            continue;
        }
        Val addr;
        if (p.slot >= 0) {
            addr = Val{allocTemp(), true};
            ins("lw", reg(addr.reg), spillOperand(p.slot));
        } else {
            addr = gen(p.node);
        }
        // Words past the register words go to the stack; a large struct by a loop, so the code
        // does not grow with its size.
        const int inRegs = std::max(0, std::min(p.words, 4 - p.word));
        const int onStack = p.words - inRegs;
        if (onStack * 4 > 64) {
            Addr src = baseOnly(addr.reg, false), dst = baseOnly(29, false);
            src.off = inRegs * 4;
            dst.off = (p.word + inRegs) * 4;
            copyBytes(dst, src, onStack * 4);
        }
        int t = allocTemp();
        // When copyBytes has already moved the stack part, only the register words are left.
        for (int j = 0; j < (onStack * 4 > 64 ? inRegs : p.words); ++j) {
            int w = p.word + j;
            std::string src = num(j * 4) + "(" + reg(addr.reg) + ")";
            if (w < 4) {
                ins("lw", reg(4 + w), src);
            } else {
                ins("lw", reg(t), src);
                ins("sw", reg(t), num(w * 4) + "($sp)");
            }
        }
        busy_[t] = false;
        release(addr);
    }
    // The callee stores this address in its argument word 0 and copies the struct through it
    // before returning.
    if (n->retBuffer) ins("la", "$4", num(n->retBuffer->offset) + "(" + reg(frameBase()) + ")");
    if (direct) {
        ins("jal", n->callee->lhs->var->label);
    } else {
        int t = allocTemp();
        if (calleeSlot >= 0)
            ins("lw", reg(t), spillOperand(calleeSlot));
        else
            genTo(n->callee, t);
        ins("jal", reg(t));
        busy_[t] = false;
    }
    // release argument slots, then bring the temporaries back
    for (ArgPlan& p : plan)
        if (p.slot >= 0) spillTop_ -= p.floating || is64(p.node->type) ? 2 : 1;
    if (calleeSlot >= 0) --spillTop_;
    int result = -1, resultHi = -1;
    if (n->type->kind != TypeKind::Void && wantValue) {
        // The saved registers are marked busy just while the result register is chosen. Otherwise
        // the result could land in one of them and be overwritten by the restore below.
        for (auto& [r, slot] : saved)
            busy_[r] = true;
        result = isFloating(n->type) ? allocFTemp() : allocTemp();
        if (is64(n->type)) resultHi = allocTemp();
        for (auto& [r, slot] : saved)
            busy_[r] = false;
        if (resultHi >= 0) ins("move", reg(resultHi), "$3");
        // A struct's value is the address of its buffer, so it is computed again from the frame
        // and $2 is not needed.
        if (isStructLike(n->type))
            ins("la", reg(result), num(n->retBuffer->offset) + "(" + reg(frameBase()) + ")");
        else
            copyReg(result, isFloating(n->type) ? kFResult : 2);
    }
    // Going backwards gives the slots back in the opposite order to their spilling, so spillTop_
    // returns to its level before the call.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        const bool floating = isFReg(it->first);
        ins(floating ? "l.d" : "lw", reg(it->first), spillOperand(it->second));
        spillTop_ -= floating ? 2 : 1;
        busy_[it->first] = true;
    }
    // With no result wanted, the caller gets $0 marked as not owned, so there is no temporary to
    // release.
    if (result < 0) return Val{0, false};
    busy_[result] = true;
    if (resultHi >= 0) busy_[resultHi] = true;
    return Val{result, true, resultHi};
}

} // namespace corvida::lcc

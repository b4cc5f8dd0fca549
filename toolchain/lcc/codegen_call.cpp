// Function calls: argument passing, saved temporaries and the returned value.
#include "codegen_internal.h"

#include <algorithm>
#include <utility>

namespace corvida::lcc {

Val Gen::genCall(Node* n, bool wantValue) {
    // Temporaries live across the call in spill slots, or when optimising in callee-saved
    // registers where that pays.
    std::vector<SavedTemp> saved;
    for (const int* pool : {std::begin(kTemps), std::begin(kFTemps)}) {
        const int* end = pool == std::begin(kTemps) ? std::end(kTemps) : std::end(kFTemps);
        for (const int* r = pool; r != end; ++r)
            if (busy_[*r]) saved.push_back(saveAcrossCall(*r));
    }

    struct ArgPlan {
        Node* node;
        int word;
        int words;
        int slot = -1; // value (or struct address) parked in a spill slot
        bool floating = false;
        Val kept{};          // or kept in a register
        bool calls = false;  // the argument makes a call
        bool placed = false; // in its argument register already
    };
    std::vector<ArgPlan> plan;
    int word = n->retBuffer ? 1 : 0;
    for (size_t i = 0; i < n->args.size(); ++i) {
        Node* a = n->args[i];
        int w = (a->type->size + 3) / 4;
        const int al = argAlign(n, i);
        word = (word + al - 1) / al * al;
        plan.push_back(ArgPlan{a, word, w, -1, isFloating(a->type), Val{}, hasCall(a), false});
        word += w;
    }
    bool direct = n->callee->kind == NodeKind::Addr && n->callee->lhs->kind == NodeKind::Var &&
                  n->callee->lhs->var->isFunction;
    int calleeSlot = -1;
    Val calleeKept;
    // Arguments that make calls of their own run first, into spill slots. When optimising, the
    // last of them (or the callee) stays in its register, and the earlier ones may wait in
    // callee-saved registers.
    const bool calleeCalls = !direct && hasCall(n->callee);
    size_t lastCalling = plan.size();
    if (optimize_ && !calleeCalls)
        for (size_t i = 0; i < plan.size(); ++i)
            if (plan[i].calls) lastCalling = i;
    for (size_t i = 0; i < plan.size(); ++i)
        if (ArgPlan& p = plan[i]; p.calls) {
            if (i == lastCalling && p.word < 4 && !p.floating && !is64(p.node->type) &&
                !isStructLike(p.node->type)) {
                // no call comes after it: straight into its argument register
                genTo(p.node, 4 + p.word);
                p.placed = true;
                continue;
            }
            Val v = gen(p.node);
            if (i == lastCalling || keepInSavedRegister(v))
                p.kept = v;
            else
                p.slot = spillValue(v);
        }
    if (calleeCalls) {
        Val v = gen(n->callee);
        if (optimize_)
            calleeKept = v;
        else
            calleeSlot = spillValue(v);
    }
    for (ArgPlan& p : plan) {
        if (p.placed) continue;
        if (p.floating) {
            // a floating argument travels in its argument words like the bits in memory
            Val v = p.kept;
            if (p.slot >= 0) {
                v = Val{allocFTemp(), true};
                ins("l.d", reg(v.reg), spillOperand(p.slot));
            } else if (v.reg < 0) {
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
            Val v = p.kept;
            if (p.slot >= 0) {
                v = newPair();
                ins("lw", reg(v.reg), spillOperand(p.slot));
                ins("lw", reg(v.hi), spillOperand(p.slot + 4));
            } else if (v.reg < 0) {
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
                if (p.slot >= 0) {
                    ins("lw", reg(4 + p.word), spillOperand(p.slot));
                } else if (p.kept.reg >= 0) {
                    copyReg(4 + p.word, p.kept.reg);
                    release(p.kept);
                } else {
                    genTo(p.node, 4 + p.word);
                }
            } else {
                Val v = p.kept;
                if (p.slot >= 0) {
                    v = Val{allocTemp(), true};
                    ins("lw", reg(v.reg), spillOperand(p.slot));
                } else if (v.reg < 0) {
                    v = gen(p.node);
                }
                ins("sw", reg(v.reg), num(p.word * 4) + "($sp)");
                release(v);
            }
            continue;
        }
        Val addr = p.kept;
        if (p.slot >= 0) {
            addr = Val{allocTemp(), true};
            ins("lw", reg(addr.reg), spillOperand(p.slot));
        } else if (addr.reg < 0) {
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
    if (n->retBuffer) ins("la", "$4", num(n->retBuffer->offset) + "(" + reg(frameBase()) + ")");
    if (direct) {
        ins("jal", n->callee->lhs->var->label);
    } else {
        if (calleeKept.reg >= 0) {
            ins("jal", reg(calleeKept.reg));
            release(calleeKept);
        } else {
            int t = allocTemp();
            if (calleeSlot >= 0)
                ins("lw", reg(t), spillOperand(calleeSlot));
            else
                genTo(n->callee, t);
            ins("jal", reg(t));
            busy_[t] = false;
        }
    }
    // release argument slots, then bring the temporaries back
    for (ArgPlan& p : plan)
        if (p.slot >= 0) spillTop_ -= p.floating || is64(p.node->type) ? 2 : 1;
    if (calleeSlot >= 0) --spillTop_;
    int result = -1, resultHi = -1;
    if (n->type->kind != TypeKind::Void && wantValue) {
        for (const SavedTemp& t : saved)
            busy_[t.reg] = true;
        result = isFloating(n->type) ? allocFTemp() : allocTemp();
        if (is64(n->type)) resultHi = allocTemp();
        for (const SavedTemp& t : saved)
            busy_[t.reg] = false;
        if (resultHi >= 0) ins("move", reg(resultHi), "$3");
        if (isStructLike(n->type))
            ins("la", reg(result), num(n->retBuffer->offset) + "(" + reg(frameBase()) + ")");
        else
            copyReg(result, isFloating(n->type) ? kFResult : 2);
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        restoreAfterCall(*it);
    if (result < 0) return Val{0, false};
    busy_[result] = true;
    if (resultHi >= 0) busy_[resultHi] = true;
    return Val{result, true, resultHi};
}

} // namespace corvida::lcc

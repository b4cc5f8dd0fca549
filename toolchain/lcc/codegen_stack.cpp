// Variable length arrays live below the fixed frame, which a function that has them reaches
// through $30 while $sp moves. The outgoing argument area (@O bytes) stays at the bottom.
#include "codegen_internal.h"

namespace corvida::lcc {

Val Gen::genStackAlloc(Node* n) {
    Val below = n->rhs ? ownedCopy(gen(n->rhs)) : Val{};
    const int slot = spillAcrossCall(n->lhs, below);
    Val bytes = ownedCopy(gen(n->lhs));
    reloadSpilled(slot, below);
    const int align = std::max(8, n->scale);
    ins("addu", reg(bytes.reg), reg(bytes.reg), num(align - 1));
    ins("and", reg(bytes.reg), reg(bytes.reg), num(-align));
    int at = allocTemp();
    ins("subu", reg(at), reg(n->rhs ? below.reg : kFramePointer), reg(bytes.reg));
    if (align > 8) ins("and", reg(at), reg(at), num(-align));
    ins("subu", "$sp", reg(at), "@O");
    release(bytes);
    release(below);
    return Val{at, true};
}

void Gen::genStackRestore(Node* n) {
    if (!n->rhs) {
        ins("move", "$sp", reg(kFramePointer));
        return;
    }
    Val v = gen(n->rhs);
    ins("subu", "$sp", reg(v.reg), "@O");
    release(v);
}

} // namespace corvida::lcc

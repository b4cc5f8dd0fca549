// Bit-fields that keep the 8-byte unit of their 'long long' type: those wider than 32 bits and
// those that straddle the unit's two words. The unit is read and written as a word pair.
#include "codegen_internal.h"

namespace corvida::lcc {

Val Gen::loadBitField64(const Addr& a, const Member* m) {
    Val v = newPair(); // taken before the address registers are released
    ins("lw", reg(v.reg), operand(a));
    ins("lw", reg(v.hi), operand(highWord(a)));
    // the field's top bit to bit 63, then down with the field's extension
    shift64(NodeKind::Shl, false, v, 64 - m->bitOffset - m->bitWidth);
    shift64(NodeKind::Shr, m->type->isUnsigned, v, 64 - m->bitWidth);
    return v;
}

void Gen::storeBitField64(const Val& v, const Addr& a, const Member* m) {
    requirePair(v);
    const uint64_t mask = (m->bitWidth == 64 ? ~0ull : ((1ull << m->bitWidth) - 1u))
                          << m->bitOffset;
    const auto word = [](uint64_t x, int w) {
        return num(static_cast<int32_t>(static_cast<uint32_t>(x >> (32 * w))));
    };
    Val s = newPair();
    ins("move", reg(s.reg), reg(v.reg));
    ins("move", reg(s.hi), reg(v.hi));
    shift64(NodeKind::Shl, false, s, m->bitOffset);
    Val u = newPair();
    ins("lw", reg(u.reg), operand(a));
    ins("lw", reg(u.hi), operand(highWord(a)));
    const int regs[2][2] = {{u.reg, s.reg}, {u.hi, s.hi}};
    for (int w = 0; w < 2; ++w) {
        const int unit = regs[w][0], field = regs[w][1];
        if (static_cast<uint32_t>(mask >> (32 * w)) == 0) continue; // the field is not in it
        ins("and", reg(field), reg(field), word(mask, w));
        ins("and", reg(unit), reg(unit), word(~mask, w));
        ins("or", reg(unit), reg(unit), reg(field));
    }
    ins("sw", reg(u.reg), operand(a));
    ins("sw", reg(u.hi), operand(highWord(a)));
    release(s);
    release(u);
}

void Gen::truncateToBitField64(const Val& v, const Member* m) {
    shift64(NodeKind::Shl, false, v, 64 - m->bitWidth);
    shift64(NodeKind::Shr, m->type->isUnsigned, v, 64 - m->bitWidth);
}

} // namespace corvida::lcc

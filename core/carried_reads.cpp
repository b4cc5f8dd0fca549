#include "carried_reads.h"

#include "isa/instruction_set.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace corvida {
namespace {

uint64_t r(unsigned n) {
    return uint64_t{1} << (n & 31);
}
uint64_t f(unsigned n) {
    return uint64_t{1} << (32 + (n & 31));
}
uint64_t fd(unsigned n) { // a double: Fn and F(n + 1)
    return f(n) | f(n + 1);
}

} // namespace

void carriedUseOf(const InstructionRecord& record, CarriedSet& reads, CarriedSet& writes) {
    const unsigned n1 = record.r1, n2 = record.r2, n3 = record.r3;
    uint64_t rd = 0, wr = 0;
    uint8_t rdOther = 0, wrOther = 0;
    switch (record.type) {
    case ADD:
    case ADDU:
    case AND:
    case NOR:
    case OR:
    case SUB:
    case SUBU:
    case XOR:
    case SLLV:
    case SRAV:
    case SRLV:
    case SLT:
    case SLTU:
        rd = r(n2) | r(n3);
        wr = r(n1);
        break;
    case ADDI:
    case ADDIU:
    case ANDI:
    case ORI:
    case XORI:
    case SLL:
    case SRA:
    case SRL:
    case SLTI:
    case SLTIU:
    case LB:
    case LBU:
    case LH:
    case LHU:
    case LW:
        rd = r(n2);
        wr = r(n1);
        break;
    case LUI: wr = r(n1); break;
    case NOP:
    case J: break;
    case MULT:
    case MULTU:
    case DIV:
    case DIVU:
        rd = r(n1) | r(n2);
        wrOther = CarriedSet::kHi | CarriedSet::kLo;
        break;
    case MFHI:
        rdOther = CarriedSet::kHi;
        wr = r(n1);
        break;
    case MFLO:
        rdOther = CarriedSet::kLo;
        wr = r(n1);
        break;
    case MTHI:
        rd = r(n1);
        wrOther = CarriedSet::kHi;
        break;
    case MTLO:
        rd = r(n1);
        wrOther = CarriedSet::kLo;
        break;
    case BEQ:
    case BNE:
    case SB:
    case SH:
    case SW: rd = r(n1) | r(n2); break;
    case BGEZ:
    case BGTZ:
    case BLEZ:
    case BLTZ:
    case BGEZAL: // links only when taken
    case BLTZAL:
    case JR: rd = r(n1); break;
    case BC1T:
    case BC1F: rdOther = CarriedSet::kFpCond; break;
    case JAL: wr = r(kReturnAddress); break;
    case JALR:
        rd = r(n1);
        wr = r(kReturnAddress);
        break;
    case MFC1:
        rd = f(n2);
        wr = r(n1);
        break;
    case MTC1:
        rd = r(n1);
        wr = f(n2);
        break;
    case MOV_S:
    case ABS_S:
    case NEG_S:
    case CVT_S_W:
    case CVT_W_S:
        rd = f(n2);
        wr = f(n1);
        break;
    case MOV_D:
    case ABS_D:
    case NEG_D:
        rd = fd(n2);
        wr = fd(n1);
        break;
    case ADD_S:
    case SUB_S:
    case MUL_S:
    case DIV_S:
        rd = f(n2) | f(n3);
        wr = f(n1);
        break;
    case ADD_D:
    case SUB_D:
    case MUL_D:
    case DIV_D:
        rd = fd(n2) | fd(n3);
        wr = fd(n1);
        break;
    case C_EQ_S:
    case C_LE_S:
    case C_LT_S:
        rd = f(n1) | f(n2);
        wrOther = CarriedSet::kFpCond;
        break;
    case C_EQ_D:
    case C_LE_D:
    case C_LT_D:
        rd = fd(n1) | fd(n2);
        wrOther = CarriedSet::kFpCond;
        break;
    case CVT_D_S:
    case CVT_D_W:
        rd = f(n2);
        wr = fd(n1);
        break;
    case CVT_S_D:
    case CVT_W_D:
        rd = fd(n2);
        wr = f(n1);
        break;
    case L_S:
        rd = r(n2);
        wr = f(n1);
        break;
    case L_D:
        rd = r(n2);
        wr = fd(n1);
        break;
    case S_S: rd = r(n2) | f(n1); break;
    case S_D: rd = r(n2) | fd(n1); break;
    default: // no such record runs; count it as reading everything
        rd = ~uint64_t{0};
        rdOther = 0xFF;
        break;
    }
    reads.regs = rd;
    reads.other = rdOther;
    writes.regs = wr;
    writes.other = wrOther;
}

CarriedSet carriedReads(const AccessStream& stream, const InstructionRecord* code,
                        uint32_t codeRecords, uint32_t szDataSeg) {
    // A record adds nothing the second time it runs: what it reads was read or written at
    // its first, and both sets only grow. So each record is looked at once.
    std::vector<uint64_t> seen((size_t{codeRecords} + 63) / 64);
    CarriedSet readFirst, written;
    written.regs = r(0) | f(0);
    const uint32_t* fetches = stream.fetches();
    for (size_t k = 0; k < stream.fetchCount(); ++k) {
        const uint32_t index = fetches[k];
        uint64_t& word = seen[index / 64];
        const uint64_t bit = uint64_t{1} << (index % 64);
        if (word & bit) continue;
        word |= bit;
        CarriedSet reads, writes;
        carriedUseOf(code[index], reads, writes);
        readFirst.regs |= reads.regs & ~written.regs;
        readFirst.other |= static_cast<uint8_t>(reads.other & ~written.other);
        written.regs |= writes.regs;
        written.other |= writes.other;
    }
    // The spare bytes are never counted as written: whether a store covers all four is not
    // worth working out.
    const uint32_t* addresses = stream.addresses();
    for (size_t k = 0; k < stream.dataCount(); ++k)
        if (addresses[k] < szDataSeg && szDataSeg - addresses[k] < 8) {
            readFirst.other |= CarriedSet::kSpare;
            break;
        }
    return readFirst;
}

bool agreeOn(const CarriedState& a, const CarriedState& b, const CarriedSet& set) {
    for (unsigned n = 0; n < 32; ++n) {
        if ((set.regs >> n & 1) && a.regs[n] != b.regs[n]) return false;
        if ((set.regs >> (32 + n) & 1) && a.fregs[n] != b.fregs[n]) return false;
    }
    if ((set.other & CarriedSet::kHi) && a.hi != b.hi) return false;
    if ((set.other & CarriedSet::kLo) && a.lo != b.lo) return false;
    if ((set.other & CarriedSet::kFpCond) && a.fpCond != b.fpCond) return false;
    if ((set.other & CarriedSet::kSpare) &&
        !std::equal(std::begin(a.spare), std::end(a.spare), std::begin(b.spare)))
        return false;
    return true;
}

} // namespace corvida

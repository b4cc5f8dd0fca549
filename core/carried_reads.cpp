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
    // Each record's operands under the names the run loop reads them by.
    const OperationOperands op = record.operation();
    const ShiftOperands sh = record.shift();
    const BranchOperands br = record.branch();
    const JumpOperands jp = record.jump();
    const MemoryOperands mem = record.memory();
    const FloatMemoryOperands fm = record.floatMemory();
    const FloatOperands fp = record.floating();
    const FloatCompareOperands fc = record.floatCompare();
    const CoprocessorMoveOperands cm = record.coprocessorMove();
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
    case SLT:
    case SLTU:
        rd = r(op.rs) | r(op.rt);
        wr = r(op.rd);
        break;
    case SLLV:
    case SRAV:
    case SRLV:
        rd = r(sh.rs) | r(sh.rt);
        wr = r(sh.rd);
        break;
    case ADDI:
    case ADDIU:
    case ANDI:
    case ORI:
    case XORI:
    case SLTI:
    case SLTIU:
        rd = r(op.rs);
        wr = r(op.rd);
        break;
    case SLL:
    case SRA:
    case SRL:
        rd = r(sh.rs);
        wr = r(sh.rd);
        break;
    case LB:
    case LBU:
    case LH:
    case LHU:
    case LW:
        rd = r(mem.base);
        wr = r(mem.rt);
        break;
    case LUI: wr = r(op.rd); break;
    case NOP:
    case J: break;
    case MULT:
    case MULTU:
    case DIV:
    case DIVU:
        rd = r(br.rs) | r(br.rt);
        wrOther = CarriedSet::kHi | CarriedSet::kLo;
        break;
    case MFHI:
        rdOther = CarriedSet::kHi;
        wr = r(op.rd);
        break;
    case MFLO:
        rdOther = CarriedSet::kLo;
        wr = r(op.rd);
        break;
    case MTHI:
        rd = r(br.rs);
        wrOther = CarriedSet::kHi;
        break;
    case MTLO:
        rd = r(br.rs);
        wrOther = CarriedSet::kLo;
        break;
    case BEQ:
    case BNE: rd = r(br.rs) | r(br.rt); break;
    case SB:
    case SH:
    case SW: rd = r(mem.base) | r(mem.rt); break;
    case BGEZ:
    case BGTZ:
    case BLEZ:
    case BLTZ:
    case BGEZAL: // links only when taken
    case BLTZAL: rd = r(br.rs); break;
    case JR: rd = r(jp.rs); break;
    case BC1T:
    case BC1F: rdOther = CarriedSet::kFpCond; break;
    case JAL: wr = r(kReturnAddress); break;
    case JALR:
        rd = r(jp.rs);
        wr = r(kReturnAddress);
        break;
    case MFC1:
        rd = f(cm.fs);
        wr = r(cm.rt);
        break;
    case MTC1:
        rd = r(cm.rt);
        wr = f(cm.fs);
        break;
    case MOV_S:
    case ABS_S:
    case NEG_S:
    case CVT_S_W:
    case CVT_W_S:
        rd = f(fp.fs);
        wr = f(fp.fd);
        break;
    case MOV_D:
    case ABS_D:
    case NEG_D:
        rd = fd(fp.fs);
        wr = fd(fp.fd);
        break;
    case ADD_S:
    case SUB_S:
    case MUL_S:
    case DIV_S:
        rd = f(fp.fs) | f(fp.ft);
        wr = f(fp.fd);
        break;
    case ADD_D:
    case SUB_D:
    case MUL_D:
    case DIV_D:
        rd = fd(fp.fs) | fd(fp.ft);
        wr = fd(fp.fd);
        break;
    case C_EQ_S:
    case C_LE_S:
    case C_LT_S:
        rd = f(fc.fs) | f(fc.ft);
        wrOther = CarriedSet::kFpCond;
        break;
    case C_EQ_D:
    case C_LE_D:
    case C_LT_D:
        rd = fd(fc.fs) | fd(fc.ft);
        wrOther = CarriedSet::kFpCond;
        break;
    case CVT_D_S:
    case CVT_D_W:
        rd = f(fp.fs);
        wr = fd(fp.fd);
        break;
    case CVT_S_D:
    case CVT_W_D:
        rd = fd(fp.fs);
        wr = f(fp.fd);
        break;
    case L_S:
        rd = r(fm.base);
        wr = f(fm.ft);
        break;
    case L_D:
        rd = r(fm.base);
        wr = fd(fm.ft);
        break;
    case S_S: rd = r(fm.base) | f(fm.ft); break;
    case S_D: rd = r(fm.base) | fd(fm.ft); break;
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

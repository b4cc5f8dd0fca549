#pragma once
// The run loop: fetch a record, count its type, execute it, until control returns to record 0.
// One switch over the 87 record types; nothing is allocated and nothing is called virtually per
// record (only a byte written to the output port reaches the sink). A template over the models
// that see the accesses: the platform's own (run.cpp), or those of the evaluation engine.
#include "data_path.h"
#include "internal_check.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvida {

namespace run_detail {

inline int32_t asSigned(uint32_t v) {
    return static_cast<int32_t>(v);
}

// Division never faults. By zero the quotient is all ones and the remainder the dividend; the
// one overflowing quotient, INT32_MIN / -1, is INT32_MIN with remainder 0.
inline void divideSigned(uint32_t a, uint32_t b, uint32_t& lo, uint32_t& hi) {
    if (b == 0) {
        lo = 0xFFFFFFFFu;
        hi = a;
    } else if (a == 0x80000000u && b == 0xFFFFFFFFu) {
        lo = a;
        hi = 0;
    } else {
        lo = static_cast<uint32_t>(asSigned(a) / asSigned(b));
        hi = static_cast<uint32_t>(asSigned(a) % asSigned(b));
    }
}

inline void divideUnsigned(uint32_t a, uint32_t b, uint32_t& lo, uint32_t& hi) {
    if (b == 0) {
        lo = 0xFFFFFFFFu;
        hi = a;
    } else {
        lo = a / b;
        hi = a % b;
    }
}

// Truncation towards zero to a signed word; values beyond the range saturate, NaN gives 0.
inline uint32_t truncateToWord(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return 0x80000000u;
    if (v >= 2147483647.0) return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

} // namespace run_detail

template <class Models>
RunOutcome Platform::execute(Models& models, const std::atomic<bool>& stop) {
    using namespace run_detail;
    uint32_t* const R = regs_;
    // The run goes on while 1 <= pc < szCodeSeg: one unsigned compare per record.
    const uint32_t lastInside = szCodeSeg_ - 1;
    uint32_t pc = 0;
    for (;;) {
        models.fetch(pc);
        const InstructionRecord& cur = codeSeg_[pc];
        ++pc; // branches and links see the index of the next record
        const uint32_t imm = static_cast<uint32_t>(cur.imm);
        const unsigned n1 = cur.r1 & 31u, n2 = cur.r2 & 31u, n3 = cur.r3 & 31u;
        const uint32_t type = static_cast<uint32_t>(cur.type);

        switch (type) {
        case ADD:
        case ADDU: R[n1] = R[n2] + R[n3]; break;
        case ADDI:
        case ADDIU: R[n1] = R[n2] + imm; break;
        case AND: R[n1] = R[n2] & R[n3]; break;
        case ANDI: R[n1] = R[n2] & imm; break;
        case LUI: R[n1] = imm << 16; break;
        case NOR: R[n1] = ~(R[n2] | R[n3]); break;
        case OR: R[n1] = R[n2] | R[n3]; break;
        case ORI: R[n1] = R[n2] | imm; break;
        case SUB:
        case SUBU: R[n1] = R[n2] - R[n3]; break;
        case XOR: R[n1] = R[n2] ^ R[n3]; break;
        case XORI: R[n1] = R[n2] ^ imm; break;
        case NOP: break;

        case SLL: R[n1] = R[n2] << (imm & 31); break;
        case SLLV: R[n1] = R[n2] << (R[n3] & 31); break;
        case SRA: R[n1] = static_cast<uint32_t>(asSigned(R[n2]) >> (imm & 31)); break;
        case SRAV: R[n1] = static_cast<uint32_t>(asSigned(R[n2]) >> (R[n3] & 31)); break;
        case SRL: R[n1] = R[n2] >> (imm & 31); break;
        case SRLV: R[n1] = R[n2] >> (R[n3] & 31); break;

        case SLT: R[n1] = asSigned(R[n2]) < asSigned(R[n3]); break;
        case SLTI: R[n1] = asSigned(R[n2]) < asSigned(imm); break;
        case SLTU: R[n1] = R[n2] < R[n3]; break;
        case SLTIU: R[n1] = R[n2] < imm; break;

        // Only the low word of a product is kept; HI is always cleared.
        case MULT:
        case MULTU:
            lo_ = R[n1] * R[n2];
            hi_ = 0;
            break;
        case DIV: divideSigned(R[n1], R[n2], lo_, hi_); break;
        case DIVU: divideUnsigned(R[n1], R[n2], lo_, hi_); break;
        case MFHI: R[n1] = hi_; break;
        case MFLO: R[n1] = lo_; break;
        case MTHI: hi_ = R[n1]; break;
        case MTLO: lo_ = R[n1]; break;

        case BEQ:
            if (R[n1] == R[n2]) pc += imm;
            break;
        case BNE:
            if (R[n1] != R[n2]) pc += imm;
            break;
        case BGEZ:
            if (asSigned(R[n1]) >= 0) pc += imm;
            break;
        case BGTZ:
            if (asSigned(R[n1]) > 0) pc += imm;
            break;
        case BLEZ:
            if (asSigned(R[n1]) <= 0) pc += imm;
            break;
        case BLTZ:
            if (asSigned(R[n1]) < 0) pc += imm;
            break;
        case BGEZAL:
            if (asSigned(R[n1]) >= 0) {
                R[kReturnAddress] = pc;
                pc += imm;
            }
            break;
        case BLTZAL:
            if (asSigned(R[n1]) < 0) {
                R[kReturnAddress] = pc;
                pc += imm;
            }
            break;
        case BC1T:
            if (fpCond_) pc = imm;
            break;
        case BC1F:
            if (!fpCond_) pc = imm;
            break;
        case J: pc = imm; break;
        case JAL:
            R[kReturnAddress] = pc;
            pc = imm;
            break;
        case JALR: // links first, so a jalr through R31 continues after itself
            R[kReturnAddress] = pc;
            pc = R[n1];
            break;
        case JR: pc = R[n1]; break;

        case LB:
            R[n1] = static_cast<uint32_t>(int8_t(readData<uint8_t>(models, R[n2] + imm)));
            break;
        case LBU: R[n1] = readData<uint8_t>(models, R[n2] + imm); break;
        case LH:
            R[n1] = static_cast<uint32_t>(int16_t(readData<uint16_t>(models, R[n2] + imm)));
            break;
        case LHU: R[n1] = readData<uint16_t>(models, R[n2] + imm); break;
        case LW: R[n1] = readData<uint32_t>(models, R[n2] + imm); break;
        case SB: writeData(models, R[n2] + imm, static_cast<uint8_t>(R[n1])); break;
        case SH: writeData(models, R[n2] + imm, static_cast<uint16_t>(R[n1])); break;
        case SW: writeData(models, R[n2] + imm, R[n1]); break;

        case MFC1: R[n1] = fregs_[n2]; break;
        case MTC1: fregs_[n2] = R[n1]; break;
        case MOV_S: fregs_[n1] = fregs_[n2]; break;
        case MOV_D:
            fregs_[n1] = fregs_[n2];
            fregs_[(n1 + 1) & 31] = fregs_[(n2 + 1) & 31];
            break;

        case ADD_S: writeSingle(n1, readSingle(n2) + readSingle(n3)); break;
        case ADD_D: writeDouble(n1, readDouble(n2) + readDouble(n3)); break;
        case SUB_S: writeSingle(n1, readSingle(n2) - readSingle(n3)); break;
        case SUB_D: writeDouble(n1, readDouble(n2) - readDouble(n3)); break;
        case MUL_S: writeSingle(n1, readSingle(n2) * readSingle(n3)); break;
        case MUL_D: writeDouble(n1, readDouble(n2) * readDouble(n3)); break;
        case DIV_S: writeSingle(n1, readSingle(n2) / readSingle(n3)); break;
        case DIV_D: writeDouble(n1, readDouble(n2) / readDouble(n3)); break;
        case ABS_S: writeSingle(n1, std::fabs(readSingle(n2))); break;
        case ABS_D: writeDouble(n1, std::fabs(readDouble(n2))); break;
        case NEG_S: writeSingle(n1, -readSingle(n2)); break;
        case NEG_D: writeDouble(n1, -readDouble(n2)); break;

        // A compare with a NaN operand is false.
        case C_EQ_S: fpCond_ = readSingle(n1) == readSingle(n2); break;
        case C_EQ_D: fpCond_ = readDouble(n1) == readDouble(n2); break;
        case C_LE_S: fpCond_ = readSingle(n1) <= readSingle(n2); break;
        case C_LE_D: fpCond_ = readDouble(n1) <= readDouble(n2); break;
        case C_LT_S: fpCond_ = readSingle(n1) < readSingle(n2); break;
        case C_LT_D: fpCond_ = readDouble(n1) < readDouble(n2); break;

        case CVT_D_S: writeDouble(n1, readSingle(n2)); break;
        case CVT_S_D: writeSingle(n1, static_cast<float>(readDouble(n2))); break;
        case CVT_D_W: writeDouble(n1, asSigned(fregs_[n2])); break;
        case CVT_S_W: writeSingle(n1, static_cast<float>(asSigned(fregs_[n2]))); break;
        case CVT_W_D: fregs_[n1] = truncateToWord(readDouble(n2)); break;
        case CVT_W_S: fregs_[n1] = truncateToWord(readSingle(n2)); break;

        // The word at the lower address is a double's low-order word.
        case L_S: fregs_[n1] = readData<uint32_t>(models, R[n2] + imm); break;
        case S_S: writeData(models, R[n2] + imm, fregs_[n1]); break;
        case L_D: {
            const uint32_t address = R[n2] + imm;
            fregs_[n1] = readData<uint32_t>(models, address);
            fregs_[(n1 + 1) & 31] = readData<uint32_t>(models, address + 4);
            break;
        }
        case S_D: {
            const uint32_t address = R[n2] + imm;
            writeData(models, address, fregs_[n1]);
            writeData(models, address + 4, fregs_[(n1 + 1) & 31]);
            break;
        }

        default: failedCheck("current.type >= 0 && current.type < kInstructionTypeCount");
        }
        // Counted after execution, which no record can observe; a bad type never gets here.
        ++execCount[type];

        if (pc - 1 >= lastInside || stop.load(std::memory_order_relaxed)) break;
    }

    pc_ = pc;
    if (pc == 0) return RunOutcome::Finished;
    if (pc >= szCodeSeg_) return RunOutcome::LeftCode;
    return RunOutcome::Stopped;
}

template <class Models>
RunOutcome Platform::runWith(Models& models, const std::atomic<bool>* stop) {
    static const std::atomic<bool> never{false};
    std::memset(execCount, 0, sizeof execCount);
    std::memcpy(dataSeg_, copyOfDataSeg_, szDataSeg_);
    regs_[0] = 0;
    fregs_[0] = 0;
    outsideAccesses_ = 0;
    firstOutsideAddress_ = 0;
    const RunOutcome outcome = execute(models, stop != nullptr ? *stop : never);
    if (loader_) loader_->endOfRun();
    return outcome;
}

} // namespace corvida

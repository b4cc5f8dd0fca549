/*
 * Interprets a program of decoded records on the platform's registers and data segment, reporting
 * each fetch and data access to a models object. runWith prepares a fresh run, hands control to
 * execute and then tells the loader that the run is over. runOwnModelsWith does the same with an
 * observer placed in front of the platform's caches and buses, but relies on a data segment
 * restored beforehand. Inside execute, loads and stores go through readData and writeData, which
 * touch the segment first and the models second. The small helpers at the top settle the divisions
 * and conversions that C++ leaves undefined.
 */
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
    // Both special cases must be caught before the general one, because C++ leaves division by
    // zero and INT32_MIN / -1 undefined and the host processor may fault on them.
    if (b == 0) {
        lo = 0xFFFFFFFFu;
        hi = a;
    } else if (a == 0x80000000u && b == 0xFFFFFFFFu) {
        lo = a;
        hi = 0;
    } else {
        // The quotient truncates towards zero and the remainder takes the dividend's sign: -7 / 2
        // gives lo = -3 and hi = -1.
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
    // NaN has to be tested first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return 0x80000000u;
    if (v >= 2147483647.0) return 0x7FFFFFFFu;
    // Only values strictly inside the signed range get here, so the cast is defined: -2.7 becomes
    // -2, stored as 0xFFFFFFFE.
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

} // namespace run_detail

// Models must offer fetch(index), read(address), write(address) and output(char). The first record
// is fetched before any bound is tested, so the code segment must hold at least one.
template <class Models>
RunOutcome Platform::execute(Models& models, const std::atomic<bool>& stop) {
    using namespace run_detail;
    uint32_t* const R = regs_;
    // The run goes on while 1 <= pc < szCodeSeg: one unsigned compare per record.
    const uint32_t lastInside = szCodeSeg_ - 1;
    // The position lives in this local during the run; pc_ is written only after the loop, so a
    // model called meanwhile would find an old value there.
    uint32_t pc = 0;
    for (;;) {
        // The model gets the record index, not a byte address; the platform's own models multiply
        // by 4 where the cache needs bytes.
        models.fetch(pc);
        const InstructionRecord& cur = codeSeg_[pc];
        ++pc; // branches and links see the index of the next record
        // Unsigned, so that sums wrap instead of overflowing: an immediate of -1 becomes
        // 0xFFFFFFFF, and adding it subtracts one.
        const uint32_t immediate = static_cast<uint32_t>(cur.imm);
        // The record's operands under each layout's names; all read the same fields once.
        const OperationOperands op = cur.operation();
        const ShiftOperands sh = cur.shift();
        const BranchOperands br = cur.branch();
        const JumpOperands jp = cur.jump();
        const MemoryOperands mem = cur.memory();
        const FloatMemoryOperands fm = cur.floatMemory();
        const FloatOperands fp = cur.floating();
        const FloatCompareOperands fc = cur.floatCompare();
        const CoprocessorMoveOperands cm = cur.coprocessorMove();
        const uint32_t type = static_cast<uint32_t>(cur.type);

        switch (type) {
        // The trapping and non-trapping forms share a body: overflow wraps, so 0x7FFFFFFF + 1
        // gives 0x80000000 and the run goes on.
        case ADD:
        case ADDU: R[op.rd] = R[op.rs] + R[op.rt]; break;
        case ADDI:
        case ADDIU: R[op.rd] = R[op.rs] + immediate; break;
        case AND: R[op.rd] = R[op.rs] & R[op.rt]; break;
        case ANDI: R[op.rd] = R[op.rs] & immediate; break;
        case LUI: R[op.rd] = immediate << 16; break;
        case NOR: R[op.rd] = ~(R[op.rs] | R[op.rt]); break;
        case OR: R[op.rd] = R[op.rs] | R[op.rt]; break;
        case ORI: R[op.rd] = R[op.rs] | immediate; break;
        case SUB:
        case SUBU: R[op.rd] = R[op.rs] - R[op.rt]; break;
        case XOR: R[op.rd] = R[op.rs] ^ R[op.rt]; break;
        case XORI: R[op.rd] = R[op.rs] ^ immediate; break;
        case NOP: break;

        // Shift counts are taken modulo 32, since C++ leaves a shift by 32 or more undefined; a
        // count of 33 shifts by 1.
        case SLL: R[sh.rd] = R[sh.rs] << (sh.sa & 31); break;
        case SLLV: R[sh.rd] = R[sh.rs] << (R[sh.rt] & 31); break;
        // The signed view makes the shift copy the sign bit: 0xFFFFFFF8 shifted by 1 gives
        // 0xFFFFFFFC, where SRL gives 0x7FFFFFFC.
        case SRA: R[sh.rd] = static_cast<uint32_t>(asSigned(R[sh.rs]) >> (sh.sa & 31)); break;
        case SRAV: R[sh.rd] = static_cast<uint32_t>(asSigned(R[sh.rs]) >> (R[sh.rt] & 31)); break;
        case SRL: R[sh.rd] = R[sh.rs] >> (sh.sa & 31); break;
        case SRLV: R[sh.rd] = R[sh.rs] >> (R[sh.rt] & 31); break;

        case SLT: R[op.rd] = asSigned(R[op.rs]) < asSigned(R[op.rt]); break;
        case SLTI: R[op.rd] = asSigned(R[op.rs]) < op.immediate; break;
        case SLTU: R[op.rd] = R[op.rs] < R[op.rt]; break;
        case SLTIU: R[op.rd] = R[op.rs] < immediate; break;

        // Only the low word of a product is kept; HI is always cleared.
        case MULT:
        case MULTU:
            // Signed and unsigned products agree in their low 32 bits, so one unsigned
            // multiplication serves both types.
            lo_ = R[br.rs] * R[br.rt];
            hi_ = 0;
            break;
        case DIV: divideSigned(R[br.rs], R[br.rt], lo_, hi_); break;
        case DIVU: divideUnsigned(R[br.rs], R[br.rt], lo_, hi_); break;
        case MFHI: R[op.rd] = hi_; break;
        case MFLO: R[op.rd] = lo_; break;
        case MTHI: hi_ = R[br.rs]; break;
        case MTLO: lo_ = R[br.rs]; break;

        // Offsets count records from the one after the branch: taken at record 10 with offset -3,
        // pc is already 11 and becomes 8. There is no delay slot.
        case BEQ:
            if (R[br.rs] == R[br.rt]) pc += br.offset;
            break;
        case BNE:
            if (R[br.rs] != R[br.rt]) pc += br.offset;
            break;
        case BGEZ:
            if (asSigned(R[br.rs]) >= 0) pc += br.offset;
            break;
        case BGTZ:
            if (asSigned(R[br.rs]) > 0) pc += br.offset;
            break;
        case BLEZ:
            if (asSigned(R[br.rs]) <= 0) pc += br.offset;
            break;
        case BLTZ:
            if (asSigned(R[br.rs]) < 0) pc += br.offset;
            break;
        // The link is written only when the branch is taken, and after the test, so a test of R31
        // itself sees its old value.
        case BGEZAL:
            if (asSigned(R[br.rs]) >= 0) {
                R[kReturnAddress] = pc;
                pc += br.offset;
            }
            break;
        case BLTZAL:
            if (asSigned(R[br.rs]) < 0) {
                R[kReturnAddress] = pc;
                pc += br.offset;
            }
            break;
        // Unlike the branches above, these take an absolute record index, as the jumps do.
        case BC1T:
            if (fpCond_) pc = jp.target;
            break;
        case BC1F:
            if (!fpCond_) pc = jp.target;
            break;
        case J: pc = jp.target; break;
        case JAL:
            R[kReturnAddress] = pc;
            pc = jp.target;
            break;
        case JALR: // links first, so a jalr through R31 continues after itself
            R[kReturnAddress] = pc;
            pc = R[jp.rs];
            break;
        case JR: pc = R[jp.rs]; break;

        // The cast through int8_t extends the sign: a byte 0x80 loads as 0xFFFFFF80, while LBU
        // gives 0x80. A load outside the segment gives 0.
        case LB:
            R[mem.rt] =
                static_cast<uint32_t>(int8_t(readData<uint8_t>(models, R[mem.base] + mem.offset)));
            break;
        case LBU: R[mem.rt] = readData<uint8_t>(models, R[mem.base] + mem.offset); break;
        case LH:
            R[mem.rt] = static_cast<uint32_t>(
                int16_t(readData<uint16_t>(models, R[mem.base] + mem.offset)));
            break;
        case LHU: R[mem.rt] = readData<uint16_t>(models, R[mem.base] + mem.offset); break;
        case LW: R[mem.rt] = readData<uint32_t>(models, R[mem.base] + mem.offset); break;
        // The cast sets the width of the store, because writeData deduces its type from the value;
        // only a one-byte store can reach the output port.
        case SB:
            writeData(models, R[mem.base] + mem.offset, static_cast<uint8_t>(R[mem.rt]));
            break;
        case SH:
            writeData(models, R[mem.base] + mem.offset, static_cast<uint16_t>(R[mem.rt]));
            break;
        case SW: writeData(models, R[mem.base] + mem.offset, R[mem.rt]); break;

        // Moves between the register files copy raw bits; turning an integer into a floating value
        // takes a separate CVT record.
        case MFC1: R[cm.rt] = fregs_[cm.fs]; break;
        case MTC1: fregs_[cm.fs] = R[cm.rt]; break;
        case MOV_S: fregs_[fp.fd] = fregs_[fp.fs]; break;
        case MOV_D:
            fregs_[fp.fd] = fregs_[fp.fs];
            // The mask wraps the pair, so a double at F31 has its high-order word in F0.
            fregs_[(fp.fd + 1) & 31] = fregs_[(fp.fs + 1) & 31];
            break;

        case ADD_S: writeSingle(fp.fd, readSingle(fp.fs) + readSingle(fp.ft)); break;
        case ADD_D: writeDouble(fp.fd, readDouble(fp.fs) + readDouble(fp.ft)); break;
        case SUB_S: writeSingle(fp.fd, readSingle(fp.fs) - readSingle(fp.ft)); break;
        case SUB_D: writeDouble(fp.fd, readDouble(fp.fs) - readDouble(fp.ft)); break;
        case MUL_S: writeSingle(fp.fd, readSingle(fp.fs) * readSingle(fp.ft)); break;
        case MUL_D: writeDouble(fp.fd, readDouble(fp.fs) * readDouble(fp.ft)); break;
        case DIV_S: writeSingle(fp.fd, readSingle(fp.fs) / readSingle(fp.ft)); break;
        case DIV_D: writeDouble(fp.fd, readDouble(fp.fs) / readDouble(fp.ft)); break;
        case ABS_S: writeSingle(fp.fd, std::fabs(readSingle(fp.fs))); break;
        case ABS_D: writeDouble(fp.fd, std::fabs(readDouble(fp.fs))); break;
        // Negation flips the sign, so 0.0 becomes -0.0, which subtracting from zero would not
        // give.
        case NEG_S: writeSingle(fp.fd, -readSingle(fp.fs)); break;
        case NEG_D: writeDouble(fp.fd, -readDouble(fp.fs)); break;

        // A compare with a NaN operand is false.
        case C_EQ_S: fpCond_ = readSingle(fc.fs) == readSingle(fc.ft); break;
        case C_EQ_D: fpCond_ = readDouble(fc.fs) == readDouble(fc.ft); break;
        case C_LE_S: fpCond_ = readSingle(fc.fs) <= readSingle(fc.ft); break;
        case C_LE_D: fpCond_ = readDouble(fc.fs) <= readDouble(fc.ft); break;
        case C_LT_S: fpCond_ = readSingle(fc.fs) < readSingle(fc.ft); break;
        case C_LT_D: fpCond_ = readDouble(fc.fs) < readDouble(fc.ft); break;

        case CVT_D_S: writeDouble(fp.fd, readSingle(fp.fs)); break;
        case CVT_S_D: writeSingle(fp.fd, static_cast<float>(readDouble(fp.fs))); break;
        case CVT_D_W: writeDouble(fp.fd, asSigned(fregs_[fp.fs])); break;
        // A float holds 24 significant bits, so large words are rounded: 16777217 becomes
        // 16777216. The conversion to double above is exact.
        case CVT_S_W: writeSingle(fp.fd, static_cast<float>(asSigned(fregs_[fp.fs]))); break;
        case CVT_W_D: fregs_[fp.fd] = truncateToWord(readDouble(fp.fs)); break;
        case CVT_W_S: fregs_[fp.fd] = truncateToWord(readSingle(fp.fs)); break;

        // The word at the lower address is a double's low-order word.
        case L_S: fregs_[fm.ft] = readData<uint32_t>(models, R[fm.base] + fm.offset); break;
        case S_S: writeData(models, R[fm.base] + fm.offset, fregs_[fm.ft]); break;
        // A double moves as two word accesses, lower address first, so the models see two reads
        // and each word is checked against the segment separately.
        case L_D: {
            const uint32_t address = R[fm.base] + fm.offset;
            fregs_[fm.ft] = readData<uint32_t>(models, address);
            fregs_[(fm.ft + 1) & 31] = readData<uint32_t>(models, address + 4);
            break;
        }
        case S_D: {
            const uint32_t address = R[fm.base] + fm.offset;
            writeData(models, address, fregs_[fm.ft]);
            writeData(models, address + 4, fregs_[(fm.ft + 1) & 31]);
            break;
        }

        default: failedCheck("current.type >= 0 && current.type < kInstructionTypeCount");
        }
        // Counted after execution, which no record can observe; a bad type never gets here.
        ++execCount[type];

        // With 10 records lastInside is 9: pc 9 gives 8 and continues, pc 10 gives 9 and leaves,
        // and pc 0 wraps to 0xFFFFFFFF and leaves. The stop flag is polled between records, so
        // none is cut short; relaxed order suffices because no other data is read on the strength
        // of it.
        if (pc - 1 >= lastInside || stop.load(std::memory_order_relaxed)) break;
    }

    pc_ = pc;
    // Tested first, so a program that returns to 0 counts as finished even if a stop was requested
    // during its last record.
    if (pc == 0) return RunOutcome::Finished;
    if (pc >= szCodeSeg_) return RunOutcome::LeftCode;
    return RunOutcome::Stopped;
}

// Restores the data segment from its copy, so stores of an earlier run do not show in this one.
// The loader, if there is one, hears of the end whatever the outcome.
template <class Models>
RunOutcome Platform::runWith(Models& models, const std::atomic<bool>* stop) {
    // Stands in for a null stop, which spares the loop a pointer test per record.
    static const std::atomic<bool> never{false};
    std::memset(execCount, 0, sizeof execCount);
    std::memcpy(dataSeg_, copyOfDataSeg_, szDataSeg_);
    clearForRun();
    const RunOutcome outcome = execute(models, stop != nullptr ? *stop : never);
    if (loader_) loader_->endOfRun();
    return outcome;
}

// The platform's own models, with an observer shown each access first.
template <bool kInstruction, class Observer> struct Platform::ObservedOwnModels {
    OwnModels<kInstruction> own;
    Observer& observer;

    void fetch(uint32_t index) {
        observer.fetch(index);
        own.fetch(index);
    }
    void read(uint32_t address) {
        observer.read(address);
        own.read(address);
    }
    // For a byte sent to the output port, writeData calls output first and then this, so the
    // access still drives the bus and cache.
    void write(uint32_t address) {
        observer.write(address);
        own.write(address);
    }
    // Goes to the observer alone: the platform's own output is not called, so the byte reaches the
    // loader only if the observer passes it on.
    void output(char c) { observer.output(c); }
};

// Unlike runWith, this body neither copies the data segment nor zeroes execCount itself, so a
// repeated run needs the segment restored again first.
template <bool kInstruction, class Observer>
RunOutcome Platform::runOwnModelsWith(Observer& observer, const std::atomic<bool>* stop) {
    static const std::atomic<bool> never{false};
    clearForRun(); // the data segment was restored by configure
    ObservedOwnModels<kInstruction, Observer> models{{*this}, observer};
    const RunOutcome outcome = execute(models, stop != nullptr ? *stop : never);
    if (loader_) loader_->endOfRun();
    return outcome;
}

} // namespace corvida

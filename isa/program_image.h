#pragma once
// The program image shared by the assembler that writes it and the simulator that runs it: the
// decoded instruction record and the fixed places of the code and data segments.

#include "instruction_set.h"

#include <cstdint>

namespace corvida {

// The operands of a record under the names the manual gives them, one layout per group of
// instruction types. Register numbers are read modulo 32, so a damaged record cannot index past
// a register file; every view reads the same three bytes and one word, so naming them costs the
// run loop nothing. Operands a statement leaves out are 0.

// Types that write a general register: rd = rs op rt, rd = rs op immediate, lui (rd = immediate
// << 16), mfhi and mflo (rd). A shift moves rs by sa, or by rt for the register forms.
struct OperationOperands {
    uint8_t rd = 0, rs = 0, rt = 0;
    int32_t immediate = 0;
};
struct ShiftOperands {
    uint8_t rd = 0, rs = 0, rt = 0;
    uint32_t sa = 0; // only its low five bits count
};
// Types that only read general registers: branches compare rs with rt (or test rs) and add
// offset to the index of the next record; mult, div, mthi and mtlo read rs (and rt).
struct BranchOperands {
    uint8_t rs = 0, rt = 0;
    int32_t offset = 0;
};
// j, jal, bc1t and bc1f go to the absolute record index target; jr and jalr to the one in rs.
struct JumpOperands {
    uint8_t rs = 0;
    int32_t target = 0;
};
// Loads and stores: the loaded or stored register, rt or the floating-point ft, at the address
// base + offset.
struct MemoryOperands {
    uint8_t rt = 0, base = 0;
    int32_t offset = 0;
};
struct FloatMemoryOperands {
    uint8_t ft = 0, base = 0;
    int32_t offset = 0;
};
// Floating point: fd = fs op ft, fd = op fs (conversions too); compares read fs and ft; mfc1 and
// mtc1 move between the general register rt and fs.
struct FloatOperands {
    uint8_t fd = 0, fs = 0, ft = 0;
};
struct FloatCompareOperands {
    uint8_t fs = 0, ft = 0;
};
struct CoprocessorMoveOperands {
    uint8_t rt = 0, fs = 0;
};

// One decoded instruction. Fields a type does not use hold 0. The fields are positional: the
// destination (or the stored, tested or first read register) is always `r1`, a load's or store's
// base register is `r2`; the views below name them for each layout.
struct InstructionRecord {
    int32_t type; // an InstructionType
    int32_t imm;  // immediate, offset, absolute address or target, or branch displacement
    uint8_t r1;
    uint8_t r2;
    uint8_t r3;

    OperationOperands operation() const { return {reg(r1), reg(r2), reg(r3), imm}; }
    ShiftOperands shift() const { return {reg(r1), reg(r2), reg(r3), static_cast<uint32_t>(imm)}; }
    BranchOperands branch() const { return {reg(r1), reg(r2), imm}; }
    JumpOperands jump() const { return {reg(r1), imm}; }
    MemoryOperands memory() const { return {reg(r1), reg(r2), imm}; }
    FloatMemoryOperands floatMemory() const { return {reg(r1), reg(r2), imm}; }
    FloatOperands floating() const { return {reg(r1), reg(r2), reg(r3)}; }
    FloatCompareOperands floatCompare() const { return {reg(r1), reg(r2)}; }
    CoprocessorMoveOperands coprocessorMove() const { return {reg(r1), reg(r2)}; }

    // Writing by layout, as the assembler does; the fields a layout leaves out keep their value.
    void set(const OperationOperands& o) { place(o.rd, o.rs, o.rt), imm = o.immediate; }
    void set(const BranchOperands& o) { place(o.rs, o.rt, r3), imm = o.offset; }
    void set(const JumpOperands& o) { place(o.rs, r2, r3), imm = o.target; }
    void set(const MemoryOperands& o) { place(o.rt, o.base, r3), imm = o.offset; }
    // Register operands in the order a statement writes them, for the statement layouts whose
    // types read them in different roles (mov.d fd, fs; c.eq.d fs, ft; mfc1 rt, fs).
    void setRegisters(uint8_t first, uint8_t second, uint8_t third = 0) {
        place(first, second, third);
    }

  private:
    static uint8_t reg(uint8_t field) { return static_cast<uint8_t>(field & 31u); }
    void place(uint8_t first, uint8_t second, uint8_t third) {
        r1 = first;
        r2 = second;
        r3 = third;
    }
};

// Register numbers the image relies on.
constexpr uint8_t kScratchRegister = 1;
constexpr uint8_t kStackPointer = 29;
constexpr uint8_t kFramePointer = 30;
constexpr uint8_t kReturnAddress = 31;

// The first record of the program's own code; records 0 to 4 are the start-up stub.
constexpr uint32_t kFirstProgramRecord = 5;
// Static data starts here; offsets 0 to 3 are never allocated.
constexpr uint32_t kFirstDataOffset = 4;
// Distance of the initial stack pointer below the data segment's capacity.
constexpr uint32_t kStackTopGap = 16;
// A byte stored at this data address goes to the program's output.
constexpr uint32_t kOutputPort = 0xFFFFFFFFu;

} // namespace corvida

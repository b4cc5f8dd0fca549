#pragma once
// The decoded instruction records that make up a program image's code segment.

#include <cstdint>

namespace corvida {

// Operation numbers of the program image. The numbers are fixed: the simulator dispatches on
// them and the processor energy model weighs some of them differently.
enum InstructionType : int32_t {
    ADD = 0,
    ADDI,
    ADDIU,
    ADDU,
    AND,
    ANDI,
    BC1T,
    BC1F,
    BEQ,
    BGEZ,
    BGEZAL = 10,
    BGTZ,
    BLEZ,
    BLTZ,
    BLTZAL,
    BNE,
    DIV,
    DIVU,
    J,
    JAL,
    JALR = 20,
    JR,
    LB,
    LBU,
    LH,
    LHU,
    LW,
    LUI,
    MFHI,
    MFLO,
    MTHI = 30,
    MTLO,
    MFC1,
    MTC1,
    MULT,
    MULTU,
    NOP,
    NOR,
    OR,
    ORI,
    SB = 40,
    SH,
    SLL,
    SLLV,
    SLT,
    SLTI,
    SLTU,
    SLTIU,
    SRA,
    SRAV,
    SRL = 50,
    SRLV,
    SUB,
    SUBU,
    SW,
    XOR,
    XORI,
    ABS_D,
    ABS_S,
    ADD_D,
    ADD_S = 60,
    C_EQ_D,
    C_EQ_S,
    C_LE_D,
    C_LE_S,
    C_LT_D,
    C_LT_S,
    CVT_D_S,
    CVT_D_W,
    CVT_S_D,
    CVT_S_W = 70,
    CVT_W_D,
    CVT_W_S,
    DIV_D,
    DIV_S,
    L_D,
    L_S,
    MOV_D,
    MOV_S,
    MUL_D,
    MUL_S = 80,
    NEG_D,
    NEG_S,
    S_D,
    S_S,
    SUB_D,
    SUB_S,
};

constexpr int kInstructionTypeCount = 87;

// One decoded instruction. Fields a type does not use hold 0.
struct InstructionRecord {
    int32_t type; // an InstructionType
    int32_t imm;  // immediate, offset, absolute address or target, or branch displacement
    uint8_t r1;
    uint8_t r2;
    uint8_t r3;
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

#pragma once
// The platform's instruction set: one row per record type, and the facts every user of a type
// reads from that row. The assembler takes the statement that names a type and its operand
// shape, the simulator's run loop dispatches on the number, and the power model reads the
// weight. Statements that expand to other types (pseudo-instructions) belong to the assembler.

#include <cstdint>
#include <iterator>
#include <string_view>

namespace corvida {

// How a statement's operands fill its records.
enum class OperandShape : uint8_t {
    None,           // the type has no statement of its own
    Memory,         // rt, address
    LoadAddress,    // rd, address (no register form)
    RegisterOrImm,  // rd, rs, rt|n: the type for a register, `alternate` for an immediate
    SubtractOrImm,  // as RegisterOrImm, the immediate negated
    HiLo,           // rd, rs, rt: the type on rs, rt, then `alternate` moves the result to rd
    ThreeRegisters, // r1, r2, r3
    TwoRegisters,   // r1, r2
    CopyRegister,   // r1, then r2 that must be a plain register operand
    Move,           // rd, rs as addu rd, rs, $0
    Not,            // rd, rs as xori rd, rs, -1
    Negate,         // rd, rs as not, then add 1
    Jump,           // target: absolute
    JumpRegister,   // rs
    JumpAndLink,    // target, or a register with `alternate`
    CompareBranch,  // rs, rt, target: relative
    CompoundBranch, // rs, rt, target: the type subtracts into $1, `alternate` tests $1
    Immediate,      // rd, rs, n
    LoadUpper,      // rd, n
    OneRegister,    // r1
    NoOperands,
    ZeroBranch, // rs, target: relative
};

// Loads, stores and lui switch more of the processor than the other types.
enum class PowerWeight : uint8_t { Light, Heavy };

// X(type, number, statement, operand shape, alternate type, power weight). The numbers are
// fixed: program images store them. An empty statement means the type is only reached through
// another type's statement (as the immediate form of `addu`, for example).
#define CORVIDA_INSTRUCTION_SET(X)                                                                 \
    X(ADD, 0, "add", ThreeRegisters, ADD, Light)                                                   \
    X(ADDI, 1, "addi", Immediate, ADDI, Light)                                                     \
    X(ADDIU, 2, "addiu", Immediate, ADDIU, Light)                                                  \
    X(ADDU, 3, "addu", RegisterOrImm, ADDIU, Light)                                                \
    X(AND, 4, "and", RegisterOrImm, ANDI, Light)                                                   \
    X(ANDI, 5, "", None, ANDI, Light)                                                              \
    X(BC1T, 6, "bc1t", Jump, BC1T, Light)                                                          \
    X(BC1F, 7, "bc1f", Jump, BC1F, Light)                                                          \
    X(BEQ, 8, "beq", CompareBranch, BEQ, Light)                                                    \
    X(BGEZ, 9, "bgez", ZeroBranch, BGEZ, Light)                                                    \
    X(BGEZAL, 10, "bgezal", ZeroBranch, BGEZAL, Light)                                             \
    X(BGTZ, 11, "bgtz", ZeroBranch, BGTZ, Light)                                                   \
    X(BLEZ, 12, "blez", ZeroBranch, BLEZ, Light)                                                   \
    X(BLTZ, 13, "bltz", ZeroBranch, BLTZ, Light)                                                   \
    X(BLTZAL, 14, "bltzal", ZeroBranch, BLTZAL, Light)                                             \
    X(BNE, 15, "bne", CompareBranch, BNE, Light)                                                   \
    X(DIV, 16, "div", HiLo, MFLO, Light)                                                           \
    X(DIVU, 17, "divu", HiLo, MFLO, Light)                                                         \
    X(J, 18, "b", Jump, J, Light)                                                                  \
    X(JAL, 19, "jal", JumpAndLink, JALR, Light)                                                    \
    X(JALR, 20, "", None, JALR, Light)                                                             \
    X(JR, 21, "j", JumpRegister, JR, Light)                                                        \
    X(LB, 22, "lb", Memory, LB, Heavy)                                                             \
    X(LBU, 23, "lbu", Memory, LBU, Heavy)                                                          \
    X(LH, 24, "lh", Memory, LH, Heavy)                                                             \
    X(LHU, 25, "lhu", Memory, LHU, Heavy)                                                          \
    X(LW, 26, "lw", Memory, LW, Heavy)                                                             \
    X(LUI, 27, "lui", LoadUpper, LUI, Heavy)                                                       \
    X(MFHI, 28, "mfhi", OneRegister, MFHI, Light)                                                  \
    X(MFLO, 29, "mflo", OneRegister, MFLO, Light)                                                  \
    X(MTHI, 30, "mthi", OneRegister, MTHI, Light)                                                  \
    X(MTLO, 31, "mtlo", OneRegister, MTLO, Light)                                                  \
    X(MFC1, 32, "mfc1", CopyRegister, MFC1, Light)                                                 \
    X(MTC1, 33, "mtc1", CopyRegister, MTC1, Light)                                                 \
    X(MULT, 34, "mult", TwoRegisters, MULT, Light)                                                 \
    X(MULTU, 35, "multu", TwoRegisters, MULTU, Light)                                              \
    X(NOP, 36, "nop", NoOperands, NOP, Light)                                                      \
    X(NOR, 37, "nor", ThreeRegisters, NOR, Light)                                                  \
    X(OR, 38, "or", RegisterOrImm, ORI, Light)                                                     \
    X(ORI, 39, "", None, ORI, Light)                                                               \
    X(SB, 40, "sb", Memory, SB, Heavy)                                                             \
    X(SH, 41, "sh", Memory, SH, Heavy)                                                             \
    X(SLL, 42, "", None, SLL, Light)                                                               \
    X(SLLV, 43, "sll", RegisterOrImm, SLL, Light)                                                  \
    X(SLT, 44, "slt", ThreeRegisters, SLT, Light)                                                  \
    X(SLTI, 45, "slti", Immediate, SLTI, Light)                                                    \
    X(SLTU, 46, "sltu", ThreeRegisters, SLTU, Light)                                               \
    X(SLTIU, 47, "sltiu", Immediate, SLTIU, Light)                                                 \
    X(SRA, 48, "", None, SRA, Light)                                                               \
    X(SRAV, 49, "sra", RegisterOrImm, SRA, Light)                                                  \
    X(SRL, 50, "", None, SRL, Light)                                                               \
    X(SRLV, 51, "srl", RegisterOrImm, SRL, Light)                                                  \
    X(SUB, 52, "", None, SUB, Light)                                                               \
    X(SUBU, 53, "subu", SubtractOrImm, ADDIU, Light)                                               \
    X(SW, 54, "sw", Memory, SW, Heavy)                                                             \
    X(XOR, 55, "xor", RegisterOrImm, XORI, Light)                                                  \
    X(XORI, 56, "", None, XORI, Light)                                                             \
    X(ABS_D, 57, "abs.d", TwoRegisters, ABS_D, Light)                                              \
    X(ABS_S, 58, "abs.s", TwoRegisters, ABS_S, Light)                                              \
    X(ADD_D, 59, "add.d", ThreeRegisters, ADD_D, Light)                                            \
    X(ADD_S, 60, "add.s", ThreeRegisters, ADD_S, Light)                                            \
    X(C_EQ_D, 61, "c.eq.d", TwoRegisters, C_EQ_D, Light)                                           \
    X(C_EQ_S, 62, "c.eq.s", TwoRegisters, C_EQ_S, Light)                                           \
    X(C_LE_D, 63, "c.le.d", TwoRegisters, C_LE_D, Light)                                           \
    X(C_LE_S, 64, "c.le.s", TwoRegisters, C_LE_S, Light)                                           \
    X(C_LT_D, 65, "c.lt.d", TwoRegisters, C_LT_D, Light)                                           \
    X(C_LT_S, 66, "c.lt.s", TwoRegisters, C_LT_S, Light)                                           \
    X(CVT_D_S, 67, "cvt.d.s", CopyRegister, CVT_D_S, Light)                                        \
    X(CVT_D_W, 68, "cvt.d.w", CopyRegister, CVT_D_W, Light)                                        \
    X(CVT_S_D, 69, "cvt.s.d", CopyRegister, CVT_S_D, Light)                                        \
    X(CVT_S_W, 70, "cvt.s.w", TwoRegisters, CVT_S_W, Light)                                        \
    X(CVT_W_D, 71, "trunc.w.d", CopyRegister, CVT_W_D, Light)                                      \
    X(CVT_W_S, 72, "cvt.w.s", TwoRegisters, CVT_W_S, Light)                                        \
    X(DIV_D, 73, "div.d", ThreeRegisters, DIV_D, Light)                                            \
    X(DIV_S, 74, "div.s", ThreeRegisters, DIV_S, Light)                                            \
    X(L_D, 75, "l.d", Memory, L_D, Heavy)                                                          \
    X(L_S, 76, "l.s", Memory, L_S, Heavy)                                                          \
    X(MOV_D, 77, "mov.d", TwoRegisters, MOV_D, Light)                                              \
    X(MOV_S, 78, "mov.s", TwoRegisters, MOV_S, Light)                                              \
    X(MUL_D, 79, "mul.d", ThreeRegisters, MUL_D, Light)                                            \
    X(MUL_S, 80, "mul.s", ThreeRegisters, MUL_S, Light)                                            \
    X(NEG_D, 81, "neg.d", TwoRegisters, NEG_D, Light)                                              \
    X(NEG_S, 82, "neg.s", TwoRegisters, NEG_S, Light)                                              \
    X(S_D, 83, "s.d", Memory, S_D, Heavy)                                                          \
    X(S_S, 84, "s.s", Memory, S_S, Heavy)                                                          \
    X(SUB_D, 85, "sub.d", ThreeRegisters, SUB_D, Light)                                            \
    X(SUB_S, 86, "sub.s", ThreeRegisters, SUB_S, Light)

// Record types, numbered as the table says.
enum InstructionType : int32_t {
#define CORVIDA_TYPE_NUMBER(type, number, statement, shape, alternate, weight) type = number,
    CORVIDA_INSTRUCTION_SET(CORVIDA_TYPE_NUMBER)
#undef CORVIDA_TYPE_NUMBER
};

// What the table says about one type.
struct InstructionFacts {
    InstructionType type;
    std::string_view statement;
    OperandShape shape;
    InstructionType alternate; // the second record type a statement of this shape may use
    PowerWeight weight;
};

inline constexpr InstructionFacts kInstructionSet[] = {
#define CORVIDA_TYPE_FACTS(type, number, statement, shape, alternate, weight)                      \
    {type, statement, OperandShape::shape, alternate, PowerWeight::weight},
    CORVIDA_INSTRUCTION_SET(CORVIDA_TYPE_FACTS)
#undef CORVIDA_TYPE_FACTS
};

constexpr int kInstructionTypeCount = static_cast<int>(std::size(kInstructionSet));

// Row i describes type i: the numbers run without gaps.
constexpr bool numberedInOrder() {
    for (int i = 0; i < kInstructionTypeCount; ++i)
        if (kInstructionSet[i].type != i) return false;
    return true;
}
static_assert(numberedInOrder(), "the instruction set's rows must be numbered 0, 1, 2, ...");
static_assert(kInstructionTypeCount == 87, "program images store 87 record types");

constexpr bool isHeavy(int type) {
    return kInstructionSet[type].weight == PowerWeight::Heavy;
}

} // namespace corvida

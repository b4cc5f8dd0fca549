#pragma once
// The platform's instruction set: one row per record type, and the facts every user of a type
// reads from that row. The assembler takes the statement that names a type and its operand
// shape, the simulator's run loop dispatches on the number, the power model reads the weight,
// and the evaluation engine reads which carried locations a record reads and writes. Statements
// that expand to other types (pseudo-instructions) belong to the assembler.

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

// Which registers, HI, LO and the floating condition a record reads and which it always writes,
// named by the operand view the run loop reads it through (isa/program_image.h). "Single" is
// one floating register (a float or a word), "double" the pair Fn and F(n + 1) modulo 32. A
// write that depends on a branch being taken is not a write: bgezal and bltzal only read rs.
enum class CarriedUse : uint8_t {
    Nothing,           // nop, j
    RdFromRsRt,        // operation(): rd from rs, rt
    RdFromRs,          // operation(): rd from rs and the immediate
    RdOnly,            // operation(): rd from the immediate alone (lui)
    RdFromHi,          // operation(): rd from HI
    RdFromLo,          // operation(): rd from LO
    ShiftRdFromRsRt,   // shift(): rd from rs shifted by rt
    ShiftRdFromRs,     // shift(): rd from rs shifted by sa
    HiLoFromRsRt,      // branch(): HI and LO from rs, rt
    HiFromRs,          // branch(): HI from rs
    LoFromRs,          // branch(): LO from rs
    ReadsRsRt,         // branch(): compares rs with rt
    ReadsRs,           // branch(): tests rs, links R31 only when taken
    ReadsFpCond,       // tests the floating condition
    JumpsToRs,         // jump(): goes to rs
    LinksR31,          // links R31
    LinksR31FromRs,    // jump(): goes to rs and links R31
    Load,              // memory(): rt from base (load)
    Store,             // memory(): reads base and rt (store)
    LoadSingle,        // floatMemory(): single ft from base
    LoadDouble,        // floatMemory(): double ft from base
    StoreSingle,       // floatMemory(): reads base and single ft
    StoreDouble,       // floatMemory(): reads base and double ft
    RtFromFs,          // coprocessorMove(): rt from single fs
    FsFromRt,          // coprocessorMove(): single fs from rt
    SingleFromSingle,  // floating(): single fd from single fs
    DoubleFromDouble,  // floating(): double fd from double fs
    SingleFromDouble,  // floating(): single fd from double fs
    DoubleFromSingle,  // floating(): double fd from single fs
    SingleFromSingles, // floating(): single fd from single fs, ft
    DoubleFromDoubles, // floating(): double fd from double fs, ft
    CondFromSingles,   // floatCompare(): the condition from single fs, ft
    CondFromDoubles,   // floatCompare(): the condition from double fs, ft
};

// X(type, number, statement, operand shape, alternate type, power weight, carried use). The numbers
// are fixed: program images store them. An empty statement means the type is only reached through
// another type's statement (as the immediate form of `addu`, for example).
#define CORVIDA_INSTRUCTION_SET(X)                                                                 \
    X(ADD, 0, "add", ThreeRegisters, ADD, Light, RdFromRsRt)                                       \
    X(ADDI, 1, "addi", Immediate, ADDI, Light, RdFromRs)                                           \
    X(ADDIU, 2, "addiu", Immediate, ADDIU, Light, RdFromRs)                                        \
    X(ADDU, 3, "addu", RegisterOrImm, ADDIU, Light, RdFromRsRt)                                    \
    X(AND, 4, "and", RegisterOrImm, ANDI, Light, RdFromRsRt)                                       \
    X(ANDI, 5, "", None, ANDI, Light, RdFromRs)                                                    \
    X(BC1T, 6, "bc1t", Jump, BC1T, Light, ReadsFpCond)                                             \
    X(BC1F, 7, "bc1f", Jump, BC1F, Light, ReadsFpCond)                                             \
    X(BEQ, 8, "beq", CompareBranch, BEQ, Light, ReadsRsRt)                                         \
    X(BGEZ, 9, "bgez", ZeroBranch, BGEZ, Light, ReadsRs)                                           \
    X(BGEZAL, 10, "bgezal", ZeroBranch, BGEZAL, Light, ReadsRs)                                    \
    X(BGTZ, 11, "bgtz", ZeroBranch, BGTZ, Light, ReadsRs)                                          \
    X(BLEZ, 12, "blez", ZeroBranch, BLEZ, Light, ReadsRs)                                          \
    X(BLTZ, 13, "bltz", ZeroBranch, BLTZ, Light, ReadsRs)                                          \
    X(BLTZAL, 14, "bltzal", ZeroBranch, BLTZAL, Light, ReadsRs)                                    \
    X(BNE, 15, "bne", CompareBranch, BNE, Light, ReadsRsRt)                                        \
    X(DIV, 16, "div", HiLo, MFLO, Light, HiLoFromRsRt)                                             \
    X(DIVU, 17, "divu", HiLo, MFLO, Light, HiLoFromRsRt)                                           \
    X(J, 18, "b", Jump, J, Light, Nothing)                                                         \
    X(JAL, 19, "jal", JumpAndLink, JALR, Light, LinksR31)                                          \
    X(JALR, 20, "", None, JALR, Light, LinksR31FromRs)                                             \
    X(JR, 21, "j", JumpRegister, JR, Light, JumpsToRs)                                             \
    X(LB, 22, "lb", Memory, LB, Heavy, Load)                                                       \
    X(LBU, 23, "lbu", Memory, LBU, Heavy, Load)                                                    \
    X(LH, 24, "lh", Memory, LH, Heavy, Load)                                                       \
    X(LHU, 25, "lhu", Memory, LHU, Heavy, Load)                                                    \
    X(LW, 26, "lw", Memory, LW, Heavy, Load)                                                       \
    X(LUI, 27, "lui", LoadUpper, LUI, Heavy, RdOnly)                                               \
    X(MFHI, 28, "mfhi", OneRegister, MFHI, Light, RdFromHi)                                        \
    X(MFLO, 29, "mflo", OneRegister, MFLO, Light, RdFromLo)                                        \
    X(MTHI, 30, "mthi", OneRegister, MTHI, Light, HiFromRs)                                        \
    X(MTLO, 31, "mtlo", OneRegister, MTLO, Light, LoFromRs)                                        \
    X(MFC1, 32, "mfc1", CopyRegister, MFC1, Light, RtFromFs)                                       \
    X(MTC1, 33, "mtc1", CopyRegister, MTC1, Light, FsFromRt)                                       \
    X(MULT, 34, "mult", TwoRegisters, MULT, Light, HiLoFromRsRt)                                   \
    X(MULTU, 35, "multu", TwoRegisters, MULTU, Light, HiLoFromRsRt)                                \
    X(NOP, 36, "nop", NoOperands, NOP, Light, Nothing)                                             \
    X(NOR, 37, "nor", ThreeRegisters, NOR, Light, RdFromRsRt)                                      \
    X(OR, 38, "or", RegisterOrImm, ORI, Light, RdFromRsRt)                                         \
    X(ORI, 39, "", None, ORI, Light, RdFromRs)                                                     \
    X(SB, 40, "sb", Memory, SB, Heavy, Store)                                                      \
    X(SH, 41, "sh", Memory, SH, Heavy, Store)                                                      \
    X(SLL, 42, "", None, SLL, Light, ShiftRdFromRs)                                                \
    X(SLLV, 43, "sll", RegisterOrImm, SLL, Light, ShiftRdFromRsRt)                                 \
    X(SLT, 44, "slt", ThreeRegisters, SLT, Light, RdFromRsRt)                                      \
    X(SLTI, 45, "slti", Immediate, SLTI, Light, RdFromRs)                                          \
    X(SLTU, 46, "sltu", ThreeRegisters, SLTU, Light, RdFromRsRt)                                   \
    X(SLTIU, 47, "sltiu", Immediate, SLTIU, Light, RdFromRs)                                       \
    X(SRA, 48, "", None, SRA, Light, ShiftRdFromRs)                                                \
    X(SRAV, 49, "sra", RegisterOrImm, SRA, Light, ShiftRdFromRsRt)                                 \
    X(SRL, 50, "", None, SRL, Light, ShiftRdFromRs)                                                \
    X(SRLV, 51, "srl", RegisterOrImm, SRL, Light, ShiftRdFromRsRt)                                 \
    X(SUB, 52, "", None, SUB, Light, RdFromRsRt)                                                   \
    X(SUBU, 53, "subu", SubtractOrImm, ADDIU, Light, RdFromRsRt)                                   \
    X(SW, 54, "sw", Memory, SW, Heavy, Store)                                                      \
    X(XOR, 55, "xor", RegisterOrImm, XORI, Light, RdFromRsRt)                                      \
    X(XORI, 56, "", None, XORI, Light, RdFromRs)                                                   \
    X(ABS_D, 57, "abs.d", TwoRegisters, ABS_D, Light, DoubleFromDouble)                            \
    X(ABS_S, 58, "abs.s", TwoRegisters, ABS_S, Light, SingleFromSingle)                            \
    X(ADD_D, 59, "add.d", ThreeRegisters, ADD_D, Light, DoubleFromDoubles)                         \
    X(ADD_S, 60, "add.s", ThreeRegisters, ADD_S, Light, SingleFromSingles)                         \
    X(C_EQ_D, 61, "c.eq.d", TwoRegisters, C_EQ_D, Light, CondFromDoubles)                          \
    X(C_EQ_S, 62, "c.eq.s", TwoRegisters, C_EQ_S, Light, CondFromSingles)                          \
    X(C_LE_D, 63, "c.le.d", TwoRegisters, C_LE_D, Light, CondFromDoubles)                          \
    X(C_LE_S, 64, "c.le.s", TwoRegisters, C_LE_S, Light, CondFromSingles)                          \
    X(C_LT_D, 65, "c.lt.d", TwoRegisters, C_LT_D, Light, CondFromDoubles)                          \
    X(C_LT_S, 66, "c.lt.s", TwoRegisters, C_LT_S, Light, CondFromSingles)                          \
    X(CVT_D_S, 67, "cvt.d.s", CopyRegister, CVT_D_S, Light, DoubleFromSingle)                      \
    X(CVT_D_W, 68, "cvt.d.w", CopyRegister, CVT_D_W, Light, DoubleFromSingle)                      \
    X(CVT_S_D, 69, "cvt.s.d", CopyRegister, CVT_S_D, Light, SingleFromDouble)                      \
    X(CVT_S_W, 70, "cvt.s.w", TwoRegisters, CVT_S_W, Light, SingleFromSingle)                      \
    X(CVT_W_D, 71, "trunc.w.d", CopyRegister, CVT_W_D, Light, SingleFromDouble)                    \
    X(CVT_W_S, 72, "cvt.w.s", TwoRegisters, CVT_W_S, Light, SingleFromSingle)                      \
    X(DIV_D, 73, "div.d", ThreeRegisters, DIV_D, Light, DoubleFromDoubles)                         \
    X(DIV_S, 74, "div.s", ThreeRegisters, DIV_S, Light, SingleFromSingles)                         \
    X(L_D, 75, "l.d", Memory, L_D, Heavy, LoadDouble)                                              \
    X(L_S, 76, "l.s", Memory, L_S, Heavy, LoadSingle)                                              \
    X(MOV_D, 77, "mov.d", TwoRegisters, MOV_D, Light, DoubleFromDouble)                            \
    X(MOV_S, 78, "mov.s", TwoRegisters, MOV_S, Light, SingleFromSingle)                            \
    X(MUL_D, 79, "mul.d", ThreeRegisters, MUL_D, Light, DoubleFromDoubles)                         \
    X(MUL_S, 80, "mul.s", ThreeRegisters, MUL_S, Light, SingleFromSingles)                         \
    X(NEG_D, 81, "neg.d", TwoRegisters, NEG_D, Light, DoubleFromDouble)                            \
    X(NEG_S, 82, "neg.s", TwoRegisters, NEG_S, Light, SingleFromSingle)                            \
    X(S_D, 83, "s.d", Memory, S_D, Heavy, StoreDouble)                                             \
    X(S_S, 84, "s.s", Memory, S_S, Heavy, StoreSingle)                                             \
    X(SUB_D, 85, "sub.d", ThreeRegisters, SUB_D, Light, DoubleFromDoubles)                         \
    X(SUB_S, 86, "sub.s", ThreeRegisters, SUB_S, Light, SingleFromSingles)

// Record types, numbered as the table says.
enum InstructionType : int32_t {
#define CORVIDA_TYPE_NUMBER(type, number, statement, shape, alternate, weight, use) type = number,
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
    CarriedUse carriedUse;
};

inline constexpr InstructionFacts kInstructionSet[] = {
#define CORVIDA_TYPE_FACTS(type, number, statement, shape, alternate, weight, use)                 \
    {type, statement, OperandShape::shape, alternate, PowerWeight::weight, CarriedUse::use},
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

// What each record type computes, as a table: registers and data set before a short program,
// the values expected after it. Each program starts at record 5 (record 0 jumps there) and ends
// by jumping to record 0.
#include "test_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

namespace corvida::test {
namespace {

// A piece of processor or memory state a case sets or checks.
struct Loc {
    // Hi, Lo and Cond each name a single piece of state, so they leave n at 0.
    enum Kind { Reg, Fpr, Hi, Lo, Cond, Mem } kind;
    uint32_t n = 0; // register number or data address
};
Loc R(uint32_t n) {
    return {Loc::Reg, n};
}
Loc F(uint32_t n) {
    return {Loc::Fpr, n};
}
// Names the 32-bit word starting at this byte address, which need not be a multiple of 4: M(201)
// is used for an unaligned store.
Loc M(uint32_t address) {
    return {Loc::Mem, address};
}
// These constants and kEnd must stay above kCases, which uses them while it is being built:
// objects in one file are initialised from top to bottom.
const Loc HI{Loc::Hi};
const Loc LO{Loc::Lo};
const Loc COND{Loc::Cond};

using Values = std::vector<std::pair<Loc, uint32_t>>;
using Placed = std::vector<std::pair<uint32_t, InstructionRecord>>;

// Expected values are compared as bits, not as numbers. So -0.0f and 0.0f count as different and a
// NaN can be stored and passed on like any other word.
uint32_t fbits(float f) {
    return std::bit_cast<uint32_t>(f);
}
// A double takes two registers, with this low word in the lower-numbered one and dhi in the next.
// For 1.0 the words are 0 and 0x3FF00000.
uint32_t dlo(double d) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(d));
}
uint32_t dhi(double d) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(d) >> 32);
}

// Reached in the table by 1.0f / -0.0f, which gives -kInf; abs.s then clears the sign.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Unequal even to itself, so c.eq.s of a register with itself has to clear the flag.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const InstructionRecord kEnd = imm(J, 0, 0, 0);
// Marks that control passed through a record: R[n] = 1.
InstructionRecord mark(uint8_t n) {
    // Works only while R0 is 0. R0 can be written like other registers, so a program that changed
    // it would mark R0 + 1 instead.
    return imm(ADDIU, n, 0, 1);
}

// Records placed one after another from index 5, then the jump back to record 0.
Placed seq(std::initializer_list<InstructionRecord> records) {
    Placed placed;
    // Must match the jump that the test puts in record 0.
    uint32_t index = 5;
    for (const InstructionRecord& r : records)
        placed.push_back({index++, r});
    // index is now one past the last record given, so a single record sits at 5 and the jump at 6.
    // A branch in the program may land on this jump but must not pass over it.
    placed.push_back({index, kEnd});
    return placed;
}

// One row of the table. State not listed in after is not checked, so a row has to list whatever it
// wants to stay unchanged, such as a mark that must remain 0.
struct Case {
    const char* name;
    Values before;
    // Made by seq for straight programs. Rows that need gaps or backward jumps list their indices
    // themselves and must supply their own way back to record 0.
    Placed code;
    Values after;
};

// Called before configuring. R0 and F0 are of no use here, because run sets both to 0 before the
// first record.
void set(TestImage& image, Loc loc, uint32_t v) {
    Platform& p = *image.platform;
    switch (loc.kind) {
    case Loc::Reg: p.setReg(loc.n, v); break;
    case Loc::Fpr: p.setFpr(loc.n, v); break;
    case Loc::Hi: p.setHi(v); break;
    case Loc::Lo: p.setLo(v); break;
    case Loc::Cond: p.setFpCond(v != 0); break;
    case Loc::Mem:
        // Splits the word with its low byte first, the order in which the platform and dataWord
        // read it: 0x12348080 at 100 puts 0x80 at 100 and 101, 0x34 at 102 and 0x12 at 103.
        image.putData(loc.n, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        break;
    }
}

// The counterpart of set, so a row names a place the same way before and after the run.
uint32_t get(const TestImage& image, Loc loc) {
    const Platform& p = *image.platform;
    switch (loc.kind) {
    case Loc::Reg: return p.reg(loc.n);
    case Loc::Fpr: return p.fpr(loc.n);
    case Loc::Hi: return p.hi();
    case Loc::Lo: return p.lo();
    // Gives 0 or 1, so a row must expect exactly 1 for a set flag, although set takes any nonzero
    // value.
    case Loc::Cond: return p.fpCond();
    case Loc::Mem: return image.dataWord(loc.n);
    }
    // Every Kind returns above; this only gives the function a value on the path after the switch.
    return 0;
}

// Each row gives a name, the state before, the records and the state after. In "bgezal links only
// when taken", record 5 tests -1 and falls through, so R31 is still 99 when record 7 copies it;
// record 8 tests 0, stores 9 in R31 and skips the mark at 9. In "jalr through R31 continues after
// itself", record 12 writes its link, 13, before it reads the target, so the old 40 is lost and
// control goes to 13.
const Case kCases[] = {
    // Immediates are full 32-bit values, never re-extended from 16 bits.
    {"xori -1 complements", {{R(8), 0x0F0F1234}}, seq({imm(XORI, 9, 8, -1)}), {{R(9), 0xF0F0EDCB}}},
    {"andi -1 keeps", {{R(8), 0x8765ABCD}}, seq({imm(ANDI, 9, 8, -1)}), {{R(9), 0x8765ABCD}}},
    {"ori wide immediate",
     {{R(8), 0x80000001}},
     seq({imm(ORI, 9, 8, 0x12345678)}),
     {{R(9), 0x92345679}}},
    {"lui keeps the low half of imm", {}, seq({imm(LUI, 9, 0, 0x12345)}), {{R(9), 0x23450000}}},
    {"addiu and addi wrap",
     {{R(8), 0xFFFFFFFF}},
     seq({imm(ADDIU, 9, 8, 1), imm(ADDI, 10, 8, -0x7FFFFFFF)}),
     {{R(9), 0}, {R(10), 0x80000000}}},
    {"add, addu, sub, subu wrap",
     {{R(8), 0x7FFFFFFF}, {R(9), 1}},
     seq({rec(ADD, 10, 8, 9), rec(ADDU, 11, 8, 8), rec(SUB, 12, 9, 8), rec(SUBU, 13, 0, 9)}),
     {{R(10), 0x80000000}, {R(11), 0xFFFFFFFE}, {R(12), 0x80000002}, {R(13), 0xFFFFFFFF}}},
    {"and, or, xor, nor",
     {{R(8), 0xFF00FF00}, {R(9), 0x0FF00FF0}},
     seq({rec(AND, 10, 8, 9), rec(OR, 11, 8, 9), rec(XOR, 12, 8, 9), rec(NOR, 13, 0, 0),
          rec(NOR, 14, 8, 9)}),
     {{R(10), 0x0F000F00},
      {R(11), 0xFFF0FFF0},
      {R(12), 0xF0F0F0F0},
      {R(13), 0xFFFFFFFF},
      {R(14), 0x000F000F}}},
    {"R0 is a register like any other",
     {},
     seq({imm(ADDIU, 0, 0, 5), rec(ADDU, 9, 0, 0)}),
     {{R(0), 5}, {R(9), 10}}},

    // Shifts use the low 5 bits of the amount.
    {"shifts by immediate",
     {{R(8), 0x80000000}, {R(9), 0x12345678}},
     seq({imm(SRA, 10, 8, 31), imm(SRL, 11, 8, 31), imm(SLL, 12, 9, 32), imm(SLL, 13, 9, 4),
          imm(SRA, 14, 9, 33)}),
     {{R(10), 0xFFFFFFFF},
      {R(11), 1},
      {R(12), 0x12345678},
      {R(13), 0x23456780},
      {R(14), 0x091A2B3C}}},
    {"shifts by register amounts",
     {{R(8), 0x80000010}, {R(9), 36}, {R(2), 32}},
     seq({rec(SLLV, 10, 8, 9), rec(SRLV, 11, 8, 9), rec(SRAV, 12, 8, 9), rec(SLLV, 13, 8, 2)}),
     {{R(10), 0x00000100}, {R(11), 0x08000001}, {R(12), 0xF8000001}, {R(13), 0x80000010}}},

    {"set on less than, signed and unsigned",
     {{R(8), 0xFFFFFFFF}, {R(9), 1}},
     seq({rec(SLT, 10, 8, 9), rec(SLTU, 11, 8, 9), imm(SLTI, 12, 8, 0), imm(SLTIU, 13, 9, -1),
          imm(SLTI, 14, 9, 1), imm(SLTIU, 15, 8, 5)}),
     {{R(10), 1}, {R(11), 0}, {R(12), 1}, {R(13), 1}, {R(14), 0}, {R(15), 0}}},

    // A product keeps its low word only and always clears HI.
    {"mult clears HI", {{R(8), 0x10000}, {HI, 7}}, seq({rec(MULT, 8, 8)}), {{LO, 0}, {HI, 0}}},
    {"mult of a negative keeps HI at 0",
     {{R(8), 0xFFFFFFFD}, {R(9), 5}, {HI, 7}},
     seq({rec(MULT, 8, 9)}),
     {{LO, 0xFFFFFFF1}, {HI, 0}}},
    {"multu low word",
     {{R(8), 0xFFFFFFFF}, {R(9), 2}},
     seq({rec(MULTU, 8, 9)}),
     {{LO, 0xFFFFFFFE}, {HI, 0}}},
    {"div truncates towards zero",
     {{R(8), 0xFFFFFFF9}, {R(9), 2}},
     seq({rec(DIV, 8, 9)}),
     {{LO, 0xFFFFFFFD}, {HI, 0xFFFFFFFF}}},
    {"div remainder takes the dividend's sign",
     {{R(8), 7}, {R(9), 0xFFFFFFFE}},
     seq({rec(DIV, 8, 9)}),
     {{LO, 0xFFFFFFFD}, {HI, 1}}},
    {"divu reads words unsigned",
     {{R(8), 0xFFFFFFF9}, {R(9), 2}},
     seq({rec(DIVU, 8, 9)}),
     {{LO, 0x7FFFFFFC}, {HI, 1}}},
    {"division by zero does not fault",
     {{R(8), 0xFFFFFFF9}},
     seq({rec(DIV, 8, 0), rec(MFLO, 10), rec(MFHI, 11), rec(DIVU, 8, 0)}),
     {{R(10), 0xFFFFFFFF}, {R(11), 0xFFFFFFF9}, {LO, 0xFFFFFFFF}, {HI, 0xFFFFFFF9}}},
    {"div of INT_MIN by -1 does not fault",
     {{R(8), 0x80000000}, {R(9), 0xFFFFFFFF}},
     seq({rec(DIV, 8, 9)}),
     {{LO, 0x80000000}, {HI, 0}}},
    {"HI and LO moves",
     {{R(8), 11}, {R(9), 22}},
     seq({rec(MTHI, 8), rec(MTLO, 9), rec(MFHI, 10), rec(MFLO, 11)}),
     {{R(10), 11}, {R(11), 22}, {HI, 11}, {LO, 22}}},

    // Branches: a taken branch at index i continues at i + 1 + imm.
    {"taken beq at 10 with -3 continues at 8",
     {{R(8), 4}, {R(9), 4}},
     {{5, imm(J, 0, 0, 10)},
      {8, mark(20)},
      {9, kEnd},
      {10, imm(BEQ, 8, 9, -3)},
      {11, mark(21)},
      {12, kEnd}},
     {{R(20), 1}, {R(21), 0}}},
    {"untaken beq and taken bne fall through and jump",
     {{R(8), 4}, {R(9), 5}},
     seq({imm(BEQ, 8, 9, 1), mark(20), imm(BNE, 8, 9, 1), mark(21), mark(22)}),
     {{R(20), 1}, {R(21), 0}, {R(22), 1}}},
    {"compare-with-zero branches on zero",
     {},
     seq({imm(BGEZ, 0, 0, 1), mark(20), imm(BGTZ, 0, 0, 1), mark(21), imm(BLEZ, 0, 0, 1), mark(22),
          imm(BLTZ, 0, 0, 1), mark(23)}),
     {{R(20), 0}, {R(21), 1}, {R(22), 0}, {R(23), 1}}},
    {"compare-with-zero branches on the sign bit",
     {{R(8), 0x80000000}},
     seq({imm(BGEZ, 8, 0, 1), mark(20), imm(BLTZ, 8, 0, 1), mark(21), imm(BGTZ, 8, 0, 1), mark(22),
          imm(BLEZ, 8, 0, 1), mark(23)}),
     {{R(20), 1}, {R(21), 0}, {R(22), 1}, {R(23), 0}}},
    {"bgezal links only when taken",
     {{R(8), 0xFFFFFFFF}, {R(31), 99}},
     seq({imm(BGEZAL, 8, 0, 1), mark(20), rec(ADDU, 21, 31, 0), imm(BGEZAL, 0, 0, 1), mark(22)}),
     {{R(20), 1}, {R(21), 99}, {R(22), 0}, {R(31), 9}}},
    {"bltzal links only when taken",
     {{R(8), 0xFFFFFFFF}, {R(31), 99}},
     seq({imm(BLTZAL, 0, 0, 1), mark(20), rec(ADDU, 21, 31, 0), imm(BLTZAL, 8, 0, 1), mark(22)}),
     {{R(20), 1}, {R(21), 99}, {R(22), 0}, {R(31), 9}}},
    {"bc1t at 10 to 8 when the flag is set",
     {{COND, 1}},
     {{5, imm(J, 0, 0, 10)}, {8, mark(20)}, {9, kEnd}, {10, imm(BC1T, 0, 0, 8)}, {11, kEnd}},
     {{R(20), 1}}},
    {"bc1t and bc1f on a clear flag",
     {{COND, 0}},
     {{5, imm(BC1T, 0, 0, 9)},
      {6, mark(20)},
      {7, imm(BC1F, 0, 0, 10)},
      {8, kEnd},
      {9, kEnd},
      {10, mark(21)},
      {11, kEnd}},
     {{R(20), 1}, {R(21), 1}}},
    {"jal links the next record",
     {},
     {{5, imm(JAL, 0, 0, 9)}, {6, mark(20)}, {7, kEnd}, {9, mark(21)}, {10, rec(JR, 31)}},
     {{R(20), 1}, {R(21), 1}, {R(31), 6}}},
    {"jalr through R31 continues after itself",
     {{R(31), 40}},
     {{5, imm(J, 0, 0, 12)},
      {12, rec(JALR, 31)},
      {13, mark(20)},
      {14, kEnd},
      {40, mark(21)},
      {41, kEnd}},
     {{R(31), 13}, {R(20), 1}, {R(21), 0}}},
    {"jalr and jr through another register",
     {{R(8), 40}},
     {{5, rec(JALR, 8)},
      {6, kEnd},
      {40, mark(20)},
      {41, imm(ADDIU, 9, 0, 44)},
      {42, rec(JR, 9)},
      {44, rec(JR, 31)}},
     {{R(31), 6}, {R(20), 1}}},

    // Loads extend by type; no access needs alignment.
    {"byte and half-word loads extend by type",
     {{M(100), 0x12348080}, {R(8), 101}},
     seq({imm(LB, 10, 0, 100), imm(LBU, 11, 0, 100), imm(LH, 12, 0, 100), imm(LHU, 13, 0, 100),
          imm(LB, 14, 8, -1), imm(LH, 15, 8, 1)}),
     {{R(10), 0xFFFFFF80},
      {R(11), 0x80},
      {R(12), 0xFFFF8080},
      {R(13), 0x8080},
      {R(14), 0xFFFFFF80},
      {R(15), 0x1234}}},
    {"word load at an odd address",
     {{M(100), 0x44332211}, {M(104), 0x88776655}, {R(8), 103}},
     seq({imm(LW, 10, 8, 0), imm(LW, 11, 0, 101)}),
     {{R(10), 0x77665544}, {R(11), 0x55443322}}},
    {"stores write their width only",
     {{M(100), 0xAAAAAAAA},
      {M(104), 0xAAAAAAAA},
      {M(108), 0xAAAAAAAA},
      {R(8), 0x11223344},
      {R(9), 100}},
     seq({imm(SB, 8, 9, 0), imm(SH, 8, 9, 5), imm(SW, 8, 9, 10)}),
     {{M(100), 0xAAAAAA44}, {M(104), 0xAA3344AA}, {M(108), 0x3344AAAA}, {M(112), 0x00001122}}},

    {"moves between the register files",
     {{R(8), 0xDEADBEEF}, {F(3), 0x01234567}},
     seq({rec(MTC1, 8, 5), rec(MFC1, 9, 3), rec(MOV_S, 7, 5)}),
     {{F(5), 0xDEADBEEF}, {R(9), 0x01234567}, {F(7), 0xDEADBEEF}}},
    {"mov.d moves both words of the pair",
     {{F(2), dlo(1.1)}, {F(3), dhi(1.1)}},
     seq({rec(MOV_D, 6, 2)}),
     {{F(6), dlo(1.1)}, {F(7), dhi(1.1)}}},

    // Single precision rounds to single: 2^24 + 1 is not representable.
    {"single-precision arithmetic",
     {{F(2), fbits(16777216.0f)}, {F(4), fbits(1.0f)}, {F(6), fbits(-0.0f)}},
     seq({rec(ADD_S, 8, 2, 4), rec(SUB_S, 9, 4, 2), rec(MUL_S, 10, 4, 2), rec(DIV_S, 11, 4, 6),
          rec(ABS_S, 12, 11), rec(NEG_S, 13, 6)}),
     {{F(8), fbits(16777216.0f)},
      {F(9), fbits(-16777215.0f)},
      {F(10), fbits(16777216.0f)},
      {F(11), fbits(-kInf)},
      {F(12), fbits(kInf)},
      {F(13), fbits(0.0f)}}},
    {"double-precision arithmetic",
     {{F(2), dlo(0.1)}, {F(3), dhi(0.1)}, {F(4), dlo(-0.2)}, {F(5), dhi(-0.2)}},
     seq({rec(SUB_D, 6, 2, 4), rec(ADD_D, 8, 2, 4), rec(MUL_D, 10, 2, 4), rec(DIV_D, 12, 4, 2),
          rec(ABS_D, 14, 4), rec(NEG_D, 16, 2)}),
     {{F(6), dlo(0.1 - -0.2)},
      {F(7), dhi(0.1 - -0.2)},
      {F(8), dlo(-0.1)},
      {F(9), dhi(-0.1)},
      {F(10), dlo(0.1 * -0.2)},
      {F(11), dhi(0.1 * -0.2)},
      {F(12), dlo(-2.0)},
      {F(13), dhi(-2.0)},
      {F(14), dlo(0.2)},
      {F(15), dhi(0.2)},
      {F(16), dlo(-0.1)},
      {F(17), dhi(-0.1)}}},

    // Compares set or clear the one flag; bc1t/bc1f then read it.
    {"compares and the branches that read them",
     {{F(2), fbits(1.5f)}, {F(3), fbits(2.5f)}, {F(4), dlo(1.5)}, {F(5), dhi(1.5)}},
     seq({rec(C_LT_S, 2, 3), imm(BC1F, 0, 0, 0), mark(20), //
          rec(C_LE_S, 3, 2), imm(BC1T, 0, 0, 0), mark(21), //
          rec(C_EQ_D, 4, 4), imm(BC1F, 0, 0, 0), mark(22), //
          rec(C_LT_D, 4, 4), imm(BC1T, 0, 0, 0), mark(23), //
          rec(C_LE_D, 4, 4), imm(BC1F, 0, 0, 0), mark(24), //
          rec(C_EQ_S, 2, 2)}),
     {{R(20), 1}, {R(21), 1}, {R(22), 1}, {R(23), 1}, {R(24), 1}, {COND, 1}}},
    {"compares with a NaN are false",
     {{F(2), fbits(kNaN)}, {F(4), dlo(kNaN)}, {F(5), dhi(kNaN)}, {COND, 1}},
     seq({rec(C_EQ_S, 2, 2), imm(BC1T, 0, 0, 0), mark(20), rec(C_EQ_S, 3, 3), rec(C_LE_D, 4, 4)}),
     {{R(20), 1}, {COND, 0}}},

    {"conversions truncate and widen",
     {{F(2), dlo(-2.7)},
      {F(3), dhi(-2.7)},
      {F(4), 0xFFFFFFFF},
      {F(6), fbits(2.9f)},
      {F(7), 16777217}},
     seq({rec(CVT_W_D, 10, 2), rec(CVT_D_W, 12, 4), rec(CVT_W_S, 14, 6), rec(CVT_S_W, 15, 7),
          rec(CVT_D_S, 16, 6), rec(CVT_S_D, 18, 2)}),
     {{F(10), 0xFFFFFFFE},
      {F(12), dlo(-1.0)},
      {F(13), dhi(-1.0)},
      {F(14), 2},
      {F(15), fbits(16777216.0f)},
      {F(16), dlo(double(2.9f))},
      {F(17), dhi(double(2.9f))},
      {F(18), fbits(-2.7f)}}},
    {"conversions to a word saturate; NaN gives 0",
     {{F(2), dlo(3e9)}, {F(3), dhi(3e9)}, {F(4), fbits(-1e20f)}, {F(6), fbits(kNaN)}},
     seq({rec(CVT_W_D, 10, 2), rec(CVT_W_S, 11, 4), rec(CVT_W_S, 12, 6)}),
     {{F(10), 0x7FFFFFFF}, {F(11), 0x80000000}, {F(12), 0}}},

    // The word at the lower address is a double's low-order word.
    {"l.d and s.d word order",
     {{M(100), 0x00000000}, {M(104), 0x3FF00000}, {R(8), 96}},
     seq({imm(L_D, 4, 8, 4), rec(ADD_D, 6, 4, 4), imm(S_D, 6, 0, 201), imm(L_S, 9, 0, 104),
          imm(S_S, 9, 8, 300)}),
     {{F(4), 0},
      {F(5), 0x3FF00000},
      {F(6), dlo(2.0)},
      {F(7), dhi(2.0)},
      {M(201), dlo(2.0)},
      {M(205), dhi(2.0)},
      {F(9), 0x3FF00000},
      {M(396), 0x3FF00000}}},
};

// Holds no state: each row builds its own TestImage in the test body, so no register or data value
// carries over to the next row.
class Semantics : public testing::TestWithParam<Case> {};

// Builds the image, runs it once and compares only at the end. A row that wants to see a value in
// the middle of its program has to copy it to another register, as the division rows do with LO
// and HI.
TEST_P(Semantics, ProgramLeavesExpectedState) {
    const Case& c = GetParam();
    TestImage image;
    // The program cannot start at record 0 itself, because coming back there is the signal that
    // ends the run.
    image.put(0, {imm(J, 0, 0, 5)});
    // Records are placed by index and at() throws for an index outside the code, so a mistyped row
    // fails instead of writing past the end. Index 0 must not be used, as it would replace the
    // starting jump.
    for (const auto& [index, record] : c.code)
        image.code.at(index) = record;
    // Registers set here keep their values through configuring and the start of the run, apart
    // from R0 and F0.
    for (const auto& [loc, value] : c.before)
        set(image, loc, value);
    // Follows the memory values on purpose: configuring restores the static data, and what putData
    // placed is part of it.
    image.configureDefault();
    // Stops the row here if the program left the code, since the state would then say nothing
    // about the records. No stop flag is passed, so a row that loops for ever hangs the test.
    ASSERT_EQ(image.platform->run(), RunOutcome::Finished);
    // Checks all places even after a mismatch. The kind is printed as its number in the enum, so
    // "kind 5 n 100" means the data word at 100 and "kind 0 n 9" means R9.
    for (const auto& [loc, value] : c.after)
        EXPECT_EQ(get(image, loc), value) << "kind " << loc.kind << " n " << loc.n;
}

// ValuesIn makes one test out of each row, so a new row in kCases needs no other change.
INSTANTIATE_TEST_SUITE_P(Records, Semantics, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so "xori -1 complements" becomes
                             // "xori__1_complements". Names that differ only in punctuation would
                             // become equal, and duplicates are refused.
                             std::string name;
                             // Goes up to the terminating zero. The cast in the body is needed
                             // because isalnum is undefined for negative values, which a plain
                             // char may hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
} // namespace corvida::test

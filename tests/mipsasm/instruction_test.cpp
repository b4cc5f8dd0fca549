// Statements and the records they become, including operand forms, pseudo-instructions and
// references to labels defined later.
#include "source_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvida {
namespace {

// Assembles short MIPS snippets and compares the records they leave with hand-written lists. A
// snippet is appended to a fixed prelude and run through a new assembler, and the records from
// index 7 to the end are copied into plain values that can be compared and printed. The tables
// therefore depend on the prelude: x sits at data offset 4, main is record 6 and the snippet's
// first record is 7, so a change there shifts the expected addresses, jump targets and branch
// distances. Register parsing is checked directly, without assembling anything.
struct Record {
    int32_t type;
    // Fields left out of a table row default to zero and are still compared, so {LW, 4, 2, 0} also
    // demands r3 == 0.
    int32_t imm = 0;
    uint8_t r1 = 0, r2 = 0, r3 = 0;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
    // int{} makes the uint8_t registers print as numbers; streamed directly they would come out as
    // characters.
    return out << "{type " << r.type << ", imm " << r.imm << ", r " << int{r.r1} << "," << int{r.r2}
               << "," << int{r.r3} << "}";
}

struct Case {
    // May span several lines and switch sections; the prelude ends in .text, so the first
    // statement lands in the code.
    const char* statements;
    std::vector<Record> records; // from record 7 on
};

// x is a data label at offset 4; __initialize__ is record 5 and main record 6.
const std::string kPrelude = ".data\nx:\n.space 16\n" + testing::kEntryPoints;
// Records 0 to 4 hold the start-up stub, and 5 and 6 the single j $31 of each entry function.
constexpr uint32_t kFirst = 7;

// Returns the snippet's own records, or an empty list if assembly failed. No table row expects an
// empty list, so a failure shows up as a mismatch.
std::vector<Record> assembleRecords(const std::string& statements, std::string* error = nullptr) {
    MipsAssembler assembler(4096, 512);
    // The constructor does the assembling, so ok and error are already final on the next line.
    testing::Assembly run(assembler, kPrelude + statements + "\n");
    // Copied before the early return, since the text is wanted above all when the run failed.
    if (error) *error = run.error;
    std::vector<Record> records;
    if (!run.ok) return records;
    // nextCode() is one past the last record written, so surplus records are collected too and
    // break the comparison.
    for (uint32_t i = kFirst; i < assembler.nextCode(); ++i) {
        const InstructionRecord& r = assembler.codeSeg()[i];
        records.push_back({r.type, r.imm, r.r1, r.r2, r.r3});
    }
    return records;
}

// Every row gets its own assembler, which is why rows can reuse label names such as L and f.
void checkCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        std::string error;
        // EXPECT rather than ASSERT, so one bad row does not hide the rows after it.
        EXPECT_EQ(assembleRecords(c.statements, &error), c.records) << error;
    }
}

// r1 is the register loaded or stored, r2 the base and imm the offset; without a base, r2 is 0 and
// imm is the whole address. For x+8 that gives 4 + 8 = 12. Floating-point registers are stored by
// bare number, so $f2 is 2.
TEST(Instructions, MemoryOperandForms) {
    checkCases({
        {"lw $2,16($sp)", {{LW, 16, 2, 29}}},
        {"lw $2,($sp)", {{LW, 0, 2, 29}}},
        {"lw $2,$3", {{LW, 0, 2, 3}}},
        {"lw $2,x+8", {{LW, 12, 2, 0}}},
        {"lw $2,x", {{LW, 4, 2, 0}}},
        {"lw $2,100", {{LW, 100, 2, 0}}},
        {"sw $31,-8+24($sp)", {{SW, 16, 31, 29}}},
        {"sw $31,24-8($sp)", {{SW, 16, 31, 29}}},
        {"lw $2,010($sp)", {{LW, 8, 2, 29}}}, // a leading zero reads as octal
        {"lw $2,0x10($fp)", {{LW, 16, 2, 30}}},
        {"lw $2,x+8($4)", {{LW, 12, 2, 4}}},
        {"lw $2,x-2($4)", {{LW, 2, 2, 4}}},
        {"lw $2,x($4)", {{LW, 4, 2, 4}}},
        {"sb $2,-1($3)", {{SB, -1, 2, 3}}},
        {"lb $2,0($3)", {{LB, 0, 2, 3}}},
        {"lbu $2,0($3)", {{LBU, 0, 2, 3}}},
        {"lh $2,0($3)", {{LH, 0, 2, 3}}},
        {"lhu $2,0($3)", {{LHU, 0, 2, 3}}},
        {"sh $2,0($3)", {{SH, 0, 2, 3}}},
        {"ulw $2,5($3)", {{LW, 5, 2, 3}}},
        {"usw $2,5($3)", {{SW, 5, 2, 3}}},
        {"l.d $f2,x", {{L_D, 4, 2, 0}}},
        {"l.s $f2,4($sp)", {{L_S, 4, 2, 29}}},
        {"s.d $f4,8($sp)", {{S_D, 8, 4, 29}}},
        {"s.s $f0,x+4", {{S_S, 8, 0, 0}}},
        // Operands separated by spaces as well as commas.
        {"lw $2 16($sp)", {{LW, 16, 2, 29}}},
    });
}

// la yields a single ADDIU whose imm carries the full 32-bit value, with no split into halves. A
// data label gives its byte offset, so x+-8 is 4 - 8 = -4, while a code label gives its record
// index, 6 for main.
TEST(Instructions, AddressesAndConstants) {
    checkCases({
        {"la $4,0x12345678", {{ADDIU, 0x12345678, 4, 0}}},
        {"la $4,x+8", {{ADDIU, 12, 4, 0}}},
        {"la $4,x+-8", {{ADDIU, -4, 4, 0}}},
        {"la $4,8+4", {{ADDIU, 8, 4, 0}}}, // only the offset form adds two numbers
        {"la $4,16($sp)", {{ADDIU, 16, 4, 29}}},
        {"la $4,-1", {{ADDIU, -1, 4, 0}}},
        {"la $4,0x100000005", {{ADDIU, 5, 4, 0}}}, // low 32 bits
        {"la $4,4294967295", {{ADDIU, -1, 4, 0}}},
        {"la $4,main", {{ADDIU, 6, 4, 0}}},
    });
}

// The last operand picks the record: a register gives the three-register type, a number or label
// the immediate type. subu has no immediate type of its own and becomes ADDIU with the value
// negated, so x turns into -4, and -2147483648 wraps back to itself. negu inverts and adds one,
// its second record reading the result of the first: 5 becomes -6, then -5.
TEST(Instructions, RegisterOrImmediateOperations) {
    checkCases({
        {"addu $2,$3,$4", {{ADDU, 0, 2, 3, 4}}},
        {"addu $2,$3,4", {{ADDIU, 4, 2, 3}}},
        {"addu $sp,$sp,-24", {{ADDIU, -24, 29, 29}}},
        {"subu $2,$3,$4", {{SUBU, 0, 2, 3, 4}}},
        {"subu $2,$3,4", {{ADDIU, -4, 2, 3}}},
        {"subu $2,$3,x", {{ADDIU, -4, 2, 3}}},
        {"subu $2,$3,-2147483648", {{ADDIU, -2147483647 - 1, 2, 3}}},
        {"and $2,$3,$4", {{AND, 0, 2, 3, 4}}},
        {"and $2,$3,255", {{ANDI, 255, 2, 3}}},
        {"or $2,$3,$4", {{OR, 0, 2, 3, 4}}},
        {"or $2,$3,0x80000000", {{ORI, -2147483647 - 1, 2, 3}}},
        {"xor $2,$3,$4", {{XOR, 0, 2, 3, 4}}},
        {"xor $2,$3,1", {{XORI, 1, 2, 3}}},
        {"sll $2,$3,2", {{SLL, 2, 2, 3}}},
        {"sll $2,$3,$4", {{SLLV, 0, 2, 3, 4}}},
        {"sra $2,$3,31", {{SRA, 31, 2, 3}}},
        {"sra $2,$3,$4", {{SRAV, 0, 2, 3, 4}}},
        {"srl $2,$3,1", {{SRL, 1, 2, 3}}},
        {"srl $2,$3,$4", {{SRLV, 0, 2, 3, 4}}},
        {"move $2,$3", {{ADDU, 0, 2, 3, 0}}},
        {"not $2,$3", {{XORI, -1, 2, 3}}},
        {"negu $2,$3", {{XORI, -1, 2, 3}, {ADDIU, 1, 2, 2}}},
    });
}

// Three-operand multiply and divide take two records: the operation holds its sources in r1 and
// r2, then MFLO fetches the product or quotient, or MFHI the remainder, into the destination. The
// compares have no destination, so their sources also start at r1. mfc1 and mtc1 both keep the
// integer register in r1, whichever way the value moves.
TEST(Instructions, MultiplyDivideAndFloatingPoint) {
    checkCases({
        {"mul $2,$3,$4", {{MULT, 0, 3, 4}, {MFLO, 0, 2}}},
        {"div $2,$3,$4", {{DIV, 0, 3, 4}, {MFLO, 0, 2}}},
        {"divu $2,$3,$4", {{DIVU, 0, 3, 4}, {MFLO, 0, 2}}},
        {"rem $2,$3,$4", {{DIV, 0, 3, 4}, {MFHI, 0, 2}}},
        {"remu $2,$3,$4", {{DIVU, 0, 3, 4}, {MFHI, 0, 2}}},
        {"add.d $f0,$f2,$f4", {{ADD_D, 0, 0, 2, 4}}},
        {"add.s $f1,$f2,$f3", {{ADD_S, 0, 1, 2, 3}}},
        {"sub.d $f0,$f2,$f4", {{SUB_D, 0, 0, 2, 4}}},
        {"sub.s $f0,$f2,$f4", {{SUB_S, 0, 0, 2, 4}}},
        {"mul.d $f0,$f2,$f4", {{MUL_D, 0, 0, 2, 4}}},
        {"mul.s $f0,$f2,$f4", {{MUL_S, 0, 0, 2, 4}}},
        {"div.d $f0,$f2,$f4", {{DIV_D, 0, 0, 2, 4}}},
        {"div.s $f0,$f2,$f4", {{DIV_S, 0, 0, 2, 4}}},
        {"mov.d $f0,$f2", {{MOV_D, 0, 0, 2}}},
        {"mov.s $f1,$f3", {{MOV_S, 0, 1, 3}}},
        {"neg.d $f0,$f2", {{NEG_D, 0, 0, 2}}},
        {"neg.s $f0,$f2", {{NEG_S, 0, 0, 2}}},
        {"c.eq.d $f2,$f4", {{C_EQ_D, 0, 2, 4}}},
        {"c.eq.s $f2,$f4", {{C_EQ_S, 0, 2, 4}}},
        {"c.le.d $f2,$f4", {{C_LE_D, 0, 2, 4}}},
        {"c.le.s $f2,$f4", {{C_LE_S, 0, 2, 4}}},
        {"c.lt.d $f2,$f4", {{C_LT_D, 0, 2, 4}}},
        {"c.lt.s $f2,$f4", {{C_LT_S, 0, 2, 4}}},
        {"mfc1 $2,$f4", {{MFC1, 0, 2, 4}}},
        {"mtc1 $2,$f4", {{MTC1, 0, 2, 4}}},
        {"trunc.w.d $f0,$f2", {{CVT_W_D, 0, 0, 2}}},
        {"cvt.d.s $f0,$f2", {{CVT_D_S, 0, 0, 2}}},
        {"cvt.d.w $f0,$f2", {{CVT_D_W, 0, 0, 2}}},
        {"cvt.s.d $f0,$f2", {{CVT_S_D, 0, 0, 2}}},
        {"mfc1 $2,$31", {{MFC1, 0, 2, 31}}},
    });
}

// J, JAL, BC1T and BC1F store the target's record index itself; the register branches store target
// - (own index + 1). From record 7 to main that is 6 - 8 = -2. A compound branch first subtracts
// into $1, overwriting it, and then tests the sign in record 8, so its distance is 6 - 9 = -3.
TEST(Instructions, JumpsAndBranchesToKnownLabels) {
    checkCases({
        {"b main", {{J, 6}}},
        {"b 3", {{J, 3}}},
        {"j $31", {{JR, 0, 31}}},
        {"jal main", {{JAL, 6}}},
        {"jal $25", {{JALR, 0, 25}}},
        {"bc1t main", {{BC1T, 6}}},
        {"bc1f main", {{BC1F, 6}}},
        {"beq $2,$3,main", {{BEQ, -2, 2, 3}}},
        {"bne $2,$3,main", {{BNE, -2, 2, 3}}},
        {"here:\nbeq $2,$3,here", {{BEQ, -1, 2, 3}}},
        {"beq $2,$3,8", {{BEQ, 0, 2, 3}}}, // the record right after the branch
        {"bge $4,$5,main", {{SUB, 0, 1, 4, 5}, {BGEZ, -3, 1}}},
        {"bgt $4,$5,main", {{SUB, 0, 1, 4, 5}, {BGTZ, -3, 1}}},
        {"ble $4,$5,main", {{SUB, 0, 1, 4, 5}, {BLEZ, -3, 1}}},
        {"blt $4,$5,main", {{SUB, 0, 1, 4, 5}, {BLTZ, -3, 1}}},
        {"bgeu $4,$5,main", {{SUBU, 0, 1, 4, 5}, {BGEZ, -3, 1}}},
        {"bgtu $4,$5,main", {{SUBU, 0, 1, 4, 5}, {BGTZ, -3, 1}}},
        {"bleu $4,$5,main", {{SUBU, 0, 1, 4, 5}, {BLEZ, -3, 1}}},
        {"bltu $4,$5,main", {{SUBU, 0, 1, 4, 5}, {BLTZ, -3, 1}}},
    });
}

// mult names its sources only, so unlike mul it needs no MFLO after it. lui keeps its operand
// unshifted in imm. The linking branches bgezal and bltzal are relative like the other register
// branches, although jal is absolute.
TEST(Instructions, ExtensionMnemonicsWriteOneRecordEach) {
    checkCases({
        {"add $2,$3,$4", {{ADD, 0, 2, 3, 4}}},
        {"nor $2,$3,$4", {{NOR, 0, 2, 3, 4}}},
        {"slt $2,$3,$4", {{SLT, 0, 2, 3, 4}}},
        {"sltu $2,$3,$4", {{SLTU, 0, 2, 3, 4}}},
        {"addi $2,$3,-5", {{ADDI, -5, 2, 3}}},
        {"addiu $2,$3,x+4", {{ADDIU, 8, 2, 3}}},
        {"slti $2,$3,10", {{SLTI, 10, 2, 3}}},
        {"sltiu $2,$3,-1", {{SLTIU, -1, 2, 3}}},
        {"lui $2,0x1234", {{LUI, 0x1234, 2}}},
        {"mult $3,$4", {{MULT, 0, 3, 4}}},
        {"multu $3,$4", {{MULTU, 0, 3, 4}}},
        {"mfhi $2", {{MFHI, 0, 2}}},
        {"mflo $2", {{MFLO, 0, 2}}},
        {"mthi $2", {{MTHI, 0, 2}}},
        {"mtlo $2", {{MTLO, 0, 2}}},
        {"nop", {{NOP}}},
        {"bgez $4,main", {{BGEZ, -2, 4}}},
        {"bgtz $4,main", {{BGTZ, -2, 4}}},
        {"blez $4,main", {{BLEZ, -2, 4}}},
        {"bltz $4,main", {{BLTZ, -2, 4}}},
        {"bgezal $4,main", {{BGEZAL, -2, 4}}},
        {"bltzal $4,main", {{BLTZAL, -2, 4}}},
        {"abs.d $f0,$f2", {{ABS_D, 0, 0, 2}}},
        {"abs.s $f0,$f2", {{ABS_S, 0, 0, 2}}},
        {"cvt.s.w $f0,$f2", {{CVT_S_W, 0, 0, 2}}},
        {"cvt.w.s $f0,$f2", {{CVT_W_S, 0, 0, 2}}},
    });
}

TEST(Instructions, ForwardReferencesArePatchedAfterTheLastLine) {
    checkCases({
        // Relative branches start from -(index + 1) and gain the label's index.
        {"bne $2,$3,L\nnop\nL:\nnop", {{BNE, 1, 2, 3}, {NOP}, {NOP}}},
        {"beq $2,$3,L\nL:\nnop", {{BEQ, 0, 2, 3}, {NOP}}},
        {"bgez $2,L\nnop\nL:", {{BGEZ, 1, 2}, {NOP}}},
        {"blt $4,$5,L\nL:", {{SUB, 0, 1, 4, 5}, {BLTZ, 0, 1}}},
        {"bgtu $4,$5,L\nnop\nnop\nL:", {{SUBU, 0, 1, 4, 5}, {BGTZ, 2, 1}, {NOP}, {NOP}}},
        {"jal f\nf:\nj $31", {{JAL, 8}, {JR, 0, 31}}},
        {"b f\nf:\nj $31", {{J, 8}, {JR, 0, 31}}},
        {"bc1f f\nf:\nj $31", {{BC1F, 8}, {JR, 0, 31}}},
        {"la $4,buf+8\n.data\n.byte 0\nbuf:\n.word 0", {{ADDIU, 29, 4, 0}}},
        {"lw $2,buf-4($3)\n.data\nbuf:\n.word 0", {{LW, 16, 2, 3}}},
        {"lw $2,buf\n.data\nbuf:\n.word 0", {{LW, 20, 2, 0}}},
        {"addu $2,$3,later\n.data\nlater:", {{ADDIU, 20, 2, 3}}},
    });
}

// Covers a backward distance longer than the tables reach, with the label already defined when the
// branch is read.
TEST(Instructions, CompoundBranchAtKnownIndicesBranchesBackwards) {
    std::string source;
    // Fills records 7 to 89, so L becomes index 90.
    for (uint32_t i = kFirst; i < 90; ++i)
        source += "nop\n";
    source += "L:\n";
    // Ten more records put the compound branch at 100 and 101.
    for (uint32_t i = 90; i < 100; ++i)
        source += "nop\n";
    source += "blt $4,$5,L";
    std::vector<Record> records = assembleRecords(source);
    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(records.size(), 102u - kFirst);
    EXPECT_EQ(records[100 - kFirst], (Record{SUB, 0, 1, 4, 5}));
    // Counted from the second record of the pair: 90 - (101 + 1) = -12.
    EXPECT_EQ(records[101 - kFirst], (Record{BLTZ, -12, 1}));
}

TEST(Instructions, RegisterSpellings) {
    // Only parseRegister is called, so small capacities are enough.
    MipsAssembler assembler(64, 16);
    struct Spelling {
        const char* text;
        // -1 stands for text that is not accepted as a register.
        int number;
    };
    // A leading zero reads as octal, so $010 is 8, and a closing parenthesis is tolerated because
    // base operands such as ($29) carry one. $4294967298 is 2^32 + 2 and must be refused, not
    // wrapped to 2. $sp and $fp are accepted by name, $gp and $ra are not.
    for (Spelling s : std::initializer_list<Spelling>{{"$0", 0},
                                                      {"$31", 31},
                                                      {"$f31", 31},
                                                      {"$sp", 29},
                                                      {"$fp", 30},
                                                      {"$29)", 29},
                                                      {"$010", 8},
                                                      {"$f0", 0},
                                                      {"$32", -1},
                                                      {"$f32", -1},
                                                      {"$-1", -1},
                                                      {"$gp", -1},
                                                      {"$", -1},
                                                      {"2", -1},
                                                      {"$4294967298", -1},
                                                      {"$ra", -1},
                                                      {"", -1}}) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(assembler.parseRegister(s.text), s.number);
    }
}

} // namespace
} // namespace corvida

// Every way an assembly fails, and the one message each leaves in the error file.
#include "source_file.h"

#include <gtest/gtest.h>

namespace corvida {
namespace {

using testing::statementError;

// Both are std::string because the tests build sources and messages by joining pieces.
struct ErrorCase {
    std::string source;
    std::string message;
};

// The entry points take lines 1 to 5, so a statement after them is on line 6.
void checkErrors(const std::vector<ErrorCase>& cases, uint32_t szDataSeg = 256,
                 uint32_t szCodeSeg = 64) {
    // Each case gets its own assembler, so no symbol or counter carries over from the case before.
    // The checks are EXPECT, so one wrong case does not hide the others.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        MipsAssembler assembler(szDataSeg, szCodeSeg);
        testing::Assembly run(assembler, c.source);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error, c.message);
        // A failed image has no start-up stub.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(assembler.codeSeg()[i].type, 0);
    }
}

// Only a reference is bound here; the string itself is first read inside the test bodies.
const std::string& E = testing::kEntryPoints;

TEST(Errors, StatementsOutsideTheLanguage) {
    checkErrors({
        {E + "frob $2,$3", statementError(6, "unknown instruction", "frob $2,$3")},
        {E + "ADDU $2,$3,$4", statementError(6, "unknown instruction", "ADDU $2,$3,$4")},
        {E + "\taddu $2,$3,$4", statementError(6, "unknown instruction", "\taddu $2,$3,$4")},
        {E + "# comment", statementError(6, "unknown instruction", "# comment")},
        {E + ",", statementError(6, "unknown instruction", ",")},
        {E + "nop\naddu $2,$3,$4;addu $5,$6,$7",
         statementError(7, "unknown instruction", "ddu $5,$6,$7")},
        {E + ".ascii \"hi\"", statementError(6, "unknown directive", ".ascii \"hi\"")},
        {E + ".asciiz \"hi\"", statementError(6, "unsupported directive", ".asciiz \"hi\"")},
        {E + ".file 1 \"a.c\"", statementError(6, "unsupported directive", ".file 1 \"a.c\"")},
        {E + ".loc 1 2", statementError(6, "unsupported directive", ".loc 1 2")},
        {".cpload $25\n" + E, statementError(1, "unsupported directive", ".cpload $25")},
    });
}

// A trailing comma does not count as an operand, so "mul $2,$3," still lacks its third. The
// message quotes the statement as written, comma included.
TEST(Errors, MissingOperands) {
    checkErrors({
        {E + "addu $2,$3", statementError(6, "missing operand", "addu $2,$3")},
        {E + "lw $2", statementError(6, "missing operand", "lw $2")},
        {E + "beq $2,$3", statementError(6, "missing operand", "beq $2,$3")},
        {E + "bge $2,$3", statementError(6, "missing operand", "bge $2,$3")},
        {E + "jal", statementError(6, "missing operand", "jal")},
        {E + "mflo", statementError(6, "missing operand", "mflo")},
        {E + "mul $2,$3,", statementError(6, "missing operand", "mul $2,$3,")},
        {E + ".byte", statementError(6, "missing operand", ".byte")},
        {E + ".word", statementError(6, "missing operand", ".word")},
        {E + ".space", statementError(6, "missing operand", ".space")},
        {E + ".comm buf", statementError(6, "missing operand", ".comm buf")},
    });
}

// Numbers run from 0 to 31 for both kinds of register, so $32 and $f32 are the first ones out of
// range. The dollar sign is required, and $gp is not accepted as a name although $sp is. "j main"
// fails here because j takes a register; b is the jump to a label.
TEST(Errors, BadRegisters) {
    checkErrors({
        {E + "addu $2,$32,$4", statementError(6, "bad register", "addu $2,$32,$4")},
        {E + "addu $-1,$3,$4", statementError(6, "bad register", "addu $-1,$3,$4")},
        {E + "move $gp,$3", statementError(6, "bad register", "move $gp,$3")},
        {E + "mov.d $f32,$f0", statementError(6, "bad register", "mov.d $f32,$f0")},
        {E + "lw $2,4($40)", statementError(6, "bad register", "lw $2,4($40)")},
        {E + "lw $2,4(x)", statementError(6, "bad register", "lw $2,4(x)")},
        {E + "lw $2,($99)", statementError(6, "bad register", "lw $2,($99)")},
        {E + "j main", statementError(6, "bad register", "j main")},
        {E + "addu 2,$3,$4", statementError(6, "bad register", "addu 2,$3,$4")},
    });
}

// Here the operands are present but of a kind the instruction does not take, such as a register
// where a label belongs. The last case defines its label one line too late: a subtracted symbol
// must be known when the statement is read, while a plain .word may name a later label and be
// filled in afterwards.
TEST(Errors, OperandsOfTheWrongForm) {
    checkErrors({
        {E + "la $4,$5", statementError(6, "bad operand", "la $4,$5")},
        {E + "b $31", statementError(6, "bad operand", "b $31")},
        {E + "bc1t 4($sp)", statementError(6, "bad operand", "bc1t 4($sp)")},
        {E + "beq $2,$3,$4", statementError(6, "bad operand", "beq $2,$3,$4")},
        {E + "blt $2,$3,4($sp)", statementError(6, "bad operand", "blt $2,$3,4($sp)")},
        {E + "bgez $2,$3", statementError(6, "bad operand", "bgez $2,$3")},
        {E + "addu $2,$3,4($sp)", statementError(6, "bad operand", "addu $2,$3,4($sp)")},
        {E + "addiu $2,$3,$4", statementError(6, "bad operand", "addiu $2,$3,$4")},
        {E + "lui $2,$4", statementError(6, "bad operand", "lui $2,$4")},
        {E + "jal 4($sp)", statementError(6, "bad operand", "jal 4($sp)")},
        {E + "mfc1 $2,4", statementError(6, "bad operand", "mfc1 $2,4")},
        {E + "cvt.d.w $f0,x", statementError(6, "bad operand", "cvt.d.w $f0,x")},
        {E + "lw $2,8*3($sp)", statementError(6, "bad operand", "lw $2,8*3($sp)")},
        {E + "lw $2,8+($sp)", statementError(6, "bad operand", "lw $2,8+($sp)")},
        {E + "lw $2,x+y($sp)", statementError(6, "bad operand", "lw $2,x+y($sp)")},
        {E + "la $4,x+", statementError(6, "bad operand", "la $4,x+")},
        {E + "la $4,x+y", statementError(6, "bad operand", "la $4,x+y")},
        {E + "subu $2,$3,later\nlater:",
         statementError(6, "subtracted symbol not yet defined", "subu $2,$3,later")},
    });
}

// A size must be a number that is not negative; a symbol is not looked up in its place.
TEST(Errors, BadSizes) {
    checkErrors({
        {E + ".space -4", statementError(6, "bad size", ".space -4")},
        {E + ".space many", statementError(6, "bad size", ".space many")},
        {E + ".comm buf,size", statementError(6, "bad size", ".comm buf,size")},
        {E + ".lcomm buf,-1", statementError(6, "bad size", ".lcomm buf,-1")},
    });
}

TEST(Errors, LineLongerThan255Characters) {
    // Six characters of ".word " and 250 digits make 256, one more than the limit.
    std::string line = ".word " + std::string(250, '1');
    ASSERT_EQ(line.size(), 256u);
    // The message quotes just the first 255 characters, and the valid .byte after the long line
    // does not change the outcome.
    checkErrors({{E + line + "\n.byte 1",
                  statementError(6, "line longer than 255 characters", line.substr(0, 255))}});
}

TEST(Errors, SpaceOverflow) {
    // Overflow messages carry neither a line number nor the statement, unlike those from
    // statementError.
    const std::string codeOverflow = "\n\nMIPS Assembler error: code space overflow!!!\n";
    const std::string dataOverflow = "\n\nMIPS Assembler error: data space overflow!!!\n";
    // szCodeSeg 20 leaves room up to record 16, szDataSeg 64 up to offset 60.
    std::string nineNops, tenNops;
    // The entry points leave the record counter at 7, so nine nops bring it to 16, the last value
    // accepted with 20 records. One more instruction of any kind tips it over.
    for (int i = 0; i < 9; ++i)
        nineNops += "nop\n";
    tenNops = nineNops + "nop\n";
    // Data starts at 4: .space 57 reaches 61, past the limit of 60, and .space 55 with a word
    // reaches 63. The huge sizes test the sum itself: in 32 bits 4 + 4294967295 would come out as
    // 3, and 60 + 4294967295 as 59, both of which would look as if they fit.
    checkErrors(
        {
            {E + tenNops, codeOverflow},
            {E + nineNops + "div $2,$3,$4", codeOverflow},
            {E + nineNops + "bltu $2,$3,main", codeOverflow},
            {E + ".space 57", dataOverflow},
            {E + ".space 56\n.byte 1", dataOverflow},
            {E + ".space 55\n.word 1", dataOverflow},
            {E + ".space 4294967295", dataOverflow}, // no wrap-around to a small offset
            {E + ".space 99999999999", dataOverflow},
            {E + ".comm big,0xFFFFFFFF", dataOverflow},
            {E + ".space 56\n.space 4294967295", dataOverflow},
            // Reading stops at the overflow: later faults are never seen.
            {E + ".space 57\nfrob", dataOverflow},
        },
        64, 20);

    // Exactly at the limits is accepted.
    MipsAssembler assembler(64, 20);
    // 7 + 9 records and 4 + 56 bytes land on both limits at once.
    testing::Assembly run(assembler, E + nineNops + ".space 56");
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_EQ(assembler.nextCode(), 16u);
    EXPECT_EQ(assembler.nextData(), 60u);
}

TEST(Errors, SymbolsLeftUndefined) {
    const std::string undefined = "\n\nMIPS Assembler error: undefined reference";
    const std::string noMain = "\n\nMIPS Assembler error: (main) is undefined!!!\n";
    const std::string noInit =
        "\n\nMIPS Assembler error: possibly 'Corvida.h' is not included!!!\n";
    // One missing symbol is reported, the one referenced first, which is why swapping the two
    // calls changes the name. In .word x+4 and la $4,x-4 the whole text is taken as the name, so
    // defining x does not satisfy it. main is checked before __initialize__: the empty source
    // lacks both and gets the message about main.
    checkErrors({
        {E + "jal f\njal g", undefined + " (f)!!!\n"},
        {E + "jal g\njal f", undefined + " (g)!!!\n"},
        {E + ".data\n.word w", undefined + " (w)!!!\n"},
        {E + ".word x+4\nx:", undefined + " (x+4)!!!\n"},
        {E + "la $4,x-4\nx:", undefined + " (x-4)!!!\n"},
        {".text\nf:\nj $31", noMain},
        {".text\n__initialize__:\nj $31", noMain},
        {".text\nmain:\nj $31", noInit},
        // A missing function is reported before the entry points are looked at.
        {".text\nmain:\njal f", undefined + " (f)!!!\n"},
        {"", noMain},
    });
}

TEST(Errors, FilesThatCannotBeOpened) {
    testing::ScratchFolder dir;
    MipsAssembler assembler(256, 64);
    std::filesystem::path err = dir.path() / "error.txt";
    // The error file can be opened here, so it receives the message about the source.
    EXPECT_FALSE(assembler.assemble(dir.path() / "missing.s", err));
    EXPECT_EQ(testing::readFile(err), "\n\nMIPS Assembler error: cannot open source file (" +
                                          (dir.path() / "missing.s").string() + ")!!!\n");

    std::filesystem::path src = dir.write("ok.s", testing::kEntryPoints);
    // The source is good, yet the call fails because its error file cannot be created in a folder
    // that does not exist.
    EXPECT_FALSE(assembler.assemble(src, dir.path() / "no-such-dir" / "error.txt"));
    // The same assembler is used after two failures, so this also shows that a failed call does
    // not spoil the next one.
    EXPECT_TRUE(assembler.assemble(src, err));
    EXPECT_EQ(testing::readFile(err), ""); // the previous message is gone
}

// The undefined name comes to light only after the whole source has been read, so the byte before
// it is already stored and must appear in the copy as well.
TEST(Errors, FailedImageStillGetsItsPristineCopy) {
    MipsAssembler assembler(256, 64);
    testing::Assembly run(assembler, E + ".byte 7\n.word nowhere");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(assembler.copyOfDataSeg()[4], 7);
    // The byte takes offset 4 and the word 5 to 8: space is reserved for a symbol even if it is
    // never defined.
    EXPECT_EQ(assembler.nextData(), 9u);
}

} // namespace
} // namespace corvida

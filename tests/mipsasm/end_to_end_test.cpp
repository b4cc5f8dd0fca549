// An assembled program run on the simulator: the image the assembler builds is what the platform
// executes, from the start-up stub through main's return to record 0.
#include "source_file.h"

#include "mipsvm/platform.h"

#include <gtest/gtest.h>

namespace corvida {
namespace {

// Collects the characters the program sends out, across runs, since nothing here clears the text.
struct CapturedOutput : OutputSink {
    std::string text;
    void putOutputChar(char c) override { text += c; }
};

// Data starts at offset 4, so msg takes 4 to 6, odd is at 7 and table at 11; both words of the
// table are unaligned too. The program prints by storing bytes at address -1 until it meets the
// zero byte. main saves $31 first because jal overwrites it, and __initialize__ leaves 42 in $20
// for the later division.
const char* const kProgram = ".text\n"
                             "__initialize__:\n"
                             "la $20,42\n"
                             "j $31\n"
                             "main:\n"
                             "addu $sp,$sp,-8\n"
                             "sw $31,4($sp)\n"
                             "move $16,$0\n"
                             "L.print:\n"
                             "lbu $8,msg($16)\n"
                             "beq $8,$0,L.done\n"
                             "la $9,-1\n"
                             "sb $8,0($9)\n"
                             "addu $16,$16,1\n"
                             "b L.print\n"
                             "L.done:\n"
                             "la $10,table+4\n"
                             "lw $11,($10)\n"
                             "jal $11\n"    // g, through the table
                             "lw $12,odd\n" // a word at an odd offset
                             "la $4,0x80000001\n"
                             "la $5,1\n"
                             "move $13,$0\n"
                             "bltu $4,$5,L.wrapped\n" // the sign of the wrapped difference
                             "b L.after\n"
                             "L.wrapped:\n"
                             "la $13,1\n"
                             "L.after:\n"
                             "negu $14,$2\n"
                             "rem $15,$14,$2\n"
                             "div $17,$14,$20\n"
                             "lw $31,4($sp)\n"
                             "addu $sp,$sp,8\n"
                             "j $31\n"
                             "f:\n"
                             "la $2,1\n"
                             "j $31\n"
                             "g:\n"
                             "la $2,-84\n"
                             "j $31\n"
                             ".data\n"
                             "msg:\n"
                             ".byte 104; .byte 105\n"
                             ".byte 0\n"
                             "odd:\n"
                             ".word 0x11223344\n"
                             "table:\n"
                             ".word f\n"
                             ".word g\n";

TEST(EndToEnd, AssembledProgramRunsOnThePlatform) {
    MipsAssembler assembler(1048575, 32767);
    testing::Assembly build(assembler, kProgram);
    // Stops here on failure, because a failed image has no start-up stub to run.
    ASSERT_TRUE(build.ok) << build.error;

    CapturedOutput output;
    Platform platform(assembler.szDataSeg(), assembler.szCodeSeg(), assembler.dataSeg(),
                      assembler.copyOfDataSeg(), assembler.codeSeg(), &output);
    // Size, line size and associativity of the instruction cache, then of the data cache, then
    // width and code for six buses, then the voltage.
    ASSERT_TRUE(platform.configure(16384, 16, 1, 16384, 16, 1, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0,
                                   32, 0, 3.3));
    // Finishing depends on main reloading its own $31 after the call to g.
    ASSERT_EQ(platform.run(), RunOutcome::Finished);

    EXPECT_EQ(output.text, "hi");
    // f would have left 1 here, so -84 shows that table+4 reached the second entry.
    EXPECT_EQ(platform.reg(2), static_cast<uint32_t>(-84));
    EXPECT_EQ(platform.reg(12), 0x11223344u);
    // 0x80000001 - 1 is 0x80000000, whose sign bit is set, so bltu branches and $13 becomes 1.
    EXPECT_EQ(platform.reg(13), 1u);
    EXPECT_EQ(platform.reg(14), 84u);
    // $14 is 84 and $2 is still -84, which divides it exactly.
    EXPECT_EQ(platform.reg(15), 0u);
    EXPECT_EQ(platform.reg(17), 2u); // 84 / 42, set up by __initialize__
    // main takes 8 bytes and gives them back, so this is also the value it was entered with.
    EXPECT_EQ(platform.reg(kStackPointer), 1048575u - 16);

    // A second run starts from the same data.
    ASSERT_TRUE(
        platform.configure(1024, 16, 2, 1024, 16, 2, 16, 1, 16, 2, 8, 0, 16, 1, 8, 2, 16, 0, 2.0));
    ASSERT_EQ(platform.run(), RunOutcome::Finished);
    // The second "hi" is appended to the first.
    EXPECT_EQ(output.text, "hihi");
}

} // namespace
} // namespace corvida

// The small program that exercises labels in both sections, a forward data reference, a forward
// compound branch and the start-up stub, checked step by step.
#include "source_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvida {
namespace {

using testing::ScratchFolder;

// Follows one program through the assembler, first phase by phase and then through assemble(). The
// phased test reads the source, inspects symbols, records and pending patches, resolves them and
// finally checks that finish() drops the bookkeeping. The other tests look at the finished image
// with its start-up stub, at reuse of one assembler for a second source, and at a folder of seed
// sources. Expected records are shared: kProgramRecords holds unpatched values, and the image test
// overwrites the two entries that patches change.
constexpr uint32_t kDataCapacity = 1048575;
constexpr uint32_t kCodeCapacity = 32767;

// The data section comes last, so L.2 is still undefined when la reads it. bge expands to two
// records, which puts move at 11 and L.1 at 12.
const char* const kProgram = ".text\n"
                             "__initialize__:\n"
                             "j $31\n"
                             "main:\n"
                             "addu $sp,$sp,-24\n"
                             "sw $31,16($sp)\n"
                             "la $4,L.2\n"
                             "bge $4,$5,L.1\n"
                             "move $2,$0\n"
                             "L.1:\n"
                             "lw $31,16($sp)\n"
                             "addu $sp,$sp,24\n"
                             "j $31\n"
                             ".rdata\n"
                             "L.2:\n"
                             ".byte 104\n"
                             ".byte 0\n";

struct Expected {
    int32_t type;
    int32_t imm;
    uint8_t r1, r2, r3;
};

// Compares expected.size() records starting at code, which must point at that many. The number in
// a failure message counts from code, so with codeSeg() + 5 "record 3" is record 8.
void expectRecords(const InstructionRecord* code, const std::vector<Expected>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(code[i].type, expected[i].type);
        EXPECT_EQ(code[i].imm, expected[i].imm);
        EXPECT_EQ(code[i].r1, expected[i].r1);
        EXPECT_EQ(code[i].r2, expected[i].r2);
        EXPECT_EQ(code[i].r3, expected[i].r3);
    }
}

// Records 5 to 14 before the patches are applied.
const std::vector<Expected> kProgramRecords = {
    {JR, 0, 31, 0, 0},      {ADDIU, -24, 29, 29, 0}, {SW, 16, 31, 29, 0}, {ADDIU, 0, 4, 0, 0},
    {SUB, 0, 1, 4, 5},      {BGEZ, -11, 1, 0, 0},    {ADDU, 0, 2, 0, 0},  {LW, 16, 31, 29, 0},
    {ADDIU, 24, 29, 29, 0}, {JR, 0, 31, 0, 0},
};

// Calls the phases separately because the patches can only be seen between readSource() and
// finish().
TEST(WorkedExample, ReadingLeavesLabelsRecordsAndPatches) {
    ScratchFolder dir;
    MipsAssembler assembler(kDataCapacity, kCodeCapacity);
    assembler.reset();
    ASSERT_TRUE(assembler.readSource(dir.write("lcc.o", kProgram)));

    // Slots 0 to 4 belong to the stub, so source code starts at 5. The unresolved BGEZ at 10 holds
    // -(10 + 1) = -11.
    expectRecords(assembler.codeSeg() + 5, kProgramRecords);
    EXPECT_EQ(assembler.nextCode(), 15u);
    // Data starts at offset 4 and the program adds two bytes.
    EXPECT_EQ(assembler.nextData(), 6u);
    // .rdata was the last section directive read.
    EXPECT_FALSE(assembler.inText());
    EXPECT_EQ(assembler.dataSeg()[4], 104);
    EXPECT_EQ(assembler.dataSeg()[5], 0);

    // Symbols in order of first mention; L.2 is mentioned by la before it is defined.
    std::vector<std::pair<std::string, int32_t>> symbols;
    for (const Symbol& symbol : assembler.symbols().entries())
        symbols.emplace_back(symbol.name, symbol.address);
    EXPECT_EQ(symbols, (std::vector<std::pair<std::string, int32_t>>{
                           {"__initialize__", 5}, {"main", 6}, {"L.2", 4}, {"L.1", 12}}));

    const std::vector<Patch>& patches = assembler.patches();
    // ASSERT guards the two indexed reads below.
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].symbol->name, "L.2");
    EXPECT_EQ(patches[0].codeIndex, 8);
    EXPECT_EQ(patches[0].addend, 0);
    EXPECT_EQ(patches[0].kind, PatchCode);
    EXPECT_EQ(patches[1].symbol->name, "L.1");
    // The patch belongs to the BGEZ, not to the SUB at 9 that precedes it.
    EXPECT_EQ(patches[1].codeIndex, 10);
    EXPECT_EQ(patches[1].addend, 0);
    EXPECT_EQ(patches[1].kind, PatchCode);

    ASSERT_TRUE(assembler.resolve());
    // The label's value is added to what the record holds: 0 + 4 here, and -11 + 12 = 1 for the
    // branch.
    EXPECT_EQ(assembler.codeSeg()[8].imm, 4);
    EXPECT_EQ(assembler.codeSeg()[10].imm, 1);
    assembler.finish();
    EXPECT_TRUE(assembler.patches().empty());
    EXPECT_EQ(assembler.symbols().size(), 0u);
}

TEST(WorkedExample, AssemblesIntoRunnableImage) {
    ScratchFolder dir;
    MipsAssembler assembler(kDataCapacity, kCodeCapacity);
    std::filesystem::path err = dir.path() / "error.txt";
    ASSERT_TRUE(assembler.assemble(dir.write("lcc.o", kProgram), err));

    // The stub sets $29 to 16 below the data capacity, then puts 3 in $31 before jumping to
    // __initialize__, so its j $31 comes back to record 3. That record sets $31 to 0 before the
    // jump to main.
    std::vector<Expected> image = {
        {ADDIU, int32_t{kDataCapacity - 16}, 29, 0, 0},
        {ADDIU, 3, 31, 0, 0},
        {J, 5, 0, 0, 0},
        {ADDIU, 0, 31, 0, 0},
        {J, 6, 0, 0, 0},
    };
    // Appending after the five stub records makes each position in image equal its record index,
    // which the two assignments below rely on.
    image.insert(image.end(), kProgramRecords.begin(), kProgramRecords.end());
    image[8].imm = 4;  // la $4,L.2
    image[10].imm = 1; // bge to L.1: 10 + 1 + 1 = 12
    expectRecords(assembler.codeSeg(), image);

    // Code size in bytes at four per record: 15 * 4.
    EXPECT_EQ(assembler.nextCode() * 4, 60u);
    EXPECT_EQ(assembler.nextData(), 6u);
    EXPECT_EQ(testing::readFile(err), "");
    // The pristine copy holds the static data, and everything past it is zero.
    EXPECT_EQ(assembler.copyOfDataSeg()[4], 104);
    for (uint32_t i = 0; i < kDataCapacity; ++i) {
        uint8_t expected = i == 4 ? 104 : 0;
        // ASSERT stops at the first wrong byte instead of reporting up to a million of them.
        ASSERT_EQ(assembler.copyOfDataSeg()[i], expected) << i;
    }
}

TEST(WorkedExample, ReassemblingOverwritesThePreviousImageInPlace) {
    ScratchFolder dir;
    MipsAssembler assembler(kDataCapacity, kCodeCapacity);
    // Taken before the first assembly, to show later that the buffers have not moved.
    const InstructionRecord* code = assembler.codeSeg();
    const uint8_t* data = assembler.dataSeg();
    std::filesystem::path err = dir.path() / "error.txt";
    ASSERT_TRUE(assembler.assemble(dir.write("a.s", kProgram), err));
    // The second source is only the two entry functions: its records end at 7 and it adds no data,
    // so nextData() returns to 4.
    ASSERT_TRUE(assembler.assemble(dir.write("b.s", testing::kEntryPoints), err));

    EXPECT_EQ(assembler.codeSeg(), code);
    EXPECT_EQ(assembler.dataSeg(), data);
    EXPECT_EQ(assembler.nextCode(), 7u);
    EXPECT_EQ(assembler.nextData(), 4u);
    EXPECT_EQ(assembler.codeSeg()[7].type, 0); // left over from the first program: cleared
    // The first program left 104 here.
    EXPECT_EQ(assembler.dataSeg()[4], 0);
    // The stub's jump to main, rebuilt for the second source.
    EXPECT_EQ(assembler.codeSeg()[4].imm, 6);
}

TEST(SeedSources, EveryFuzzSeedAssembles) {
    int seeds = 0;
    // The folder comes from a macro set outside this code; directory_iterator throws if it cannot
    // be opened.
    for (const auto& entry : std::filesystem::directory_iterator(CORVIDA_ASM_SEED_DIR)) {
        SCOPED_TRACE(entry.path().string());
        ScratchFolder dir;
        MipsAssembler assembler(4096, 512);
        EXPECT_TRUE(assembler.assemble(entry.path(), dir.path() / "error.txt"))
            << testing::readFile(dir.path() / "error.txt");
        ++seeds;
    }
    // Without this an empty folder would pass with nothing assembled.
    EXPECT_GT(seeds, 0);
}

} // namespace
} // namespace corvida

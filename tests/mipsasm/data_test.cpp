// Static data, labels in both sections and the way lines are split into statements.
#include "source_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace corvida {
namespace {

struct DataCase {
    const char* source;         // assembled after the entry points, from data offset 4
    std::vector<uint8_t> bytes; // expected from offset 4
    uint32_t nextData;
};

void checkData(const std::vector<DataCase>& cases) {
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.source);
        MipsAssembler assembler(8192, 64);
        // No line feed is added: several cases end without one.
        testing::Assembly run(assembler, testing::kEntryPoints + c.source);
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_EQ(assembler.nextData(), c.nextData);
        std::vector<uint8_t> bytes(assembler.dataSeg() + 4,
                                   assembler.dataSeg() + 4 + c.bytes.size());
        EXPECT_EQ(bytes, c.bytes);
        // The pristine copy matches what was laid down.
        EXPECT_EQ(0, std::memcmp(assembler.copyOfDataSeg(), assembler.dataSeg(), 8192));
    }
}

TEST(Data, ValuesAreStoredLittleEndianAndTruncated) {
    checkData({
        {".byte 104", {104}, 5},
        {".byte 0x1ff", {0xff}, 5},
        {".byte 300", {44}, 5},
        {".byte -1", {0xff}, 5},
        {".byte 010", {8}, 5},
        {".half -1", {0xff, 0xff}, 6},
        {".half 0x12345", {0x45, 0x23}, 6},
        {".word 0x11223344", {0x44, 0x33, 0x22, 0x11}, 8},
        {".word 0x80000000", {0, 0, 0, 0x80}, 8},
        {".word 4294967295", {0xff, 0xff, 0xff, 0xff}, 8},
        {".word 4294967297", {1, 0, 0, 0}, 8}, // low 32 bits
        {".word -2", {0xfe, 0xff, 0xff, 0xff}, 8},
        {".word 7 8", {7, 0, 0, 0}, 8}, // one value per directive
        // No alignment: a word after a byte sits at an odd offset.
        {".byte 1\n.word 0x11223344", {1, 0x44, 0x33, 0x22, 0x11}, 9},
        {".byte 1\n.align 2\n.half 0x0302", {1, 2, 3}, 7},
    });
}

TEST(Data, ReservedSpaceAndCommonBlocks) {
    checkData({
        {".space 16\n.byte 9", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 21},
        {".space 0x10\n.byte 9", {9}, 5}, // only leading decimal digits count
        {".space 0\n.byte 9", {9}, 5},
        {".comm buf,4096", {}, 4100},
        {".lcomm buf,0x10", {}, 20},
        {".comm buf,8\n.word buf", {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}, 16},
    });
}

TEST(Data, SymbolsInDataAreAddressesResolvedLate) {
    checkData({
        // A label's address as data; code labels are record indices (main is record 6).
        {".data\nv:\n.word v", {4, 0, 0, 0}, 8},
        {".word main", {6, 0, 0, 0}, 8},
        {".word later\n.data\nlater:\n.byte 5", {8, 0, 0, 0, 5}, 9},
        {".half later\n.byte 0\nlater:", {7, 0, 0}, 7},
        {".byte later\n.data\nlater:", {5}, 5},
        {".byte 1\n.byte later\n.text\nlater:", {1, 7}, 6},
        {".word f\n.text\nf:\nj $31", {7, 0, 0, 0}, 8},
    });
}

TEST(Data, LabelsTakeTheCounterOfTheirSection) {
    MipsAssembler assembler(4096, 64);
    assembler.reset();
    testing::ScratchFolder dir;
    ASSERT_TRUE(assembler.readSource(dir.write("s", "early:\n.byte 1\n.text\nnop\ncode:\n"
                                                    "nop\n.data\ndata:\n.word 0\n.sdata\nsmall:\n"
                                                    "code:\n.text\n.rdata\nro:\n")));
    auto address = [&](const char* name) { return assembler.symbols().find(name)->address; };
    EXPECT_EQ(address("early"), 4);
    EXPECT_EQ(address("code"), 6); // defined twice: the first definition wins
    EXPECT_EQ(address("data"), 5);
    EXPECT_EQ(address("small"), 9);
    EXPECT_EQ(address("ro"), 9);
}

TEST(Data, ReferenceBeforeDefinitionKeepsOneSymbol) {
    MipsAssembler assembler(4096, 64);
    assembler.reset();
    testing::ScratchFolder dir;
    ASSERT_TRUE(assembler.readSource(dir.write("s", ".word v\n.word v\nv:\n.word v\n")));
    ASSERT_EQ(assembler.symbols().size(), 1u);
    EXPECT_EQ(assembler.symbols().entries()[0].address, 12);
    ASSERT_EQ(assembler.patches().size(), 2u);
    EXPECT_EQ(assembler.patches()[0].kind, PatchWord);
    EXPECT_EQ(assembler.patches()[0].dataOffset, 4);
    EXPECT_EQ(assembler.patches()[1].dataOffset, 8);
    EXPECT_EQ(assembler.dataSeg()[12], 12); // known by then: stored at once
}

TEST(Data, ManySymbolsEachResolveToTheirOwnAddress) {
    // Enough names to make the table grow many times while references to entries are held.
    constexpr int kCount = 5000;
    std::string source = testing::kEntryPoints + ".data\n";
    for (int i = 0; i < kCount; ++i)
        source += ".word w" + std::to_string(i) + "\n";
    for (int i = 0; i < kCount; ++i) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely on "w" + std::to_string(i).
        source.append("w").append(std::to_string(i)).append(":\n.byte ");
        source.append(std::to_string(i % 256)).append("\n");
    }
    MipsAssembler assembler(65536, 64);
    testing::Assembly run(assembler, source);
    ASSERT_TRUE(run.ok) << run.error;
    for (int i = 0; i < kCount; ++i) {
        uint32_t word;
        std::memcpy(&word, assembler.dataSeg() + 4 + 4 * i, 4);
        uint32_t address = 4 + 4 * kCount + i;
        ASSERT_EQ(word, address) << i;
        ASSERT_EQ(assembler.dataSeg()[address], i % 256) << i;
    }
}

TEST(Lines, StatementSplittingAndSkippedLines) {
    checkData({
        {".byte 1; .byte 2", {1, 2}, 6},             // also the last line without its line feed
        {".byte 1;x.byte 2", {1, 2}, 6},             // the character after ';' is dropped
        {".byte 1; .byte 2; .byte 3", {1, 2, 3}, 7}, // every semicolon splits again
        {".byte 1;", {1}, 5},
        {".byte 1;  .byte 2", {1}, 5}, // the remainder starts with a space
        {" .byte 1", {}, 4},           // indented lines are ignored
        {" .byte 1; .byte 2", {2}, 5}, // ... but not what follows their semicolon
        {"\n\n.byte 3\n\n", {3}, 5},
        {".byte 1\r\n.byte 2\r\n", {1, 2}, 6},
        {".byte 1\n.byte 2", {1, 2}, 6}, // no line feed at the end
        {".globl main\n.ent main\n.frame $sp,0,$31\n.mask 0,0\n.fmask 0,0\n.set reorder\n"
         ".end main\n.extern x 4\n.byte 5",
         {5},
         5},
    });
}

TEST(Lines, LongestLineIsAccepted) {
    std::string line = "L" + std::string(253, 'x') + ":";
    ASSERT_EQ(line.size(), 255u);
    MipsAssembler assembler(4096, 64);
    testing::Assembly run(assembler, testing::kEntryPoints + line + "\n");
    EXPECT_TRUE(run.ok) << run.error;
}

} // namespace
} // namespace corvida

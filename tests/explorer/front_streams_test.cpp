// The memory bus merged from the cache shapes' recorded misses, against the word-by-word merge
// and against platform runs of every cache pair.

#include "core/loader.h"
#include "explorer/front_counters.h"
#include "explorer/front_streams.h"
#include "mipsvm/hardware_bit_count.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace corvida;

namespace {

// Width is the outer loop, so entry k holds width k / kCodeCount and code k % kCodeCount. The
// merge test's result arrays follow this order.
std::vector<MemCombo> everyCombo() {
    std::vector<MemCombo> combos;
    for (int w = 0; w < kWidthCount; ++w)
        for (int c = 0; c < kCodeCount; ++c)
            combos.push_back({w, c});
    return combos;
}

// Misses at increasing positions; addresses near 0, near the top (they wrap) or anywhere.
ShapeStream randomStream(std::mt19937& random, uint32_t lineWords, size_t events,
                         const std::vector<MemCombo>& combos) {
    ShapeStream s;
    s.lineWords = lineWords;
    uint64_t position = random() % 3;
    for (size_t e = 0; e < events; ++e) {
        uint32_t address = static_cast<uint32_t>(random());
        // Events 1, 6, 11 and so on land in the top 64 bytes, 0xFFFFFFC0 to 0xFFFFFFFF. The
        // address isn't aligned to a word or a line.
        if (e % 5 == 1) address = 0xFFFFFFFFu - static_cast<uint32_t>(random() % 64);
        if (e % 5 == 2) address = static_cast<uint32_t>(random() % 256);
        s.events.push_back({position, address, 1 + static_cast<uint32_t>(random() % 2)});
        // The step is 1 to 4, never 0, so positions within a stream are strictly increasing and no
        // two of its misses tie.
        position += 1 + random() % 4;
    }
    // Needs the complete event list, so it comes after the loop, and takes the same combos that
    // the merge is later given.
    computeRest(s, combos);
    return s;
}

// Every combination alone (the merge keeps a lone one's state apart), a few together (with and
// without the bus-invert code, which the merge of whole runs of one stream cannot take) and all
// twelve, with the bit counts by the processor's instruction and without; the two streams'
// misses finely interleaved, in long runs of either, or at equal positions (the data miss
// goes first, as in the word-by-word merge).
TEST(FrontStreams, MergeEqualsSendingEveryWord) {
    const std::vector<MemCombo> all = everyCombo();
    std::vector<std::vector<MemCombo>> selections;
    for (const MemCombo& c : all)
        selections.push_back({c});
    selections.push_back({all[2], all[7]});
    selections.push_back({all[0], all[5], all[11]});
    selections.push_back({all[0], all[4], all[9], all[10]});
    selections.push_back(all);
    const bool hardware = setHardwareBitCount(true);
    for (const bool instruction : {true, false}) {
        setHardwareBitCount(instruction);
        std::mt19937 random(1216);
        for (const std::vector<MemCombo>& combos : selections) {
            for (int round = 0; round < 12; ++round) {
                SCOPED_TRACE(::testing::Message()
                             << "instruction " << instruction << " combos " << combos.size()
                             << " first width " << (4 << combos[0].width) << " code "
                             << combos[0].code << " round " << round);
                const uint32_t iWords = 1u << (random() % 5), dWords = 1u << (random() % 5);
                ShapeStream is = randomStream(random, iWords, random() % 200, combos);
                ShapeStream ds = randomStream(random, dWords, random() % 200, combos);
                // Even and odd positions, spread apart for long runs, or left as they are.
                const uint64_t iScale[] = {2, 64, 2, 1}, dScale[] = {2, 2, 64, 1};
                const uint64_t dOffset = round % 4 == 3 ? 0 : 1;
                for (MissEvent& e : is.events)
                    e.position *= iScale[round % 4];
                for (MissEvent& e : ds.events)
                    e.position = e.position * dScale[round % 4] + dOffset;
                uint32_t merged[12], wordByWord[12];
                ASSERT_TRUE(mergeMemoryBus(is, ds, combos, merged));
                mergeMemoryBusWordByWord(is, ds, combos, wordByWord);
                for (size_t k = 0; k < combos.size(); ++k)
                    EXPECT_EQ(merged[k], wordByWord[k])
                        << "width " << (4 << combos[k].width) << " code " << combos[k].code;
            }
        }
    }
    setHardwareBitCount(hardware);
}

// Loads, stores and byte stores over two arrays, with a call: instruction and data misses
// interleave.
const char* const kProgram = ".data\n"
                             "a:\n"
                             ".space 600\n"
                             "b:\n"
                             ".space 300\n"
                             ".text\n"
                             "__initialize__:\n"
                             "j $31\n"
                             "main:\n"
                             "move $20,$31\n"
                             "la $8,a\n"
                             "la $11,b\n"
                             "la $9,50\n"
                             "L.1:\n"
                             "lw $10,0($8)\n"
                             "addu $10,$10,$9\n"
                             "sw $10,0($8)\n"
                             "sb $9,7($11)\n"
                             "jal f\n"
                             "addiu $8,$8,12\n"
                             "addiu $11,$11,5\n"
                             "subu $9,$9,1\n"
                             "bne $9,$0,L.1\n"
                             "move $2,$0\n"
                             "move $31,$20\n"
                             "j $31\n"
                             "f:\n"
                             "lw $12,4($8)\n"
                             "xor $12,$12,$9\n"
                             "sw $12,8($8)\n"
                             "j $31\n";

TEST(FrontCounters, PerShapeEqualsPlatformRunsOfEveryPair) {
    const corvida::testing::ScratchFolder dir;
    const std::string source = dir.write("prog.s", kProgram).string();
    Loader loader(dir.path().string());
    std::string message;
    ASSERT_TRUE(loader.loadAssembly(source, message)) << message;
    Platform& platform = loader.platform();

    // Every cache shape up to 1K, lines 4 to 64, 1 to 4 ways (some refused), every memory-bus
    // width and code, two of each processor bus.
    SelectionGrid grid;
    for (int p : {ICacheSize, DCacheSize}) {
        grid.clearRow(p);
        for (int j = 0; j < 4; ++j)
            grid.select(p, j);
    }
    for (int p : {ICacheLine, DCacheLine, MemBusWidth, MemBusCode, MemBusAddrWidth, MemBusAddrCode})
        grid.selectAll(p);
    for (int p : {ICacheAssoc, DCacheAssoc}) {
        grid.clearRow(p);
        grid.select(p, 0);
        grid.select(p, 2);
    }
    grid.select(CpuIBusWidth, 0);
    grid.select(CpuDBusCode, 2);
    grid.select(CpuDBusAddrWidth, 1);
    const SelectedValues s = decodeSelection(grid);

    // The state a run leaves unchanged: that of any finished run of this program.
    ASSERT_TRUE(configurePlatform(platform, defaultConfiguration()));
    ASSERT_EQ(platform.run(), RunOutcome::Finished);
    const CarriedState start = platform.carriedState();

    SpaceCounters byPair, byShape;
    uint64_t pairRuns = 0, shapeRuns = 0;
    CollectOptions options;
    options.byShape = false;
    ASSERT_EQ(collectSpaceCounters(platform, start, s, options, byPair, pairRuns),
              CollectOutcome::Done);
    CollectReport report;
    options.byShape = true;
    options.checkEvery = 1;
    options.jobs = 2;
    options.report = &report;
    ASSERT_EQ(collectSpaceCounters(platform, start, s, options, byShape, shapeRuns),
              CollectOutcome::Done);
    EXPECT_TRUE(report.byShape);
    EXPECT_FALSE(report.mergeDisagreed);
    EXPECT_EQ(report.pairsChecked, byPair.memTables.size());
    EXPECT_GT(byPair.memTables.size(), 100u);

    EXPECT_EQ(byShape.weightedRecords, byPair.weightedRecords);
    EXPECT_TRUE(
        std::equal(byShape.execCount, byShape.execCount + kInstructionTypeCount, byPair.execCount));
    EXPECT_TRUE(byShape.icounts == byPair.icounts);
    EXPECT_TRUE(byShape.dcounts == byPair.dcounts);
    EXPECT_TRUE(byShape.ciTable == byPair.ciTable);
    EXPECT_TRUE(byShape.cdTable == byPair.cdTable);
    ASSERT_EQ(byShape.memTables.size(), byPair.memTables.size());
    for (size_t pair = 0; pair < byPair.memTables.size(); ++pair)
        EXPECT_TRUE(byShape.memTables[pair] == byPair.memTables[pair]) << "pair " << pair;

    // A start state the runs do not leave unchanged is refused, whichever way is used.
    CarriedState drifted = start;
    drifted.regs[20] ^= 1;
    SpaceCounters refused;
    EXPECT_EQ(collectSpaceCounters(platform, drifted, s, options, refused, shapeRuns),
              CollectOutcome::Inconsistent);
}

} // namespace

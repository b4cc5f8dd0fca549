// The power, energy and timing model, from a hand-built image through the statistics a run
// leaves behind.
#include "test_image.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace corvida::test {
namespace {

// A figure as a report would print it with `digits` significant digits.
std::string sig(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// The start-up stub with __initialize__ (record 5) and main (record 6) each one return.
TestImage stubOnly() {
    TestImage image(1048575, 32767);
    image.writeStub(5, 6);
    image.put(5, {rec(JR, kReturnAddress), rec(JR, kReturnAddress)});
    return image;
}

TEST(PowerModel, ClockFollowsTheSupplyVoltage) {
    EXPECT_EQ(sig(speed(3.3), 11), "189393939.39");
    EXPECT_EQ(sig(speed(2.8), 11), "142857142.86");
    EXPECT_DOUBLE_EQ(speed(1.0), 4e6);
    EXPECT_EQ(sig(speed(4.1) / 1e6, 5), "265.61");
}

TEST(PowerModel, WorkedRunOfTheStartUpStub) {
    TestImage image = stubOnly();
    Platform& p = *image.platform;
    image.configureDefault();
    ASSERT_EQ(p.run(), RunOutcome::Finished);

    // Records 0, 1, 2, 5, 3, 4, 6 were executed.
    uint32_t expectedCount[kInstructionTypeCount] = {};
    expectedCount[ADDIU] = 3;
    expectedCount[J] = 2;
    expectedCount[JR] = 2;
    for (int t = 0; t < kInstructionTypeCount; ++t)
        EXPECT_EQ(p.execCount[t], expectedCount[t]);

    EXPECT_EQ(p.icache.reads, 7u);
    EXPECT_EQ(p.icache.readMisses, 2u); // lines 0 and 1
    // ciBus carried 0, 1, 2, 5, 3, 4, 6; memBus 0, 4, 8, 12 and 5, 9, 13, 17.
    EXPECT_EQ(p.ciBus.dataTransitions, 12u);
    EXPECT_EQ(p.ciBus.addrTransitions, 12u);
    EXPECT_EQ(p.memBus.dataTransitions, 12u);
    EXPECT_EQ(p.memBus.addrTransitions, 12u);
    EXPECT_EQ(p.cdBus.dataTransitions + p.cdBus.addrTransitions, 0u);
    EXPECT_EQ(p.memReads(), 8u);
    EXPECT_EQ(p.memWrites(), 0u);

    EXPECT_EQ(p.cycles(), 65u);
    EXPECT_EQ(sig(p.time, 4), "3.432e-07");

    // Energies, then the powers the report shows.
    EXPECT_EQ(sig(p.cpuEnergy(), 6), "8.36352e-09");
    EXPECT_EQ(sig(p.icache.energy(), 7), "3.588505e-09");
    EXPECT_EQ(sig(p.ciBus.energy(), 6), "1.39392e-09");
    EXPECT_EQ(sig(p.memBus.energy(), 6), "1.39392e-09");
    EXPECT_EQ(sig(memEnergy(p.memReads() + p.memWrites(), p.voltage), 7), "4.460544e-09");
    EXPECT_EQ(p.dcache.energy(), 0.0);
    EXPECT_EQ(p.cdBus.energy(), 0.0);

    EXPECT_EQ(sig(p.cpuPower, 6), "0.0243692");
    EXPECT_EQ(sig(p.icachePower, 6), "0.010456");
    EXPECT_EQ(sig(p.ciBusPower, 6), "0.00406154");
    EXPECT_EQ(sig(p.memBusPower, 6), "0.00406154");
    EXPECT_EQ(sig(p.memPower, 6), "0.0129969");
    EXPECT_EQ(p.dcachePower, 0.0);
    EXPECT_EQ(p.cdBusPower, 0.0);
    EXPECT_EQ(sig(p.totalPower, 6), "0.0559452");
    EXPECT_DOUBLE_EQ(p.totalPower * p.time, p.cpuEnergy() + p.icache.energy() + p.ciBus.energy() +
                                                p.memBus.energy() + memEnergy(8, 3.3));
}

TEST(PowerModel, ProcessorEnergyWeighsMemoryTypesAndMisses) {
    TestImage image;
    Platform& p = *image.platform;
    image.configureDefault();
    p.execCount[ADDU] = 1000;
    EXPECT_EQ(sig(p.cpuEnergy(), 7), "1.115136e-06");

    // Loads, stores and lui weigh 3, the rest 2; each miss adds a half.
    p.execCount[ADDU] = 0;
    for (InstructionType heavy : {LB, LBU, LH, LHU, LW, LUI, SB, SH, SW, L_D, L_S, S_D, S_S})
        p.execCount[heavy] = 1;
    p.execCount[MULT] = 1;
    p.execCount[SUB_S] = 1;
    p.icache.readMisses = 1;
    p.dcache.readMisses = 2;
    p.dcache.writeMisses = 1;
    const double unit = 1024 * 1e-13 * 3.3 * 3.3 * 0.5;
    EXPECT_DOUBLE_EQ(p.cpuEnergy(), (13 * 3 + 2 * 2 + 0.5 * 4) * unit);
}

// Loads and stores over an array that exceeds a small data cache, so that reads, writes, both
// kinds of miss and write-backs all occur.
TestImage memoryHeavyProgram() {
    TestImage image(8192, 64);
    image.writeStub(5, 6);
    image.put(5, {rec(JR, kReturnAddress),
                  // main: for (i = 0; i < 2048; i += 4) a[i] = a[i + 1024] + 1
                  imm(ADDIU, 8, 0, 0), imm(ADDIU, 9, 0, 2048), imm(LW, 10, 8, 1024 + 4), // 8
                  imm(ADDIU, 10, 10, 1),                                                 // 9
                  imm(SW, 10, 8, 4),                                                     // 10
                  imm(ADDIU, 8, 8, 4),                                                   // 11
                  imm(BNE, 8, 9, -5), // 12: back to 8
                  rec(JR, kReturnAddress)});
    return image;
}

// The run's counters, worked out: 6 stub records, 2 + 512 x 5 + 1 of main = 2,569 fetches over
// 14 records (4 lines of 16 bytes, 4 misses); 512 loads and 512 stores, of which the 256-byte
// data cache misses 129 and 129 and writes back 121 lines. The cycles are the fetches, 20 per
// miss, and per transfer 32/w beats on each line group: fetches on the processor-instruction-cache
// bus, loads and stores on the processor-data-cache bus, the 4 + 129 + 121 = 254 line transfers
// on the memory bus.
TEST(PowerModel, CyclesChargeEveryTransferAtItsGroupWidth) {
    TestImage image = memoryHeavyProgram();
    Platform& p = *image.platform;
    struct Case {
        int ci, ciA, cd, cdA, m, mA;
        uint64_t cycles;
    };
    const Case cases[] = {
        // 2569 + 20 x 262 + 2 x 2569 + 2 x 1024 + 2 x 254
        {32, 32, 32, 32, 32, 32, 15503},
        // 2569 + 20 x 262 + 3 x 2569 + 12 x 1024 + 10 x 254
        {16, 32, 8, 4, 4, 16, 30344},
        // 2569 + 20 x 262 + 16 x 2569 + 16 x 1024 + 16 x 254
        {4, 4, 4, 4, 4, 4, 69361},
    };
    for (const Case& w : cases) {
        SCOPED_TRACE(testing::Message() << w.ci << "/" << w.cd << "/" << w.m);
        ASSERT_TRUE(p.configure(1024, 16, 2, 256, 16, 2, w.ci, 0, w.ciA, 0, w.cd, 0, w.cdA, 0, w.m,
                                0, w.mA, 0, 2.8));
        ASSERT_EQ(p.run(), RunOutcome::Finished);
        EXPECT_EQ(p.icache.reads, 2569u);
        EXPECT_EQ(p.icache.readMisses, 4u);
        EXPECT_EQ(p.dcache.reads, 512u);
        EXPECT_EQ(p.dcache.writes, 512u);
        EXPECT_EQ(p.dcache.readMisses, 129u);
        EXPECT_EQ(p.dcache.writeMisses, 129u);
        EXPECT_EQ(p.dcache.writeBacks, 121u);
        EXPECT_EQ(p.cycles(), w.cycles);
        EXPECT_DOUBLE_EQ(p.time, double(w.cycles) / speed(2.8));
        EXPECT_EQ(p.memReads(), 4u * (4 + 129));
        EXPECT_EQ(p.memWrites(), 4u * 121);
    }
}

TEST(PowerModel, PowersAreEnergiesOverTimeAndSumToTheTotal) {
    TestImage image = memoryHeavyProgram();
    Platform& p = *image.platform;
    ASSERT_TRUE(p.configure(1024, 16, 2, 256, 16, 2, 8, 2, 16, 1, 8, 2, 16, 1, 8, 2, 16, 1, 1.9));
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    const double energies[] = {p.cpuEnergy(),
                               p.icache.energy(),
                               p.dcache.energy(),
                               p.ciBus.energy(),
                               p.cdBus.energy(),
                               p.memBus.energy(),
                               memEnergy(p.memReads() + p.memWrites(), 1.9)};
    const double powers[] = {p.cpuPower,   p.icachePower, p.dcachePower, p.ciBusPower,
                             p.cdBusPower, p.memBusPower, p.memPower};
    double total = 0;
    for (int k = 0; k < 7; ++k) {
        EXPECT_GT(energies[k], 0.0) << k;
        EXPECT_DOUBLE_EQ(powers[k], energies[k] / p.time) << k;
        total += powers[k];
    }
    EXPECT_EQ(p.totalPower, total);
}

} // namespace
} // namespace corvida::test

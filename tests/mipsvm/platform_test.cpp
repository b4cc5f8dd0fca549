// The platform as its callers use it: the data paths and the output port, what every model sees
// and in which order, how runs end, and what configure resets.
#include "test_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvida::test {
namespace {

// Runs small hand-written programs through a platform and checks what they leave: registers, data,
// port output, cache and bus counters, the run's outcome and its statistics. A test typically
// writes records and data into a TestImage, configures, runs and then reads the platform's public
// state. Configuring between runs clears the counters and restores the data, while the time and
// power of the last finished run stay until another run finishes. Many programs begin with a jump
// from record 0 to record 5, because control coming back to record 0, as kEnd sends it, is what
// ends a run.
const InstructionRecord kEnd = imm(J, 0, 0, 0);

// The closing jump to record 0 is counted too: J, ADDIU and a BEQ taken to record 0 give 3.
uint32_t executed(const Platform& p) {
    uint32_t n = 0;
    for (uint32_t c : p.execCount)
        n += c;
    return n;
}

// R9 holds -1, so the two byte stores reach 0xFFFFFFFF by different sums, R0 - 1 and R9 + 0, and
// each prints an A. The half-word and word stores to the same address print nothing.
TEST(DataPath, OutputPortTakesBytesOnly) {
    TestImage image;
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {imm(ADDIU, 8, 0, 'A'), imm(ADDIU, 9, 0, -1), imm(SB, 8, 0, -1), imm(SH, 8, 9, 0),
                  imm(SW, 8, 9, 0), imm(SB, 8, 9, 0), kEnd});
    image.configureDefault();
    ASSERT_EQ(image.platform->run(), RunOutcome::Finished);
    EXPECT_EQ(image.sink.text, "AA");
    // Every store reached the data cache, the dropped ones included.
    EXPECT_EQ(image.platform->dcache.writes, 4u);
}

// Calls the data path directly, without a run. An access is judged by its first byte alone: 4095
// is inside the 4096-byte segment, so its word may take three bytes past the end, while 4096 is
// outside and reads as 0.
TEST(DataPath, SegmentEndUsesTheSpareBytesAndNothingBeyond) {
    constexpr uint32_t size = 4096;
    TestImage image(size);
    Platform& p = *image.platform;
    image.configureDefault();
    // Five different bytes show which ones a read took and in what order: 0x11 at the lowest
    // address becomes the low byte of 0x44332211.
    image.data[size - 1] = 0x11;
    image.data[size] = 0x22;
    image.data[size + 1] = 0x33;
    image.data[size + 2] = 0x44;
    image.data[size + 3] = 0x55;

    EXPECT_EQ(p.readWord(size - 1), 0x44332211u);
    EXPECT_EQ(p.readHalf(size - 1), 0x2211u);
    EXPECT_EQ(p.readWord(size), 0u);
    EXPECT_EQ(p.readByte(0xFFFFFFFF), 0u);
    // The two reads that started outside and gave 0 are counted as well.
    EXPECT_EQ(p.dcache.reads, 4u);

    p.writeWord(size, 0xAAAAAAAA); // outside: dropped
    p.writeHalf(0xFFFFFFFF, 0xBBBB);
    // Would be 0xAAAAAAAA if the word store at 4096 had gone through.
    EXPECT_EQ(image.dataWord(size), 0x55443322u);
    p.writeWord(size - 2, 0xCCDDEEFF); // starts inside: reaches the spare bytes
    EXPECT_EQ(image.dataWord(size - 2), 0xCCDDEEFFu);
    EXPECT_EQ(p.dcache.writes, 3u);
    EXPECT_TRUE(image.sink.text.empty());
}

// Drives fresh models with the traffic the platform should cause, in the documented order:
// processor bus, cache, then the memory bus for each moved line.
struct ExpectedTraffic {
    // A bus counts changes against the value it carried before and a cache remembers its lines, so
    // the calls below must follow program order exactly.
    Cache icache, dcache;
    Bus ciBus, cdBus, memBus;

    // Each of the n lines is sent as lineSize / 4 words, starting at the address of the access
    // itself and not at the line's start. When a miss also writes back a dirty line, the same
    // addresses go out twice.
    void lines(uint32_t n, uint32_t lineSize, uint32_t address) {
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t j = 0; j < lineSize / 4; ++j)
                memBus.transfer(address + 4 * j);
    }
    // The buses carry the record index, the cache gets the byte address. Record 5 is 5 on ciBus
    // and 20 in the cache, and a miss starts at 5 on memBus.
    void fetch(uint32_t index) {
        ciBus.transfer(index);
        lines(icache.read(index * 4), icache.lineSize, index);
    }
    void read(uint32_t a) {
        cdBus.transfer(a);
        lines(dcache.read(a), dcache.lineSize, a);
    }
    // A store that misses does not load its line, so the cache reports a line here only when a
    // dirty one is pushed out.
    void write(uint32_t a) {
        cdBus.transfer(a);
        lines(dcache.write(a), dcache.lineSize, a);
    }
};

void expectSameCounts(const Cache& actual, const Cache& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.reads, expected.reads);
    EXPECT_EQ(actual.writes, expected.writes);
    EXPECT_EQ(actual.readMisses, expected.readMisses);
    EXPECT_EQ(actual.writeMisses, expected.writeMisses);
    EXPECT_EQ(actual.writeBacks, expected.writeBacks);
}
void expectSameCounts(const Bus& actual, const Bus& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.dataTransitions, expected.dataTransitions);
    EXPECT_EQ(actual.addrTransitions, expected.addrTransitions);
}

TEST(DataPath, ModelsSeeEveryAccessInOrderWithItsOwnAddress) {
    TestImage image(4096, 64);
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {imm(LW, 8, 0, 300),         // 5
                  imm(SW, 8, 0, 300 + 1024),  // 6: same set in a 1 KiB direct-mapped cache
                  imm(LB, 9, 0, 300),         // 7: replaces the dirty line
                  imm(L_D, 2, 0, 2045),       // 8: two reads, 2045 and 2049
                  imm(S_D, 2, 0, 0xFFFFFFFD), // 9: 0xFFFFFFFD and 1 (wraps)
                  imm(ADDIU, 10, 0, 'x'),     // 10
                  imm(SB, 10, 0, -1),         // 11: the output port
                  imm(J, 0, 0, 40),           // 12
                  {}});
    image.put(40, {imm(LHU, 11, 0, 4095), kEnd});
    Platform& p = *image.platform;
    // Codes that make every transition count depend on the exact values and their order.
    ASSERT_TRUE(
        p.configure(256, 16, 2, 1024, 32, 1, 8, Gr, 16, In, 4, In, 8, Gr, 16, Gr, 8, In, 2.5));
    ASSERT_EQ(p.run(), RunOutcome::Finished);

    // These five calls must repeat the configuration given to the platform above, or the counts
    // differ for no real reason. A bus takes width and code for its data lines, then for its
    // address lines.
    ExpectedTraffic t;
    t.icache.configure(256, 16, 2, 2.5);
    t.dcache.configure(1024, 32, 1, 2.5);
    t.ciBus.configure(8, Gr, 16, In, 2.5);
    t.cdBus.configure(4, In, 8, Gr, 2.5);
    t.memBus.configure(16, Gr, 8, In, 2.5);
    t.fetch(0);
    t.fetch(5), t.read(300);
    t.fetch(6), t.write(300 + 1024);
    t.fetch(7), t.read(300);
    // Each half of the double is an access of its own: 2045 falls in set 31 and 2049 in set 0.
    t.fetch(8), t.read(2045), t.read(2049);
    // 0xFFFFFFFD + 4 wraps round to 1. The halves replace the two clean lines just loaded and
    // leave sets 31 and 0 dirty.
    t.fetch(9), t.write(0xFFFFFFFD), t.write(1);
    t.fetch(10);
    // The output port does not bypass the models: the byte passes over the bus and hits the dirty
    // line in set 31.
    t.fetch(11), t.write(0xFFFFFFFF);
    t.fetch(12);
    t.fetch(40), t.read(4095);
    t.fetch(41);

    expectSameCounts(p.icache, t.icache, "icache");
    expectSameCounts(p.dcache, t.dcache, "dcache");
    expectSameCounts(p.ciBus, t.ciBus, "ciBus");
    expectSameCounts(p.cdBus, t.cdBus, "cdBus");
    expectSameCounts(p.memBus, t.memBus, "memBus");
    // The line holding address 1 is dirty too, but nothing replaces it before the run ends, so it
    // adds no write-back.
    EXPECT_EQ(p.dcache.writeBacks, 2u); // by the lb at 300 and the lhu at 4095
    EXPECT_EQ(image.sink.text, "x");
}

TEST(DataPath, FetchOfRecordFivePresentsIndexAndByteAddress) {
    // One fetch of record 5 through a cold cache with 16-byte lines: ciBus carries 5, the cache
    // is read at 20 (line 1), memBus carries 5, 9, 13, 17.
    TestImage image(4096, 64);
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {kEnd});
    Platform& p = *image.platform;
    ASSERT_TRUE(p.configure(16384, 16, 1, 16384, 16, 1, 32, Gr, 32, Bi, 32, Bi, 32, Bi, 32, Gr, 32,
                            Bi, 3.3));
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    EXPECT_EQ(p.icache.readMisses, 2u); // record 0 in line 0, record 5 at byte 20 in line 1
    // Gray counts the distances: 0 -> 5 on ciBus; on memBus 0, 4, 8, 12 then 5, 9, 13, 17.
    EXPECT_EQ(p.ciBus.dataTransitions, 5u);
    // The 7 is the step down from 12 to 5: the distance counts without its sign, and the bus keeps
    // its last value from one line to the next.
    EXPECT_EQ(p.memBus.dataTransitions, 4u + 4u + 4u + 7u + 4u + 4u + 4u);
}

// R0 and F0 start at 5 and 7 but read as 0 in the program, so R9 is 0 + 3 and not 8. R8 and HI are
// set before configuring, so their values show that neither configuring nor running clears them.
TEST(RunControl, RunResetsOnlyR0F0AndPc) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {rec(ADDU, 9, 0, 8), rec(MFC1, 10, 0), rec(MFHI, 11), kEnd});
    p.setReg(0, 5);
    p.setFpr(0, 7);
    p.setReg(8, 3);
    p.setHi(4);
    image.configureDefault();
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    EXPECT_EQ(p.reg(9), 3u);
    EXPECT_EQ(p.reg(10), 0u);
    EXPECT_EQ(p.reg(11), 4u);
    EXPECT_EQ(p.pc(), 0u);
}

TEST(RunControl, JumpToRecordZeroEndsTheRunWithStatistics) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    // The BEQ is record 6 and is always taken: 6 + 1 - 7 = 0. Record 7 is therefore never reached
    // and R9 keeps its 0.
    image.put(5, {imm(ADDIU, 8, 0, 1), imm(BEQ, 0, 0, -7), imm(ADDIU, 9, 0, 1), kEnd});
    image.configureDefault();
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    EXPECT_EQ(executed(p), 3u);
    EXPECT_EQ(p.reg(8), 1u);
    EXPECT_EQ(p.reg(9), 0u);
    EXPECT_GT(p.time, 0.0);
    EXPECT_GT(p.totalPower, 0.0);
}

// A stopped or derailed run leaves the previous run's statistics alone.
struct PreviousStatistics {
    // Copies the figures, so later runs of the same platform cannot alter what is compared. The
    // comparison is exact because the values must be untouched, not merely close.
    explicit PreviousStatistics(const Platform& p)
        : time(p.time), power(p.totalPower), cycles(p.cycles()) {}
    void expectUnchanged(const Platform& p) const {
        EXPECT_EQ(p.time, time);
        EXPECT_EQ(p.totalPower, power);
        EXPECT_EQ(p.cycles(), cycles);
    }
    double time, power;
    uint64_t cycles;
};

// Tries both sides of the limit: with 64 records, index 63 still executes and 64 does not. On
// leaving, pc keeps the index that was out of range.
TEST(RunControl, LeavingTheCodeSegmentEndsTheRunWithoutStatistics) {
    constexpr uint32_t capacity = 64;
    struct Case {
        const char* name;
        uint32_t target;
        RunOutcome outcome;
    };
    for (Case c : {Case{"last record inside", capacity - 1, RunOutcome::Finished},
                   Case{"at the capacity", capacity, RunOutcome::LeftCode},
                   Case{"far beyond", 0xFFFFFFFF, RunOutcome::LeftCode}}) {
        SCOPED_TRACE(c.name);
        TestImage image(4096, capacity);
        Platform& p = *image.platform;
        image.put(0, {imm(J, 0, 0, 5)});
        image.put(5, {kEnd});
        image.configureDefault();
        ASSERT_EQ(p.run(), RunOutcome::Finished);
        // Needs a finished run first, otherwise there would be no figures that a derailed run
        // could damage.
        const PreviousStatistics previous(p);

        image.put(5, {imm(ADDIU, 8, 0, static_cast<int32_t>(c.target)), rec(JR, 8)});
        image.put(capacity - 1, {kEnd});
        // Clears the counters of the first run but leaves its time, power and cycles, which is why
        // they can still be compared below.
        image.configureDefault();
        EXPECT_EQ(p.run(), c.outcome);
        if (c.outcome == RunOutcome::LeftCode) {
            EXPECT_EQ(p.pc(), c.target);
            previous.expectUnchanged(p);
        }
    }
}

TEST(RunControl, FallingOffTheLastRecordLeavesTheCode) {
    // Eight records leave only 5, 6 and 7 after the jump. Index 8 ends the run before anything is
    // counted for it, hence 4 executed.
    TestImage image(4096, 8);
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    image.configureDefault();
    EXPECT_EQ(p.run(), RunOutcome::LeftCode); // records 5, 6 and 7 are zero: add R0, R0, R0
    EXPECT_EQ(executed(p), 4u);
}

TEST(RunControl, StopFromAnotherThreadEndsAnEndlessRun) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {imm(ADDIU, 8, 8, 1), imm(J, 0, 0, 5)});
    image.configureDefault();
    // Replaced after configuring, yet the run ends: records are read from the image as they stand
    // when the run reaches them.
    image.put(5, {kEnd});
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    const PreviousStatistics previous(p);
    image.put(5, {imm(ADDIU, 8, 8, 1), imm(J, 0, 0, 5)});
    image.configureDefault();

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        // The delay lets the loop get going. A flag already up at the start would end the run
        // after the first jump, with R8 still 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.store(true, std::memory_order_relaxed);
    });
    const RunOutcome outcome = p.run(&stop);
    // Must come before stop goes out of scope, as the thread holds a reference to it. A failing
    // ASSERT between the thread's start and this join would destroy a joinable thread and
    // terminate the program.
    stopper.join();
    EXPECT_EQ(outcome, RunOutcome::Stopped);
    EXPECT_GT(p.reg(8), 0u);
    previous.expectUnchanged(p);
}

// The flag is looked at after a record has executed, not before the first one, so the jump still
// takes effect and pc is already 5.
TEST(RunControl, RaisedStopFlagEndsTheRunAfterOneRecord) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {kEnd});
    image.configureDefault();
    const std::atomic<bool> stop{true};
    EXPECT_EQ(p.run(&stop), RunOutcome::Stopped);
    EXPECT_EQ(executed(p), 1u);
    EXPECT_EQ(p.pc(), 5u);
}

// No configure call is made here; the values come from the constructor alone.
TEST(Configure, ConstructionAppliesTheStartingConfiguration) {
    TestImage image;
    const Platform& p = *image.platform;
    for (const Cache* c : {&p.icache, &p.dcache}) {
        EXPECT_EQ(c->size, 16384u);
        EXPECT_EQ(c->lineSize, 16u);
        EXPECT_EQ(c->assoc, 1u);
    }
    for (const Bus* b : {&p.ciBus, &p.cdBus, &p.memBus}) {
        EXPECT_EQ(b->data.width, 32u);
        EXPECT_EQ(b->addr.width, 32u);
        EXPECT_EQ(b->data.code, Bi);
        EXPECT_EQ(b->addr.code, Bi);
    }
    EXPECT_EQ(p.voltage, 3.3);
    EXPECT_EQ(p.reg(31) + p.hi() + p.lo() + p.fpr(1) + p.fpCond(), 0u);
}

// 128 bytes / (64-byte lines x 2 ways) = 1 set, the least that is accepted.
TEST(Configure, OneLinePerWayIsTheSmallestCache) {
    TestImage image;
    Platform& p = *image.platform;
    EXPECT_TRUE(
        p.configure(128, 64, 2, 16384, 16, 1, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 1.0));
    EXPECT_EQ(p.icache.setCount, 1u);
    EXPECT_EQ(p.voltage, 1.0);
    EXPECT_NEAR(speed(3.3) / 1e6, 189.39, 0.005);
}

// Configure has to check every argument before it changes anything. One platform serves all the
// refused cases, so a change left by one would show up in those after it.
TEST(Configure, RefusalChangesNothing) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {imm(ADDIU, 8, 0, 0x77), imm(SW, 8, 0, 100), kEnd});
    ASSERT_TRUE(p.configure(1024, 16, 2, 2048, 32, 4, 8, 1, 16, 2, 32, 0, 4, 1, 16, 2, 8, 0, 2.1));
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    const PreviousStatistics previous(p);
    const uint32_t reads = p.icache.reads;

    struct Refused {
        const char* name;
        int32_t iSize, iLine, iAssoc, dSize, dLine, dAssoc, width;
    };
    // The first two have fewer bytes than line size x ways: 128 against 64 x 4 = 256, and 256
    // against 32 x 16 = 512. The bus width rows have acceptable caches, so dcache.assoc staying 4
    // shows that the caches are not set up before the widths are checked.
    for (Refused r : {
             Refused{"instruction cache below one line per way", 128, 64, 4, 1024, 16, 1, 32},
             Refused{"data cache below one line per way", 1024, 16, 1, 256, 32, 16, 32},
             // Values outside the parameter space that the models cannot represent.
             Refused{"zero line", 1024, 0, 1, 1024, 16, 1, 32},
             Refused{"negative associativity", 1024, 16, -2, 1024, 16, 1, 32},
             Refused{"size not a power of two", 1000, 8, 1, 1024, 16, 1, 32},
             Refused{"zero bus width", 1024, 16, 1, 1024, 16, 1, 0},
             Refused{"bus width beyond a word", 1024, 16, 1, 1024, 16, 1, 64},
             Refused{"bus width not a power of two", 1024, 16, 1, 1024, 16, 1, 12},
         }) {
        SCOPED_TRACE(r.name);
        // r.width goes to the address lines of cdBus, the one width checked below.
        EXPECT_FALSE(p.configure(r.iSize, r.iLine, r.iAssoc, r.dSize, r.dLine, r.dAssoc, 32, 0, 32,
                                 0, 32, 0, r.width, 0, 32, 0, 32, 0, 3.3));
        EXPECT_EQ(p.voltage, 2.1);
        EXPECT_EQ(p.icache.size, 1024u);
        EXPECT_EQ(p.icache.reads, reads);
        EXPECT_EQ(p.dcache.assoc, 4u);
        EXPECT_EQ(p.cdBus.addr.width, 4u);
        EXPECT_EQ(p.execCount[SW], 1u);
        EXPECT_EQ(image.dataWord(100), 0x77u); // not restored
        previous.expectUnchanged(p);
    }
}

// A program whose behaviour depends on its own static data: it counts its runs in a static word
// and loops once more for every earlier run it remembers.
TEST(Configure, EveryRunStartsFromThePristineData) {
    TestImage image;
    Platform& p = *image.platform;
    // The word at 100 starts as 3, so the loop runs three times and the program prints '0' + 4.
    image.putData(100, {3, 0, 0, 0});
    image.put(0, {imm(J, 0, 0, 5)});
    image.put(5, {imm(LW, 8, 0, 100),     // 5
                  imm(ADDIU, 9, 8, 1),    // 6
                  imm(SW, 9, 0, 100),     // 7
                  imm(SB, 9, 0, 200),     // 8
                  imm(ADDIU, 8, 8, -1),   // 9: loop R8 times
                  imm(BGTZ, 8, 0, -2),    // 10
                  imm(ADDIU, 10, 0, '0'), // 11
                  rec(ADDU, 10, 10, 9),   // 12
                  imm(SB, 10, 0, -1),     // 13
                  kEnd});

    struct Snapshot {
        double figures[9];
        uint32_t counts[8];
        uint64_t cycles;
        std::string output;
        // Compares each member exactly, doubles included, since two runs from the same start must
        // agree to the last bit.
        bool operator==(const Snapshot&) const = default;
    };
    auto runOnce = [&] {
        EXPECT_TRUE(p.configure(512, 8, 2, 256, 8, 2, 16, 1, 8, 2, 8, 2, 16, 1, 4, 0, 32, 2, 2.4));
        // Emptied by hand, so that each snapshot holds the output of one run only.
        image.sink.text.clear();
        EXPECT_EQ(p.run(), RunOutcome::Finished);
        return Snapshot{{p.cpuPower, p.icachePower, p.dcachePower, p.ciBusPower, p.cdBusPower,
                         p.memBusPower, p.memPower, p.totalPower, p.time},
                        {p.icache.reads, p.icache.readMisses, p.dcache.reads, p.dcache.writes,
                         p.dcache.writeMisses, p.memBus.dataTransitions, p.memReads(),
                         p.memWrites()},
                        p.cycles(),
                        image.sink.text};
    };
    const Snapshot first = runOnce();
    // If the first run's 4 were still in the static word, this run would loop four times and print
    // 5.
    const Snapshot second = runOnce();
    EXPECT_EQ(first.output, "4");
    EXPECT_TRUE(first == second);
    // The data is restored by the next configure, not at the end of a run, so the program's own
    // store is still visible.
    EXPECT_EQ(image.dataWord(100), 4u);
}

TEST(Configure, ClearsEveryCounter) {
    TestImage image;
    Platform& p = *image.platform;
    image.put(0, {imm(J, 0, 0, 5)});
    // Addresses 8 and 9000 lie in different cache lines, so the store and the load both miss and
    // leave counters to clear.
    image.put(5, {imm(SW, 0, 0, 8), imm(LW, 8, 0, 9000), kEnd});
    image.configureDefault();
    ASSERT_EQ(p.run(), RunOutcome::Finished);
    image.configureDefault();
    EXPECT_EQ(executed(p), 0u);
    EXPECT_EQ(p.icache.reads + p.icache.readMisses + p.dcache.reads + p.dcache.writes +
                  p.dcache.readMisses + p.dcache.writeMisses,
              0u);
    for (const Bus* b : {&p.ciBus, &p.cdBus, &p.memBus})
        EXPECT_EQ(b->dataTransitions + b->addrTransitions, 0u);
}

TEST(PlatformDeathTest, ProgrammingFaultsNameTheirCondition) {
    // Runs each death test in a freshly started process instead of a plain fork, which matters
    // once other tests have started threads.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // 64 bytes of segment plus the 4 spare bytes that an access starting on the last byte may
    // touch.
    std::vector<uint8_t> data(68), copy(68);
    std::vector<InstructionRecord> code(9);
    CapturingSink sink;
    EXPECT_DEATH(Platform(0, 8, data.data(), copy.data(), code.data(), &sink),
                 "szDataSeg && szCodeSeg");
    EXPECT_DEATH(Platform(64, 8, data.data(), nullptr, code.data(), &sink),
                 "dataSeg && codeSeg && copyOfDataSeg");
    EXPECT_DEATH(Platform(64, 8, data.data(), copy.data(), code.data(), nullptr), "loader");

    // The count itself is the first type number past the valid ones.
    code[0] = InstructionRecord{kInstructionTypeCount, 0, 0, 0, 0};
    // Construction accepts the bad record; only executing it is fatal. A constructor that stopped
    // here would take the whole test program down, as it is outside EXPECT_DEATH.
    Platform p(64, 8, data.data(), copy.data(), code.data(), &sink);
    EXPECT_DEATH(p.run(), "current.type");
}

} // namespace
} // namespace corvida::test

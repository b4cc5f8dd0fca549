// What a run reads of the carried state before writing it, against the run loop itself: for
// every record type, two runs from states that differ only where the record is said not to
// read must behave alike, and every location must end equal in both or be left untouched by
// both; a location said to be written must end equal. Then the whole-run analysis on small
// programs.

#include "core/carried_reads.h"
#include "core/loader.h"
#include "tests/mipsvm/test_image.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace corvida {
namespace {

// Every carried location as one list of words: R0..R31, F0..F31, HI, LO, the condition.
constexpr int kLocations = 67;
uint32_t& at(CarriedState& s, int location) {
    if (location < 32) return s.regs[location];
    if (location < 64) return s.fregs[location - 32];
    return location == 64 ? s.hi : s.lo;
}
uint32_t valueAt(const CarriedState& s, int location) {
    if (location == 66) return s.fpCond;
    return at(const_cast<CarriedState&>(s), location);
}
bool inSet(const CarriedSet& set, int location) {
    if (location < 64) return (set.regs >> location & 1) != 0;
    const uint8_t bit = location == 64   ? CarriedSet::kHi
                        : location == 65 ? CarriedSet::kLo
                                         : CarriedSet::kFpCond;
    return (set.other & bit) != 0;
}
void setValue(CarriedState& s, int location, uint32_t value) {
    if (location == 66)
        s.fpCond = value & 1;
    else
        at(s, location) = value;
}

struct Outcome {
    RunOutcome run;
    std::string output;
    std::vector<uint32_t> fetches, addresses, tags;
    CarriedState end;
};

Outcome runFrom(test::TestImage& image, const CarriedState& start) {
    static AccessStream stream;
    Outcome o;
    KeptOutput kept{o.output, 1024, nullptr};
    image.platform->setCarriedState(start);
    o.run = runRecorded(*image.platform, stream, kept, nullptr);
    for (size_t k = 0; k < stream.fetchCount(); ++k)
        o.fetches.push_back(stream.fetchAt(k));
    o.addresses.assign(stream.addresses(), stream.addresses() + stream.dataCount());
    o.tags.assign(stream.tags(), stream.tags() + stream.dataCount());
    o.end = image.platform->carriedState();
    return o;
}

TEST(CarriedReads, EveryRecordTypeReadsAndWritesWhatItIsSaidTo) {
    std::mt19937 rng(515);
    // Registers hold small addresses inside the segment, the output port, or anything.
    auto word = [&rng] {
        switch (rng() % 4) {
        case 0: return static_cast<uint32_t>(rng() % 4096);
        case 1: return 0xFFFFFFFFu;
        case 2: return static_cast<uint32_t>(rng() % 3) - 1u; // -1, 0, 1
        default: return static_cast<uint32_t>(rng());
        }
    };
    for (int type = 0; type < kInstructionTypeCount; ++type) {
        for (int trial = 0; trial < 300; ++trial) {
            test::TestImage image(4096, 64);
            for (InstructionRecord& r : image.code)
                r = test::imm(J, 0, 0, 0); // every other record returns to 0 at once
            const InstructionRecord record{
                type, static_cast<int32_t>(rng() % 40) - 4, static_cast<uint8_t>(rng() % 32),
                static_cast<uint8_t>(rng() % 32), static_cast<uint8_t>(rng() % 32)};
            image.code[0] = record;
            for (size_t b = 0; b < image.pristine.size(); ++b)
                image.pristine[b] = static_cast<uint8_t>(rng());
            CarriedSet reads, writes;
            carriedUseOf(record, reads, writes);
            CarriedState a;
            for (int l = 0; l < kLocations; ++l)
                setValue(a, l, word());
            for (uint8_t& b : a.spare)
                b = static_cast<uint8_t>(rng());
            CarriedState b = a;
            for (int l = 0; l < kLocations; ++l)
                if (!inSet(reads, l) && rng() % 2) setValue(b, l, word());
            SCOPED_TRACE(std::string(kInstructionSet[type].statement) + " type " +
                         std::to_string(type) + " trial " + std::to_string(trial));
            const Outcome x = runFrom(image, a);
            const Outcome y = runFrom(image, b);
            ASSERT_EQ(x.run, y.run);
            ASSERT_EQ(x.output, y.output);
            ASSERT_EQ(x.fetches, y.fetches);
            ASSERT_EQ(x.addresses, y.addresses);
            ASSERT_EQ(x.tags, y.tags);
            EXPECT_TRUE(std::equal(std::begin(x.end.spare), std::end(x.end.spare),
                                   std::begin(y.end.spare)));
            for (int l = 1; l < kLocations; ++l) {
                if (l == 32) continue; // F0, cleared by every run as R0 is
                const uint32_t ex = valueAt(x.end, l), ey = valueAt(y.end, l);
                if (inSet(writes, l)) {
                    EXPECT_EQ(ex, ey) << "written location " << l;
                }
                EXPECT_TRUE(ex == ey || (ex == valueAt(a, l) && ey == valueAt(b, l)))
                    << "location " << l << " depends on something not read";
            }
        }
    }
}

// main: R9 += 1, F4 = F2 + F2 (doubles), and a word from just below the segment's end.
TEST(CarriedReads, AWholeRunsReadsBeforeWrites) {
    test::TestImage image(4096, 64);
    image.writeStub(5, 6);
    image.put(5, {test::imm(JR, kReturnAddress, 0, 0)});
    image.put(6, {test::rec(ADDU, 9, 9, 10), test::rec(ADD_D, 4, 2, 2), test::rec(LUI, 10),
                  test::rec(ADDU, 11, 10, 10), test::imm(LW, 12, 0, 4092),
                  test::imm(JR, kReturnAddress, 0, 0)});
    AccessStream stream;
    std::string output;
    KeptOutput kept{output, 64, nullptr};
    ASSERT_EQ(runRecorded(*image.platform, stream, kept, nullptr), RunOutcome::Finished);
    const CarriedSet set = carriedReads(stream, image.code.data(), 65, 4096);
    // R9 and R10 before their writes, F2 and F3; R29 and R31 are written by the start-up
    // records first; R11 and R12 only written; R0 cleared by the run.
    EXPECT_EQ(set.regs,
              (uint64_t{1} << 9) | (uint64_t{1} << 10) | (uint64_t{1} << 34) | (uint64_t{1} << 35));
    EXPECT_EQ(set.other, CarriedSet::kSpare); // the word at 4092 reaches the spare bytes
    CarriedState s = image.platform->carriedState(), t = s;
    EXPECT_TRUE(agreeOn(s, t, set));
    t.regs[11] ^= 1;
    t.spare[3] ^= 1;
    EXPECT_FALSE(agreeOn(s, t, set));
    t.spare[3] ^= 1;
    EXPECT_TRUE(agreeOn(s, t, set));
    t.fregs[3] ^= 1;
    EXPECT_FALSE(agreeOn(s, t, set));
}

// The walk over the first fetches passes over fetch runs whose records all ran before; on
// runs of every length that overlap what ran before in part, across the words of the walk's
// record set, it must find what a walk fetch by fetch finds.
TEST(CarriedReads, PassingOverRunsSeenBeforeMissesNoRecord) {
    std::mt19937 rng(404);
    constexpr uint32_t kRecords = 300;
    static AccessStream stream;
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<InstructionRecord> code(kRecords);
        for (InstructionRecord& r : code)
            r = {static_cast<int32_t>(rng() % kInstructionTypeCount),
                 static_cast<int32_t>(rng() % 64), static_cast<uint8_t>(rng() % 32),
                 static_cast<uint8_t>(rng() % 32), static_cast<uint8_t>(rng() % 32)};
        stream.clear();
        for (int runs = 1 + static_cast<int>(rng() % 12); runs > 0; --runs) {
            const uint32_t start = rng() % (kRecords - 1);
            const uint32_t length = 1 + rng() % std::min<uint32_t>(kRecords - start - 1, 140);
            for (uint32_t k = 0; k < length; ++k)
                stream.fetch(start + k);
        }
        CarriedSet expected, written;
        written.regs = 1 | (uint64_t{1} << 32); // R0 and F0
        std::vector<bool> seen(kRecords);
        for (size_t k = 0; k < stream.fetchCount(); ++k) {
            const uint32_t index = stream.fetchAt(k);
            if (seen[index]) continue;
            seen[index] = true;
            CarriedSet reads, writes;
            carriedUseOf(code[index], reads, writes);
            expected.regs |= reads.regs & ~written.regs;
            expected.other |= static_cast<uint8_t>(reads.other & ~written.other);
            written.regs |= writes.regs;
            written.other |= writes.other;
        }
        const CarriedSet actual = carriedReads(stream, code.data(), kRecords, 4096);
        ASSERT_EQ(actual.regs, expected.regs) << "trial " << trial;
        ASSERT_EQ(actual.other, expected.other) << "trial " << trial;
    }
}

// The cut-short walk against the whole set, on streams made up over made-up code (records of
// every type, some of no known type, accesses at and past the segment's end) and on states
// that differ from each other at no location, at one, or at a few.
TEST(CarriedReads, AgreeingWhereReadIsAgreeingOnTheWholeSet) {
    std::mt19937 rng(2027);
    constexpr uint32_t kRecords = 48, kData = 256;
    static AccessStream stream;
    int agreed = 0, disagreed = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        std::vector<InstructionRecord> code(kRecords);
        for (InstructionRecord& r : code)
            r = {static_cast<int32_t>(rng() % (kInstructionTypeCount + 2)),
                 static_cast<int32_t>(rng() % 64), static_cast<uint8_t>(rng() % 32),
                 static_cast<uint8_t>(rng() % 32), static_cast<uint8_t>(rng() % 32)};
        stream.clear();
        const uint32_t distinct = 1 + rng() % kRecords; // how much of the code the run reaches
        const int fetches = static_cast<int>(rng() % 400);
        for (int k = 0; k < fetches; ++k) {
            stream.fetch(rng() % distinct);
            if (rng() % 3 == 0) {
                const uint32_t address = rng() % 8 == 0 ? kData - 10 + rng() % 12 : rng() % kData;
                if (rng() % 2)
                    stream.read(address);
                else
                    stream.write(address);
            }
        }
        CarriedState a;
        for (int l = 0; l < kLocations; ++l)
            setValue(a, l, static_cast<uint32_t>(rng()));
        CarriedState b = a;
        for (int changes = static_cast<int>(rng() % 4); changes > 0; --changes) {
            if (rng() % 6 == 0) {
                b.spare[rng() % 4] ^= 1;
            } else {
                const int l = static_cast<int>(rng() % kLocations);
                setValue(b, l, valueAt(b, l) ^ (l == 66 ? 1 : 1u << (rng() % 32)));
            }
        }
        const bool whole = agreeOn(a, b, carriedReads(stream, code.data(), kRecords, kData));
        ASSERT_EQ(agreeWhereRead(a, b, stream, code.data(), kRecords, kData), whole)
            << "trial " << trial;
        ++(whole ? agreed : disagreed);
    }
    EXPECT_GT(agreed, 500);
    EXPECT_GT(disagreed, 500);
}

// The same on the bundled examples' real runs: from the state a run started in against the
// state it ended in, and against that start changed at each location in turn.
TEST(CarriedReads, AgreeingWhereReadOnTheExamplesRuns) {
    testing::ScratchFolder scratch;
    int agreed = 0, disagreed = 0;
    for (const char* name : {"fir.c", "fft.c", "crc32.c", "dijkstra.c", "isort.c", "matmul.c"}) {
        SCOPED_TRACE(name);
        Loader loader(scratch.path().string());
        loader.setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        std::string message;
        ASSERT_TRUE(loader.build(std::string(CORVIDA_EXAMPLES_DIR) + "/" + name, message))
            << message;
        Platform& platform = loader.platform();
        AccessStream stream;
        std::string output;
        KeptOutput kept{output, 1 << 20, nullptr};
        // The second run starts from what the first left, as the engine's runs do.
        ASSERT_EQ(runRecorded(platform, stream, kept, nullptr), RunOutcome::Finished);
        const CarriedState start = platform.carriedState();
        ASSERT_EQ(runRecorded(platform, stream, kept, nullptr), RunOutcome::Finished);
        std::vector<CarriedState> others = {platform.carriedState()};
        for (int l = 0; l < kLocations; ++l) {
            CarriedState s = start;
            setValue(s, l, valueAt(s, l) ^ 1);
            others.push_back(s);
        }
        for (int byte = 0; byte < 4; ++byte) {
            CarriedState s = start;
            s.spare[byte] ^= 0x80;
            others.push_back(s);
        }
        const uint32_t records = platform.szCodeSeg() + 1;
        const CarriedSet set =
            carriedReads(stream, platform.codeSeg(), records, platform.szDataSeg());
        for (const CarriedState& other : others) {
            const bool whole = agreeOn(start, other, set);
            EXPECT_EQ(agreeWhereRead(start, other, stream, platform.codeSeg(), records,
                                     platform.szDataSeg()),
                      whole);
            ++(whole ? agreed : disagreed);
        }
    }
    EXPECT_GT(agreed, 60);
    EXPECT_GT(disagreed, 60);
}

} // namespace
} // namespace corvida

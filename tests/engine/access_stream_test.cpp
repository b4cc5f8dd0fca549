// A run's kept accesses and the check of another run against them, on a program whose runs
// differ by what the run before left in a register.

#include "core/access_stream.h"
#include "core/carried_reads.h"
#include "core/configuration.h"
#include "core/loader.h"
#include "core/stream_counters.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvida {
namespace {

// Every run reads outside the data segment at 0x7FFFFF00; odd-numbered runs (by R9, which it
// counts) also read at 0x7FFFFF04 before returning, even ones return at once.
constexpr const char* kOddRunsReadTwiceOutside = ".text\n"
                                                 "__initialize__:\n"
                                                 "j $31\n"
                                                 "main:\n"
                                                 "la $8,0x7FFFFF00\n"
                                                 "lw $10,0($8)\n"
                                                 "addu $9,$9,1\n"
                                                 "and $11,$9,1\n"
                                                 "beq $11,$0,L.even\n"
                                                 "lw $10,4($8)\n"
                                                 "L.even:\n"
                                                 "j $31\n";

class AccessStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto source = scratch_.path() / "odd.s";
        testing::writeFile(source, kOddRunsReadTwiceOutside);
        loader_ = std::make_unique<Loader>((scratch_.path() / "job").string());
        std::string message;
        ASSERT_TRUE(loader_->loadAssembly(source.string(), message)) << message;
    }
    Platform& platform() { return loader_->platform(); }

    testing::ScratchFolder scratch_;
    std::unique_ptr<Loader> loader_;
    AccessStream stream_;
    std::string output_;
};

TEST_F(AccessStreamTest, KeepsFetchesAndTaggedDataAccesses) {
    KeptOutput kept{output_, 64, nullptr};
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    ASSERT_FALSE(stream_.overflowed());
    ASSERT_EQ(stream_.dataCount(), 2u); // both outside reads of an odd run
    EXPECT_EQ(stream_.addresses()[0], 0x7FFFFF00u);
    EXPECT_EQ(stream_.addresses()[1], 0x7FFFFF04u);
    // Each read belongs to the fetch of its own lw record, and neither is a write.
    for (size_t k = 0; k < 2; ++k) {
        const uint32_t fetch = stream_.tags()[k] >> 1;
        ASSERT_LT(fetch, stream_.fetchCount());
        EXPECT_EQ(stream_.tags()[k] & 1, 0u);
        EXPECT_EQ(loader_->platform().codeSeg()[stream_.fetchAt(fetch)].type, LW);
    }
    EXPECT_EQ(platform().outsideAccesses(), 2u);
}

// A run with the platform's own models that keeps its fetches alone: the fetches a recorded
// run from the same state keeps, no data accesses (unknown, so the spare bytes count as read),
// and the counters of the platform's own run from that state.
TEST_F(AccessStreamTest, OwnModelsRunKeepsTheFetchesAndCountsAsThePlatformsRun) {
    configurePlatform(platform(), defaultConfiguration());
    const CarriedState start = platform().carriedState();
    KeptOutput kept{output_, 64, nullptr};
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    std::vector<FetchRun> recorded(stream_.runs(), stream_.runs() + stream_.runCount());
    const size_t fetches = stream_.fetchCount();
    EXPECT_TRUE(stream_.dataKept());

    platform().setCarriedState(start);
    configurePlatform(platform(), defaultConfiguration());
    ASSERT_EQ(runOwnModelsKeepingFetches(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    EXPECT_FALSE(stream_.dataKept());
    EXPECT_EQ(stream_.dataCount(), 0u);
    ASSERT_EQ(stream_.fetchCount(), fetches);
    ASSERT_EQ(stream_.runCount(), recorded.size());
    for (size_t r = 0; r < recorded.size(); ++r) {
        EXPECT_EQ(stream_.runs()[r].start, recorded[r].start);
        EXPECT_EQ(stream_.runs()[r].first, recorded[r].first);
    }
    const CarriedSet read = carriedReads(stream_, platform().codeSeg(), platform().szCodeSeg() + 1,
                                         platform().szDataSeg());
    EXPECT_TRUE(read.other & CarriedSet::kSpare);
    const RunSummary own = platform().summary();

    platform().setCarriedState(start);
    configurePlatform(platform(), defaultConfiguration());
    ASSERT_EQ(platform().run(), RunOutcome::Finished);
    const RunSummary reference = platform().summary();
    EXPECT_EQ(own.weightedRecords, reference.weightedRecords);
    EXPECT_EQ(own.icache.reads, reference.icache.reads);
    EXPECT_EQ(own.icache.readMisses, reference.icache.readMisses);
    EXPECT_EQ(own.dcache.reads, reference.dcache.reads);
    EXPECT_EQ(own.ciBus.dataTransitions, reference.ciBus.dataTransitions);
    EXPECT_EQ(own.cdBus.addrTransitions, reference.cdBus.addrTransitions);
    EXPECT_EQ(own.memBus.dataTransitions, reference.memBus.dataTransitions);
    EXPECT_GT(own.ciBus.dataTransitions, 0u);
}

TEST_F(AccessStreamTest, DivergedCheckLeavesTheLastRunsOutsideCount) {
    KeptOutput kept{output_, 64, nullptr};
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    size_t printed = 0;
    // The next run is even: it reads outside once and then fetches other records.
    EXPECT_EQ(runChecked(platform(), stream_, output_, nullptr, printed), StreamCheck::Diverged);
    EXPECT_EQ(platform().outsideAccesses(), 2u);
    EXPECT_EQ(platform().firstOutsideAddress(), 0x7FFFFF00u);
}

TEST_F(AccessStreamTest, ChecksAgreeingRunsAndMeetsStreamsTooLongToKeep) {
    KeptOutput kept{output_, 64, nullptr};
    platform().setReg(9, 1); // even runs from here on: every other run agrees with the first
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    size_t printed = 0;
    platform().setReg(9, 1);
    EXPECT_EQ(runChecked(platform(), stream_, output_, nullptr, printed), StreamCheck::Same);
    EXPECT_EQ(platform().outsideAccesses(), 1u);
    stream_.setLimit(3);
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    EXPECT_TRUE(stream_.overflowed());
}

// Fetches are kept as runs of consecutive records: a repeat, a step back or a jump starts a
// new run, the first fetch always does, and the run ends where the next one starts. A stream
// holds up to its limit of fetches and overflows at the next one.
TEST(AccessStreamRuns, KeepFetchesAsRunsUpToTheLimit) {
    struct Case {
        std::vector<uint32_t> fetches;
        std::vector<FetchRun> runs;
    };
    const Case cases[] = {
        {{0}, {{0, 0}}},
        {{0, 1, 2, 3}, {{0, 0}}},
        {{5, 6, 6, 7, 3, 4, 9}, {{5, 0}, {6, 2}, {3, 4}, {9, 6}}},
        {{2, 2, 2}, {{2, 0}, {2, 1}, {2, 2}}},
    };
    static AccessStream stream;
    for (const Case& c : cases) {
        stream.setLimit(AccessStream::kLimit);
        stream.clear();
        for (const uint32_t f : c.fetches)
            stream.fetch(f);
        EXPECT_FALSE(stream.overflowed());
        ASSERT_EQ(stream.fetchCount(), c.fetches.size());
        ASSERT_EQ(stream.runCount(), c.runs.size());
        for (size_t r = 0; r < c.runs.size(); ++r) {
            EXPECT_EQ(stream.runs()[r].start, c.runs[r].start);
            EXPECT_EQ(stream.runs()[r].first, c.runs[r].first);
        }
        for (size_t k = 0; k < c.fetches.size(); ++k)
            EXPECT_EQ(stream.fetchAt(k), c.fetches[k]) << k;
        EXPECT_EQ(stream.runEnd(c.runs.size() - 1), c.fetches.size());
        // The same fetches against a limit of all but one: the last one overflows it, whether
        // it goes on a run or starts one.
        stream.setLimit(c.fetches.size() - 1);
        stream.clear();
        for (const uint32_t f : c.fetches)
            stream.fetch(f);
        EXPECT_TRUE(stream.overflowed());
        stream.setLimit(c.fetches.size());
        stream.clear();
        for (const uint32_t f : c.fetches)
            stream.fetch(f);
        EXPECT_FALSE(stream.overflowed());
    }
}

// Counted from the kept accesses, small caches of several shapes and every memory-bus encoding
// give the counters the platform's own run gives; a raised stop ends the counting.
TEST_F(AccessStreamTest, CountsFromTheStreamAsThePlatformRunsAndStops) {
    std::vector<Configuration> configs;
    for (int32_t line : {4, 8, 32})
        for (int32_t code : {0, 1, 2}) {
            Configuration c = defaultConfiguration();
            c[DCacheSize] = 64;
            c[DCacheLine] = line;
            c[ICacheSize] = 128;
            c[ICacheLine] = 32 / line * 4;
            c[MemBusWidth] = 32 / line * 4;
            c[MemBusCode] = code;
            c[CpuDBusCode] = 2 - code;
            configs.push_back(c);
        }
    platform().setReg(9, 1); // even runs: a fixpoint, as the platform's runs below are
    const CarriedState start = platform().carriedState();
    KeptOutput kept{output_, 64, nullptr};
    ASSERT_EQ(runRecorded(platform(), stream_, kept, nullptr), RunOutcome::Finished);
    const double weighted = weightedRecordCount(platform().execCount);
    StreamCounters counters(configs);
    ASSERT_TRUE(counters.count(stream_, 3, nullptr));
    for (size_t k = 0; k < configs.size(); ++k) {
        SCOPED_TRACE(k);
        platform().setCarriedState(start);
        ASSERT_TRUE(configurePlatform(platform(), configs[k]));
        ASSERT_EQ(platform().run(), RunOutcome::Finished);
        const RunSummary a = counters.summaryOf(k, weighted), b = platform().summary();
        EXPECT_EQ(a.weightedRecords, b.weightedRecords);
        for (auto [x, y] : {std::pair{a.icache, b.icache}, std::pair{a.dcache, b.dcache}}) {
            EXPECT_EQ(x.reads, y.reads);
            EXPECT_EQ(x.writes, y.writes);
            EXPECT_EQ(x.readMisses, y.readMisses);
            EXPECT_EQ(x.writeMisses, y.writeMisses);
            EXPECT_EQ(x.writeBacks, y.writeBacks);
        }
        for (auto [x, y] : {std::pair{a.ciBus, b.ciBus}, std::pair{a.cdBus, b.cdBus},
                            std::pair{a.memBus, b.memBus}}) {
            EXPECT_EQ(x.dataWidth, y.dataWidth);
            EXPECT_EQ(x.addrWidth, y.addrWidth);
            EXPECT_EQ(x.dataTransitions, y.dataTransitions);
            EXPECT_EQ(x.addrTransitions, y.addrTransitions);
        }
    }
    const std::atomic<bool> raised{true};
    StreamCounters stopped(configs);
    EXPECT_FALSE(stopped.count(stream_, 3, &raised));
}

} // namespace
} // namespace corvida

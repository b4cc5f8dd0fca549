// A direct-mapped cache that kept every line tells a larger one of its line size what the same
// accesses do to it: spreading its lines into the larger cache must leave exactly what replaying
// the accesses there leaves (counters, every way's tag, flags and stamp, and the accesses after).
#include "mipsvm/cache.h"
#include "tests/support/cache_difference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using corvida::Cache;

namespace {

struct Access {
    uint32_t address;
    bool isWrite;
};

// Accesses within `span` bytes from `base`, mostly to neighbours, a third of them writes.
std::vector<Access> accessesWithin(uint32_t base, uint32_t span, uint32_t seed, int count) {
    std::vector<Access> out;
    uint32_t rng = seed, offset = 0;
    for (int i = 0; i < count; ++i) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        offset = (rng & 3) == 0 ? (rng >> 8) % span : (offset + 4 * ((rng >> 4) % 3)) % span;
        out.push_back({base + offset, (rng >> 20) % 3 == 0});
    }
    return out;
}

void run(Cache& cache, const std::vector<Access>& accesses) {
    for (const Access& a : accesses)
        a.isWrite ? cache.write(a.address) : cache.read(a.address);
}

Cache makeCache(uint32_t size, uint32_t line, uint32_t assoc) {
    Cache c;
    c.configure(size, line, assoc, 3.3);
    return c;
}

TEST(CacheSpread, LargerCachesOfTheLineSizeAsIfReplayed) {
    // Small size, larger size, line size, and where the accesses lie (within the small size,
    // so that no two of their lines share a set there).
    const uint32_t cases[][4] = {
        {128, 1024, 16, 0},        {64, 64, 4, 4096},       {256, 65536, 32, 0x10000},
        {1024, 2048, 128, 0x7000}, {512, 8192, 8, 0x12340}, {4096, 16384, 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " into " << c[1] << " line " << c[2]);
        const std::vector<Access> accesses = accessesWithin(c[3], c[0], c[0] + c[2], 4000);
        Cache small = makeCache(c[0], c[2], 1);
        run(small, accesses);
        ASSERT_TRUE(small.keptEveryLine());
        Cache spread = makeCache(c[1], c[2], 1), replayed = makeCache(c[1], c[2], 1);
        ASSERT_TRUE(small.spreadInto(spread));
        run(replayed, accesses);
        EXPECT_EQ(corvida::testing::cacheDifference(spread, replayed), "");
        // The accesses after, anywhere (the last line hit again first), agree as well.
        const std::vector<Access> more = accessesWithin(0, 1u << 16, c[1], 2000);
        const Access again{accesses.back().address, false};
        run(spread, {again});
        run(replayed, {again});
        EXPECT_EQ(corvida::testing::cacheDifference(spread, replayed), "");
        run(spread, more);
        run(replayed, more);
        EXPECT_EQ(corvida::testing::cacheDifference(spread, replayed), "");
    }
}

TEST(CacheSpread, RefusesWhatItCannotTell) {
    const std::vector<Access> within = accessesWithin(0, 256, 7, 500);
    Cache kept = makeCache(256, 16, 1);
    run(kept, within);
    ASSERT_TRUE(kept.keptEveryLine());

    Cache replacedALine = makeCache(256, 16, 1);
    run(replacedALine, within);
    run(replacedALine, {{0, false}, {256, false}}); // both in set 0
    EXPECT_FALSE(replacedALine.keptEveryLine());

    Cache stamped = makeCache(256, 16, 1);
    run(stamped, within);
    stamped.setStampForTest(3, 0, 40);
    EXPECT_FALSE(stamped.keptEveryLine());

    Cache twoWay = makeCache(256, 16, 2);
    run(twoWay, within);
    EXPECT_FALSE(twoWay.keptEveryLine()); // only one way per set is told apart

    struct Refusal {
        const char* why;
        const Cache* from;
        Cache into;
    };
    Cache used = makeCache(1024, 16, 1);
    run(used, {{4096, true}});
    Refusal refusals[] = {
        {"a line was replaced", &replacedALine, makeCache(1024, 16, 1)},
        {"stamps set by hand", &stamped, makeCache(1024, 16, 1)},
        {"set-associative source", &twoWay, makeCache(1024, 16, 1)},
        {"set-associative target", &kept, makeCache(1024, 16, 2)},
        {"another line size", &kept, makeCache(1024, 32, 1)},
        {"a smaller target", &kept, makeCache(128, 16, 1)},
        {"a target already used", &kept, used},
    };
    for (Refusal& r : refusals) {
        SCOPED_TRACE(r.why);
        const Cache before = r.into;
        EXPECT_FALSE(r.from->spreadInto(r.into));
        EXPECT_EQ(corvida::testing::cacheDifference(r.into, before), "");
    }
}

} // namespace

/*
 * Checks the cache through small access sequences whose outcome can be worked out by hand. Reads
 * and writes return how many lines moved, and the tests combine that with the counters and with
 * the tag, stamp, valid and dirty state of single ways. Addresses are chosen so that lines collide
 * in one set, which forces replacement after a few accesses. Two tests set stamps directly to
 * reach ties and values near the 32-bit limit.
 */
#include "mipsvm/cache.h"

#include <gtest/gtest.h>

#include <limits>

using corvida::Cache;

namespace {

// The voltage is fixed at 3.3 because the tests using this helper look at behaviour, not at the
// size of the energy.
Cache makeCache(uint32_t size, uint32_t line, uint32_t assoc) {
    Cache c;
    c.configure(size, line, assoc, 3.3);
    return c;
}

} // namespace

TEST(Cache, StartsInThePlatformsDefaultShape) {
    Cache c;
    EXPECT_EQ(c.size, 16384u);
    EXPECT_EQ(c.lineSize, 16u);
    EXPECT_EQ(c.assoc, 1u);
    // 16384 / (16 * 1).
    EXPECT_EQ(c.setCount, 1024u);
    EXPECT_DOUBLE_EQ(c.voltage, 3.3);
}

TEST(Cache, ConflictingCleanLinesMissEveryTimeWithoutWriteBack) {
    Cache c = makeCache(16384, 16, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.read(0), 1u);
        EXPECT_EQ(c.read(16384), 1u);
    }
    EXPECT_EQ(c.reads, 12u);
    EXPECT_EQ(c.readMisses, 12u);
    EXPECT_EQ(c.writeBacks, 0u);
    EXPECT_EQ(c.tagOf(0, 0), 1u);
}

TEST(Cache, ReplacingADirtyLineMovesTwoLines) {
    Cache c = makeCache(16384, 16, 1);
    EXPECT_EQ(c.write(0), 1u); // write miss allocates the line dirty
    EXPECT_TRUE(c.isDirty(0, 0));
    EXPECT_EQ(c.read(16384), 2u); // dirty line written back, new line brought in
    EXPECT_EQ(c.writeBacks, 1u);
    EXPECT_EQ(c.readMisses, 1u);
    EXPECT_EQ(c.writeMisses, 1u);
    // The line was filled by a read, so it must not inherit the dirty mark of the one it replaced.
    EXPECT_FALSE(c.isDirty(0, 0));
}

TEST(Cache, HitsReturnZeroAndWriteHitsMarkDirty) {
    Cache c = makeCache(1024, 16, 2);
    EXPECT_EQ(c.write(100), 1u);
    EXPECT_EQ(c.read(96), 0u); // same 16-byte line
    EXPECT_EQ(c.read(40), 1u);
    EXPECT_EQ(c.write(44), 0u);
    EXPECT_TRUE(c.isDirty(2, 0));
    EXPECT_EQ(c.readMisses, 1u);
    EXPECT_EQ(c.writeMisses, 1u);
    EXPECT_EQ(c.reads, 2u);
    EXPECT_EQ(c.writes, 2u);
}

TEST(Cache, FillsFreeWaysInOrderThenReplacesLeastRecentlyUsed) {
    // 4 ways of 16-byte lines, 4 sets: lines 64 bytes apart share set 0.
    Cache c = makeCache(256, 16, 4);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(c.read(i * 64), 1u);
    for (uint32_t w = 0; w < 4; ++w) {
        EXPECT_EQ(c.tagOf(0, w), w);
        EXPECT_EQ(c.stampOf(0, w), w + 1);
    }
    EXPECT_EQ(c.read(0), 0u);      // way 0 now newest (stamp 5)
    // Before this read the stamps are 5, 2, 3, 4; subtracting 2 leaves 3, 0, 1, 2.
    EXPECT_EQ(c.read(4 * 64), 1u); // evicts way 1 (stamp 2), renormalising by 2
    EXPECT_EQ(c.tagOf(0, 1), 4u);
    EXPECT_EQ(c.stampOf(0, 0), 3u);
    EXPECT_EQ(c.stampOf(0, 1), 4u); // newest after renormalisation + 1
    EXPECT_EQ(c.stampOf(0, 2), 1u);
    EXPECT_EQ(c.stampOf(0, 3), 2u);
}

TEST(Cache, TwoWayReplacesTheLeastRecentlyUsed) {
    Cache c = makeCache(128, 16, 2); // 4 sets; A, B, C all in set 0
    const uint32_t a = 0, b = 64, cAddr = 128;
    c.read(a);
    c.read(b);
    // Makes A newer than B, so the next miss must take B's way although A was loaded first.
    EXPECT_EQ(c.read(a), 0u);
    EXPECT_EQ(c.read(cAddr), 1u); // replaces B
    EXPECT_EQ(c.read(a), 0u);
    // Misses because B was replaced, while A just hit.
    EXPECT_EQ(c.read(b), 1u);
}

TEST(Cache, EqualOldestStampsEvictTheLowestWay) {
    Cache c = makeCache(128, 16, 2);
    c.read(0);
    c.read(64);
    // Ordinary accesses give the touched way a new highest stamp, so a tie has to be set by hand.
    c.setStampForTest(0, 0, 7);
    c.setStampForTest(0, 1, 7);
    c.read(128);
    EXPECT_EQ(c.tagOf(0, 0), 2u);
    EXPECT_EQ(c.tagOf(0, 1), 1u);
}

// With a single set the index is always 0 and the tag is the full line number.
TEST(Cache, OneSetCacheMapsEveryAddressToSetZero) {
    Cache c = makeCache(128, 64, 2);
    EXPECT_EQ(c.setCount, 1u);
    EXPECT_EQ(c.read(0), 1u);
    EXPECT_EQ(c.read(0x12345678), 1u);
    EXPECT_EQ(c.tagOf(0, 0), 0u);
    EXPECT_EQ(c.tagOf(0, 1), 0x12345678u / 64);
    // The start of the 64-byte line that holds 0x12345678. The hit also leaves address 0's line as
    // the oldest.
    EXPECT_EQ(c.read(0x12345640), 0u);
    EXPECT_EQ(c.read(0xFFFFFFC0), 1u); // evicts address 0's line, the oldest
    EXPECT_EQ(c.read(0), 1u);
}

// Recomputes set and tag by plain division and looks for the line just read, over shapes with
// different line sizes, set counts and ways.
TEST(Cache, AddressSplitMatchesTheDivisionDefinition) {
    const uint32_t shapes[][3] = {{128, 4, 1}, {1024, 32, 4}, {65536, 64, 16}, {4096, 8, 2}};
    for (const auto& s : shapes) {
        Cache c = makeCache(s[0], s[1], s[2]);
        uint32_t x = 12345;
        for (int i = 0; i < 200; ++i) {
            x = x * 1103515245u + 12345u;
            c.read(x);
            const uint32_t lineNumber = x / s[1];
            const uint32_t set = lineNumber % c.setCount;
            const uint32_t tag = lineNumber / c.setCount;
            // The way depends on earlier accesses, so the whole set is searched.
            bool found = false;
            for (uint32_t w = 0; w < c.assoc; ++w)
                found |= c.isValid(set, w) && c.tagOf(set, w) == tag;
            EXPECT_TRUE(found) << "address " << x;
        }
    }
}

TEST(Cache, ConfigureEmptiesTheCacheAndClearsCounters) {
    Cache c = makeCache(1024, 16, 1);
    c.write(0);
    // Address 1024 shares set 0 with address 0 and evicts its dirty line, so all five counters are
    // nonzero before configure() runs again.
    c.read(1024);
    c.configure(1024, 16, 1, 2.0);
    EXPECT_EQ(c.reads + c.writes + c.readMisses + c.writeMisses + c.writeBacks, 0u);
    EXPECT_FALSE(c.isValid(0, 0));
    EXPECT_EQ(c.read(0), 1u);
    // NaN compares unequal to itself, so this fails if the energy is not a number.
    EXPECT_EQ(c.energy(), c.energy()); // not NaN
}

TEST(Cache, StampsNearWrapKeepTheirOrder) {
    Cache c = makeCache(128, 16, 2);
    c.read(0);
    c.read(64);
    // Way 0 gets the highest 32-bit value and way 1 the one below, making way 1 the older until
    // the next read touches it.
    c.setStampForTest(0, 0, std::numeric_limits<uint32_t>::max());
    c.setStampForTest(0, 1, std::numeric_limits<uint32_t>::max() - 1);
    EXPECT_EQ(c.read(64), 0u);  // would wrap to 0 without renormalising
    EXPECT_EQ(c.read(128), 1u); // so the victim is still way 0, the older
    EXPECT_EQ(c.tagOf(0, 0), 2u);
    EXPECT_EQ(c.tagOf(0, 1), 1u);
}

TEST(CacheEnergy, DefaultShapeCostsTheDocumentedEnergyPerAccess) {
    Cache c; // 16384 bytes, 16-byte lines, direct-mapped, 3.3 V
    // The first read of an empty cache misses, so the energy covers two events and is halved
    // below.
    c.read(0);
    EXPECT_NEAR(c.energy() / 2, 3.987228e-10, 1e-16); // a read and its miss
    Cache empty;
    // With no accesses counted, the energy must be exactly zero.
    EXPECT_EQ(empty.energy(), 0.0);
}

// The cache against a literal model of its algorithm (search every way, take the newest stamp
// plus one, evict the oldest and renormalise), over access streams that revisit the same line
// often, as instruction fetches and stack accesses do. Results, counters and every stamp must
// agree after every access.
#include "mipsvm/cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ReferenceCache {
    uint32_t lineSize, assoc, sets;
    // Flat arrays: way w of set s is at s * assoc + w. A higher lru stamp means more recently
    // used, and an unfilled way has 0.
    std::vector<uint32_t> lru, tag;
    std::vector<uint8_t> valid, dirty;
    uint32_t readMisses = 0, writeMisses = 0, writeBacks = 0;

    // size must be a multiple of line * ways, or the sets would not cover the arrays.
    ReferenceCache(uint32_t size, uint32_t line, uint32_t ways)
        : lineSize(line), assoc(ways), sets(size / (line * ways)), lru(size / line),
          tag(size / line), valid(size / line), dirty(size / line) {}

    uint32_t newest(uint32_t first) const {
        uint32_t n = 0;
        for (uint32_t w = first; w < first + assoc; ++w)
            n = std::max(n, lru[w]);
        return n;
    }

    uint32_t access(uint32_t address, bool isWrite) {
        const uint32_t line = address / lineSize;
        const uint32_t first = (line % sets) * assoc;
        const uint32_t t = line / sets;
        for (uint32_t w = first; w < first + assoc; ++w) {
            if (tag[w] == t && valid[w]) {
                // A stamp about to wrap: the set's stamps become their ranks first.
                if (newest(first) == UINT32_MAX) {
                    std::vector<uint32_t> ranks(assoc, 0);
                    for (uint32_t a = 0; a < assoc; ++a)
                        for (uint32_t b = 0; b < assoc; ++b)
                            ranks[a] += lru[first + b] < lru[first + a];
                    for (uint32_t a = 0; a < assoc; ++a)
                        lru[first + a] = ranks[a];
                }
                lru[w] = newest(first) + 1;
                dirty[w] = dirty[w] || isWrite;
                return 0;
            }
        }
        ++(isWrite ? writeMisses : readMisses);
        for (uint32_t w = first; w < first + assoc; ++w) {
            if (!valid[w]) {
                lru[w] = newest(first) + 1;
                tag[w] = t;
                valid[w] = 1;
                dirty[w] = isWrite;
                return 1;
            }
        }
        uint32_t victim = first;
        for (uint32_t w = first; w < first + assoc; ++w)
            if (lru[w] < lru[victim]) victim = w;
        const uint32_t smallest = lru[victim];
        for (uint32_t w = first; w < first + assoc; ++w)
            lru[w] -= smallest;
        const uint32_t moved = dirty[victim] ? 2 : 1;
        writeBacks += dirty[victim];
        lru[victim] = newest(first) + 1;
        tag[victim] = t;
        dirty[victim] = isWrite;
        return moved;
    }
};

// Direct-mapped caches (their own search) and set-associative ones, at line sizes 4 .. 128.
// Direct-mapped ones also run from stamps near their largest value in their first sets (free
// ways included), so that hits compress them and free ways take them plus one.
TEST(CacheReference, RepeatedLinesBehaveExactlyAsTheFullSearch) {
    const uint32_t shapes[][4] = {{128, 16, 1, 0},  {256, 16, 2, 0},  {512, 8, 4, 0},
                                  {1024, 4, 16, 0}, {64, 4, 1, 0},    {64, 4, 1, 1},
                                  {4096, 32, 1, 0}, {4096, 32, 1, 1}, {2048, 128, 1, 1},
                                  {1024, 64, 8, 0}, {256, 8, 1, 1},   {512, 32, 2, 0}};
    for (const auto& s : shapes) {
        const bool nearWrap = s[3] != 0;
        SCOPED_TRACE(testing::Message()
                     << s[0] << "/" << s[1] << "/" << s[2] << (nearWrap ? " near wrap" : ""));
        corvida::Cache cache;
        cache.configure(s[0], s[1], s[2], 3.3);
        ReferenceCache reference(s[0], s[1], s[2]);
        if (nearWrap) {
            for (uint32_t set = 0; set < std::min(reference.sets, 4u); ++set)
                for (uint32_t w = 0; w < s[2]; ++w) {
                    const uint32_t stamp = UINT32_MAX - (set + w) % 3;
                    cache.setStampForTest(set, w, stamp);
                    reference.lru[set * s[2] + w] = stamp;
                }
        }
        uint32_t rng = 88172645u, address = 0;
        for (int i = 0; i < 20000; ++i) {
            rng ^= rng << 13;
            rng ^= rng >> 17;
            rng ^= rng << 5;
            // Mostly a neighbour of the previous address, sometimes a jump within 4 KiB.
            address = (rng & 7) < 5 ? address + (rng >> 8) % 3 : (rng >> 12) % 4096;
            const bool isWrite = (rng >> 4) % 4 == 0;
            const uint32_t expected = reference.access(address, isWrite);
            ASSERT_EQ(isWrite ? cache.write(address) : cache.read(address), expected) << i;
            const uint32_t set = address / s[1] % reference.sets;
            for (uint32_t w = 0; w < s[2]; ++w) {
                ASSERT_EQ(cache.stampOf(set, w), reference.lru[set * s[2] + w]) << i;
                ASSERT_EQ(cache.isDirty(set, w), reference.dirty[set * s[2] + w] != 0) << i;
            }
        }
        EXPECT_EQ(cache.readMisses, reference.readMisses);
        EXPECT_EQ(cache.writeMisses, reference.writeMisses);
        EXPECT_EQ(cache.writeBacks, reference.writeBacks);
    }
}

} // namespace

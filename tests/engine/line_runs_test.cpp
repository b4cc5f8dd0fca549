// Replaying a stream's line runs (one Cache::accessLine per run) against replaying its accesses
// one by one: every run's result, every counter, and every way's tag, flags and stamp at the
// end must agree, for line sizes 1 .. 128 and associativities 1 .. 8, fetches and data
// accesses with writes mixed in, streams that go back and forth across line boundaries, runs
// found in pieces, and stamps about to reach their largest value.

#include "core/access_stream.h"
#include "core/line_runs.h"
#include "mipsvm/cache.h"
#include "tests/support/cache_difference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvida {
namespace {

// A fetch or data stream: values (record indices or byte addresses) and, for data, the
// AccessStream tags (bit 0: a write).
struct Stream {
    std::vector<uint32_t> values, tags;
};

uint32_t nextRandom(uint32_t& rng) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

// Mostly small steps forward and back (straight code, loops, a stack), with jumps now and then,
// in a region a little larger than the caches; `stride` is the step between neighbours.
Stream makeStream(uint32_t seed, size_t count, uint32_t stride, bool data) {
    Stream s;
    uint32_t rng = seed, value = 4096;
    for (size_t k = 0; k < count; ++k) {
        const uint32_t r = nextRandom(rng);
        switch (r % 8) {
        case 0: value = (r >> 8) % 8192; break;           // a jump
        case 1: value -= stride * ((r >> 8) % 3); break;  // back a little
        case 2: break;                                    // the same again
        default: value += stride * ((r >> 8) % 2); break; // on, or the same
        }
        value %= 16384;
        s.values.push_back(data ? value & ~3u : value);
        s.tags.push_back(AccessStream::tagOf(k, data && (r >> 20) % 3 == 0));
    }
    return s;
}

uint32_t addressOf(const Stream& s, bool data, size_t k) {
    return data ? s.values[k] : s.values[k] * 4;
}

// One access at a time, as the platform's run does; returns each access's result.
std::vector<uint32_t> oneByOne(Cache& cache, const Stream& s, bool data) {
    std::vector<uint32_t> moved;
    for (size_t k = 0; k < s.values.size(); ++k) {
        const uint32_t a = addressOf(s, data, k);
        moved.push_back(data && (s.tags[k] & 1) ? cache.write(a) : cache.read(a));
    }
    return moved;
}

// The fetches kept as an AccessStream keeps them, replayed a line at a time, `piece` fetch runs
// at a time; returns each fetch's result (0 for every fetch of a line's stretch after its
// first).
std::vector<uint32_t> byFetchLines(Cache& cache, const Stream& s, size_t piece) {
    static AccessStream stream;
    stream.clear();
    for (const uint32_t index : s.values)
        stream.fetch(index);
    const uint32_t shift = static_cast<uint32_t>(std::countr_zero(cache.lineSize));
    std::vector<uint32_t> moved(s.values.size(), 0);
    size_t next = 0; // the fetch the next stretch should start at
    for (size_t begin = 0; begin < stream.runCount(); begin += piece) {
        const size_t end = std::min(stream.runCount(), begin + piece);
        forEachFetchLine(stream, begin, end, shift, [&](uint32_t index, size_t number, uint32_t n) {
            if (number != next || n == 0 || index != s.values[number] ||
                ((index + n - 1) * 4) >> shift != (index * 4) >> shift) {
                ADD_FAILURE() << n << " fetches from fetch " << number << ", record " << index;
                return;
            }
            moved[number] = cache.accessLine(index * 4, n, 0, false);
            next = number + n;
        });
    }
    EXPECT_EQ(next, s.values.size());
    return moved;
}

// The runs, found `piece` accesses at a time, one step each; returns each access's result (0
// for every access of a run after its first).
std::vector<uint32_t> byRuns(Cache& cache, const Stream& s, bool data, size_t piece) {
    if (!data) return byFetchLines(cache, s, piece);
    const uint32_t shift = static_cast<uint32_t>(std::countr_zero(cache.lineSize));
    std::vector<uint32_t> moved(s.values.size(), 0);
    std::vector<LineRun> runs(piece + 1);
    for (size_t begin = 0; begin < s.values.size(); begin += piece) {
        const size_t end = std::min(s.values.size(), begin + piece);
        const size_t n =
            dataLineRuns(s.values.data(), s.tags.data(), begin, end, shift, runs.data());
        if (runs[n].first != end) {
            ADD_FAILURE() << "the last run ends at " << runs[n].first << ", not " << end;
            return moved;
        }
        for (size_t r = 0; r < n; ++r) {
            const uint32_t first = runs[r].first, count = runs[r + 1].first - first;
            if (count == 0 || count > end - first) {
                ADD_FAILURE() << "run " << r << " of " << count << " accesses from " << first;
                return moved;
            }
            moved[first] =
                cache.accessLine(s.values[first], count, runs[r].writes, (s.tags[first] & 1) != 0);
        }
    }
    return moved;
}

TEST(LineRuns, ReplayExactlyAsTheAccessesOneByOne) {
    const uint32_t lines[] = {1, 2, 4, 8, 16, 32, 64, 128};
    const uint32_t assocs[] = {1, 2, 4, 8};
    for (const bool data : {false, true})
        for (const uint32_t line : lines)
            for (const uint32_t assoc : assocs)
                for (const size_t piece : {size_t{7}, size_t{4096}}) {
                    SCOPED_TRACE(::testing::Message()
                                 << (data ? "data" : "fetch") << " line " << line << " assoc "
                                 << assoc << " piece " << piece);
                    // Fetch neighbours are one record apart; data ones a word or a byte.
                    const Stream s = makeStream(line * 31 + assoc, 6000, data ? 4 : 1, data);
                    Cache expected, actual;
                    expected.configure(2048, line, assoc, 3.3);
                    actual.configure(2048, line, assoc, 3.3);
                    EXPECT_EQ(byRuns(actual, s, data, piece), oneByOne(expected, s, data));
                    EXPECT_EQ(testing::cacheDifference(actual, expected), "");
                }
}

// Runs that mix reads and writes in every order, including a run whose first access is a
// write and the rest reads, and one whose only write is its last.
TEST(LineRuns, CountWritesAndKeepTheFirstAccessKind) {
    // Addresses in 16-byte lines: 0..15, 16..31, 0..15 again, 64..79.
    const Stream s{{0, 4, 8, 16, 20, 28, 0, 12, 64, 68, 72},
                   {AccessStream::tagOf(0, 1), AccessStream::tagOf(1, 0), AccessStream::tagOf(2, 0),
                    AccessStream::tagOf(3, 0), AccessStream::tagOf(4, 0), AccessStream::tagOf(5, 1),
                    AccessStream::tagOf(6, 0), AccessStream::tagOf(7, 0), AccessStream::tagOf(8, 1),
                    AccessStream::tagOf(9, 1), AccessStream::tagOf(10, 0)}};
    std::vector<LineRun> runs(s.values.size() + 1);
    ASSERT_EQ(dataLineRuns(s.values.data(), s.tags.data(), 0, s.values.size(), 4, runs.data()), 4u);
    const uint32_t firsts[] = {0, 3, 6, 8, 11}, writes[] = {1, 1, 0, 2, 0};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(runs[r].first, firsts[r]) << r;
        EXPECT_EQ(runs[r].writes, writes[r]) << r;
    }
    Cache expected, actual;
    expected.configure(128, 16, 2, 3.3);
    actual.configure(128, 16, 2, 3.3);
    EXPECT_EQ(byRuns(actual, s, true, 64), oneByOne(expected, s, true));
    EXPECT_EQ(testing::cacheDifference(actual, expected), "");
    EXPECT_TRUE(actual.isDirty(0, 0));
    EXPECT_TRUE(actual.isDirty(1, 0));
}

// A run whose hits would carry a stamp past its largest value takes the full search's way (the
// set's stamps compressed to ranks), as one access at a time does.
TEST(LineRuns, StampsAtTheirLargestValue) {
    for (const uint32_t assoc : {1u, 2u, 4u}) {
        for (const uint32_t start :
             {std::numeric_limits<uint32_t>::max() - 10, std::numeric_limits<uint32_t>::max() - 1,
              std::numeric_limits<uint32_t>::max()}) {
            SCOPED_TRACE(::testing::Message() << "assoc " << assoc << " stamp " << start);
            Cache expected, actual;
            for (Cache* c : {&expected, &actual}) {
                c->configure(256, 16, assoc, 3.3);
                for (uint32_t w = 0; w < assoc; ++w)
                    c->read(w * 256 / assoc); // fill set 0
                c->setStampForTest(0, 0, start);
            }
            for (uint32_t k = 0; k < 20; ++k)
                k % 3 == 1 ? expected.write(0) : expected.read(0);
            // Twenty accesses to way 0's line, seven of them writes, the first a read.
            EXPECT_EQ(actual.accessLine(0, 20, 7, false), 0u);
            EXPECT_EQ(testing::cacheDifference(actual, expected), "");
        }
    }
}

} // namespace
} // namespace corvida

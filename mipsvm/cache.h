#pragma once
// A set-associative cache with least-recently-used replacement, write-back and write-allocate.
// It keeps tags and flags only: the data itself always lives in the data segment.

#include "run_summary.h"

#include <cstdint>
#include <vector>

namespace corvida {

class Cache {
  public:
    Cache() { configure(16384, 16, 1, 3.3); }

    // Empties the cache and clears its counters. The only place that allocates. Sizes are
    // powers of two with size >= lineSize * assoc (the platform refuses anything else).
    void configure(uint32_t size, uint32_t lineSize, uint32_t assoc, double voltage);

    // Each returns how many whole lines move between cache and memory: 0 on a hit, 1 when a
    // line is brought in, 2 when a dirty line is written back first.
    uint32_t read(uint32_t address) {
        ++reads;
        return access(address, false);
    }
    uint32_t write(uint32_t address) {
        ++writes;
        return access(address, true);
    }

    // `count` (at least one) accesses to the line of `address` in a row, `writeCount` of them
    // writes, the first a write when `firstIsWrite`: the first one's result (the others hit),
    // with the counters, flags and stamps the accesses one by one would leave. A replay calls
    // it once per change of line instead of once per access.
    uint32_t accessLine(uint32_t address, uint32_t count, uint32_t writeCount, bool firstIsWrite) {
        reads += count - writeCount;
        writes += writeCount;
        const uint32_t moved = access(address, firstIsWrite);
        const uint32_t more = count - 1;
        const uint32_t moreWrites = writeCount - static_cast<uint32_t>(firstIsWrite);
        // The line is now the newest of its set, so each further hit adds one to its stamp; a
        // stamp that would pass the largest value takes the full search's way instead.
        if (ways_[lastWay_].stamp <= UINT32_MAX - more) {
            ways_[lastWay_].stamp += more;
            ways_[lastWay_].dirty |= static_cast<uint8_t>(moreWrites != 0);
        } else {
            repeatLastLine(address, more, moreWrites);
        }
        return moved;
    }

    // Whether this is a direct-mapped cache that never replaced a line since configure (every
    // miss filled a free way), its stamps set by accesses alone.
    bool keptEveryLine() const;
    // For a cache that kept every line: fills `larger`, a direct-mapped cache of the same line
    // size and at least this size with nothing accessed since configure, with what the same
    // accesses would have left in it. No two lines accessed share a set here, so none share one
    // there: it misses and hits as this one did, each line in its own set with the same stamp
    // and flags. False, `larger` left as it was, for any other pair.
    bool spreadInto(Cache& larger) const;

    // Joules for every access counted since configure.
    double energy() const;
    // Shape and counters.
    CacheSummary summary() const;

    uint32_t reads = 0;
    uint32_t writes = 0;
    uint32_t readMisses = 0;
    uint32_t writeMisses = 0;
    uint32_t writeBacks = 0;
    uint32_t size = 0;
    uint32_t lineSize = 0;
    uint32_t assoc = 0;
    double voltage = 0;
    uint32_t setCount = 0;

    // Introspection of one way, for tests and tools.
    void setStampForTest(uint32_t set, uint32_t way, uint32_t stamp) {
        ways_[set * assoc + way].stamp = stamp;
        lastLinePlusOne_ = 0; // the stamps may no longer make the last line the newest
        stampsSetForTest_ = true;
    }
    bool isValid(uint32_t set, uint32_t way) const { return ways_[set * assoc + way].valid != 0; }
    bool isDirty(uint32_t set, uint32_t way) const { return ways_[set * assoc + way].dirty != 0; }
    uint32_t tagOf(uint32_t set, uint32_t way) const { return ways_[set * assoc + way].tag; }
    uint32_t stampOf(uint32_t set, uint32_t way) const { return ways_[set * assoc + way].stamp; }

  private:
    // Consecutive accesses mostly touch the same line (a fetch walks through its records), so
    // the line accessed last is remembered. It is resident and has the strictly largest stamp
    // of its set, so accessing it again is a hit whose new stamp, newest + 1, is its own + 1:
    // the result, counters and stamps are exactly those of the full search.
    uint32_t access(uint32_t address, bool isWrite) {
        if ((address >> lineShift_) + 1 == lastLinePlusOne_ &&
            ways_[lastWay_].stamp != UINT32_MAX) {
            ++ways_[lastWay_].stamp;
            ways_[lastWay_].dirty |= static_cast<uint8_t>(isWrite);
            return 0;
        }
        return assoc == 1 ? searchDirect(address, isWrite) : search(address, isWrite);
    }
    uint32_t search(uint32_t address, bool isWrite);
    // The same for one way per set, where the set's only stamp is the newest.
    uint32_t searchDirect(uint32_t address, bool isWrite);
    void repeatLastLine(uint32_t address, uint32_t count, uint32_t writeCount);
    uint32_t newestStamp(uint32_t first) const;
    uint32_t compressStamps(uint32_t first);

    // Address split: line = a / lineSize, set = line mod setCount, tag = line / setCount.
    // Every size is a power of two, so the divisions are shifts and the modulo a mask.
    uint32_t lineShift_ = 0;
    uint32_t setShift_ = 0;
    uint32_t setMask_ = 0;

    // The line accessed last, plus one (0: none), and the way that holds it.
    uint32_t lastLinePlusOne_ = 0;
    uint32_t lastWay_ = 0;
    bool stampsSetForTest_ = false; // since configure

    // One way's state, kept together: an access reads all of it.
    struct Way {
        uint32_t stamp = 0; // least recently used: the smallest of its set
        uint32_t tag = 0;
        uint8_t valid = 0;
        uint8_t dirty = 0;
    };
    // The ways of set s are entries s * assoc ... s * assoc + assoc - 1.
    std::vector<Way> ways_;
};

} // namespace corvida

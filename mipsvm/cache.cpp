#include "cache.h"

#include "run_summary.h"

#include <bit>
#include <cmath>
#include <limits>

namespace corvida {

namespace {
uint32_t log2Exact(uint32_t powerOfTwo) {
    return static_cast<uint32_t>(std::countr_zero(powerOfTwo));
}
} // namespace

void Cache::configure(uint32_t size_, uint32_t lineSize_, uint32_t assoc_, double voltage_) {
    size = size_;
    lineSize = lineSize_;
    assoc = assoc_;
    voltage = voltage_;
    reads = writes = readMisses = writeMisses = writeBacks = 0;
    setCount = size / (lineSize * assoc);

    lineShift_ = log2Exact(lineSize);
    setShift_ = log2Exact(setCount);
    setMask_ = setCount - 1;
    lastLinePlusOne_ = 0;
    lastWay_ = 0;
    stampsSetForTest_ = false;

    const size_t ways = size_t{setCount} * assoc;
    ways_.assign(ways, Way{});
}

uint32_t Cache::newestStamp(uint32_t first) const {
    uint32_t newest = 0;
    for (uint32_t w = first; w < first + assoc; ++w)
        if (ways_[w].stamp > newest) newest = ways_[w].stamp;
    return newest;
}

uint32_t Cache::compressStamps(uint32_t first) {
    std::vector<uint32_t> ranks(assoc); // once per 2^32 hits to one set
    for (uint32_t w = first; w < first + assoc; ++w) {
        uint32_t rank = 0;
        for (uint32_t v = first; v < first + assoc; ++v)
            rank += ways_[v].stamp < ways_[w].stamp;
        ranks[w - first] = rank;
    }
    for (uint32_t w = first; w < first + assoc; ++w)
        ways_[w].stamp = ranks[w - first];
    return newestStamp(first);
}

// One pass over the set finds the way holding the line and the newest stamp; a miss then looks
// for the first free way and the oldest way (lowest-numbered among equals).
uint32_t Cache::search(uint32_t address, bool isWrite) {
    const uint32_t line = address >> lineShift_;
    const uint32_t set = line & setMask_;
    const uint32_t tag = line >> setShift_;
    const uint32_t first = set * assoc;
    const uint32_t end = first + assoc;
    lastLinePlusOne_ = line + 1;

    uint32_t newest = 0, hit = end;
    for (uint32_t w = first; w < end; ++w) {
        const uint32_t stamp = ways_[w].stamp;
        newest = stamp > newest ? stamp : newest;
        hit = ways_[w].valid && ways_[w].tag == tag ? w : hit;
    }

    if (hit != end) {
        // A set hit 2^32 times without a replacement would wrap its stamps and lose the
        // order: compress them to ranks first, which keeps the order and every tie.
        if (newest == std::numeric_limits<uint32_t>::max()) newest = compressStamps(first);
        ways_[hit].stamp = newest + 1;
        ways_[hit].dirty |= static_cast<uint8_t>(isWrite);
        lastWay_ = hit;
        return 0;
    }

    if (isWrite)
        ++writeMisses;
    else
        ++readMisses;

    uint32_t free = end, oldest = first;
    for (uint32_t w = first; w < end; ++w) {
        free = free == end && !ways_[w].valid ? w : free;
        oldest = ways_[w].stamp < ways_[oldest].stamp ? w : oldest;
    }
    if (free != end) {
        ways_[free].stamp = newest + 1;
        ways_[free].tag = tag;
        ways_[free].valid = 1;
        ways_[free].dirty = isWrite;
        lastWay_ = free;
        return 1;
    }

    // Every way is valid: the oldest goes, and its stamp is subtracted from every way so that
    // stamps stay small.
    const uint32_t smallest = ways_[oldest].stamp;
    for (uint32_t w = first; w < end; ++w)
        ways_[w].stamp -= smallest;
    uint32_t moved = 1;
    if (ways_[oldest].dirty) {
        ++writeBacks;
        moved = 2;
    }
    ways_[oldest].stamp = newest - smallest + 1;
    ways_[oldest].tag = tag;
    ways_[oldest].dirty = isWrite;
    lastWay_ = oldest;
    return moved;
}

// With one way the search's steps come down to these: a hit adds one to the way's stamp (a stamp
// at its largest value compresses to rank 0 first), a free way takes its stamp plus one, and a
// replaced line's stamp drops to 0 and then takes 0 + 1.
uint32_t Cache::searchDirect(uint32_t address, bool isWrite) {
    const uint32_t line = address >> lineShift_;
    const uint32_t w = line & setMask_;
    const uint32_t tag = line >> setShift_;
    lastLinePlusOne_ = line + 1;
    lastWay_ = w;
    if (ways_[w].valid && ways_[w].tag == tag) {
        ways_[w].stamp =
            ways_[w].stamp == std::numeric_limits<uint32_t>::max() ? 1 : ways_[w].stamp + 1;
        ways_[w].dirty |= static_cast<uint8_t>(isWrite);
        return 0;
    }
    if (isWrite)
        ++writeMisses;
    else
        ++readMisses;
    ways_[w].tag = tag;
    if (!ways_[w].valid) {
        ++ways_[w].stamp;
        ways_[w].valid = 1;
        ways_[w].dirty = isWrite;
        return 1;
    }
    const uint32_t moved = 1 + ways_[w].dirty;
    writeBacks += ways_[w].dirty;
    ways_[w].stamp = 1;
    ways_[w].dirty = isWrite;
    return moved;
}

// Lines are never invalidated, so the valid ways are the misses that did not replace a line.
bool Cache::keptEveryLine() const {
    if (assoc != 1 || stampsSetForTest_) return false;
    uint64_t valid = 0;
    for (const Way& w : ways_)
        valid += w.valid;
    return valid == uint64_t{readMisses} + writeMisses;
}

bool Cache::spreadInto(Cache& larger) const {
    const bool untouched = larger.reads == 0 && larger.writes == 0 && !larger.stampsSetForTest_;
    if (larger.assoc != 1 || larger.lineSize != lineSize || larger.setCount < setCount ||
        !untouched || !keptEveryLine())
        return false;
    for (uint32_t set = 0; set < setCount; ++set) {
        const Way& w = ways_[set];
        if (!w.valid) continue;
        const uint32_t line = (w.tag << setShift_) | set;
        larger.ways_[line & larger.setMask_] = {w.stamp, line >> larger.setShift_, 1, w.dirty};
    }
    larger.reads = reads;
    larger.writes = writes;
    larger.readMisses = readMisses;
    larger.writeMisses = writeMisses;
    larger.writeBacks = writeBacks;
    larger.lastLinePlusOne_ = lastLinePlusOne_;
    larger.lastWay_ = lastLinePlusOne_ ? (lastLinePlusOne_ - 1) & larger.setMask_ : 0;
    return true;
}

// The hits of accessLine one at a time (the order of reads and writes among them changes
// nothing: each hit makes the line the newest and only ever sets its dirty flag).
void Cache::repeatLastLine(uint32_t address, uint32_t count, uint32_t writeCount) {
    for (uint32_t k = 0; k < count; ++k)
        access(address, k < writeCount);
}

CacheSummary Cache::summary() const {
    return {size, lineSize, assoc, reads, writes, readMisses, writeMisses, writeBacks};
}

double Cache::energy() const {
    return cacheEnergy(summary(), voltage);
}

} // namespace corvida

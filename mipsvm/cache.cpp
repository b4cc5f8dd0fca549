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

    const size_t ways = size_t{setCount} * assoc;
    lru_.assign(ways, 0);
    tag_.assign(ways, 0);
    valid_.assign(ways, 0);
    dirty_.assign(ways, 0);
}

uint32_t Cache::newestStamp(uint32_t first) const {
    uint32_t newest = 0;
    for (uint32_t w = first; w < first + assoc; ++w)
        if (lru_[w] > newest) newest = lru_[w];
    return newest;
}

uint32_t Cache::compressStamps(uint32_t first) {
    std::vector<uint32_t> ranks(assoc); // once per 2^32 hits to one set
    for (uint32_t w = first; w < first + assoc; ++w) {
        uint32_t rank = 0;
        for (uint32_t v = first; v < first + assoc; ++v)
            rank += lru_[v] < lru_[w];
        ranks[w - first] = rank;
    }
    for (uint32_t w = first; w < first + assoc; ++w)
        lru_[w] = ranks[w - first];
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
        const uint32_t stamp = lru_[w];
        newest = stamp > newest ? stamp : newest;
        hit = valid_[w] && tag_[w] == tag ? w : hit;
    }

    if (hit != end) {
        // A set hit 2^32 times without a replacement would wrap its stamps and lose the
        // order: compress them to ranks first, which keeps the order and every tie.
        if (newest == std::numeric_limits<uint32_t>::max()) newest = compressStamps(first);
        lru_[hit] = newest + 1;
        dirty_[hit] |= static_cast<uint8_t>(isWrite);
        lastWay_ = hit;
        return 0;
    }

    if (isWrite)
        ++writeMisses;
    else
        ++readMisses;

    uint32_t free = end, oldest = first;
    for (uint32_t w = first; w < end; ++w) {
        free = free == end && !valid_[w] ? w : free;
        oldest = lru_[w] < lru_[oldest] ? w : oldest;
    }
    if (free != end) {
        lru_[free] = newest + 1;
        tag_[free] = tag;
        valid_[free] = 1;
        dirty_[free] = isWrite;
        lastWay_ = free;
        return 1;
    }

    // Every way is valid: the oldest goes, and its stamp is subtracted from every way so that
    // stamps stay small.
    const uint32_t smallest = lru_[oldest];
    for (uint32_t w = first; w < end; ++w)
        lru_[w] -= smallest;
    uint32_t moved = 1;
    if (dirty_[oldest]) {
        ++writeBacks;
        moved = 2;
    }
    lru_[oldest] = newest - smallest + 1;
    tag_[oldest] = tag;
    dirty_[oldest] = isWrite;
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
    if (valid_[w] && tag_[w] == tag) {
        lru_[w] = lru_[w] == std::numeric_limits<uint32_t>::max() ? 1 : lru_[w] + 1;
        dirty_[w] |= static_cast<uint8_t>(isWrite);
        return 0;
    }
    if (isWrite)
        ++writeMisses;
    else
        ++readMisses;
    tag_[w] = tag;
    if (!valid_[w]) {
        ++lru_[w];
        valid_[w] = 1;
        dirty_[w] = isWrite;
        return 1;
    }
    const uint32_t moved = 1 + dirty_[w];
    writeBacks += dirty_[w];
    lru_[w] = 1;
    dirty_[w] = isWrite;
    return moved;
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

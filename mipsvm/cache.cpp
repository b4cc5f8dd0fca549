/*
 * Models which lines a set-associative cache holds and counts misses and write-backs. The header's
 * shortcut answers repeated accesses to one line, and search handles the rest: it looks for a hit,
 * then a free way, then evicts. Recency is a stamp per way, compared only within its set.
 */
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
    // Forgets the remembered line, which would otherwise count as a hit in the emptied cache.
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

// The least recently used way (lowest-numbered among equals); its stamp is then subtracted from
// every way so that stamps stay small.
uint32_t Cache::victim(uint32_t first) {
    uint32_t oldest = first;
    for (uint32_t w = first + 1; w < first + assoc; ++w)
        if (lru_[w] < lru_[oldest]) oldest = w;
    const uint32_t smallest = lru_[oldest];
    for (uint32_t w = first; w < first + assoc; ++w)
        lru_[w] -= smallest;
    return oldest;
}

uint32_t Cache::compressStamps(uint32_t first) {
    // Ranks are gathered apart from the stamps, because overwriting a stamp early would upset
    // later comparisons. Stamps 7, 3, 7, 9 become 1, 0, 1, 3.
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

uint32_t Cache::search(uint32_t address, bool isWrite) {
    const uint32_t line = address >> lineShift_;
    const uint32_t set = line & setMask_;
    const uint32_t tag = line >> setShift_;
    const uint32_t first = set * assoc;
    const uint32_t end = first + assoc;
    // Safe to set before the outcome is known, as each path below also sets lastWay_ to the way
    // that ends up holding this line.
    lastLinePlusOne_ = line + 1;

    for (uint32_t w = first; w < end; ++w) {
        if (valid_[w] && tag_[w] == tag) {
            uint32_t newest = newestStamp(first);
            // A set hit 2^32 times without a replacement would wrap its stamps and lose the
            // order: compress them to ranks first, which keeps the order and every tie.
            if (newest == std::numeric_limits<uint32_t>::max()) newest = compressStamps(first);
            // One above the newest makes this way strictly the newest of its set, which the
            // shortcut in access relies on.
            lru_[w] = newest + 1;
            // A read must not clear the mark of an earlier write, hence the OR; the miss paths
            // assign instead, since a new line inherits nothing.
            dirty_[w] |= static_cast<uint8_t>(isWrite);
            lastWay_ = w;
            return 0;
        }
    }

    if (isWrite)
        ++writeMisses;
    else
        ++readMisses;

    for (uint32_t w = first; w < end; ++w) {
        if (!valid_[w]) {
            lru_[w] = newestStamp(first) + 1;
            tag_[w] = tag;
            valid_[w] = 1;
            dirty_[w] = isWrite;
            lastWay_ = w;
            return 1;
        }
    }

    // Stamps 5, 3, 9, 4 become 2, 0, 6, 1 here; the second way is replaced and then stamped 7.
    const uint32_t w = victim(first);
    uint32_t moved = 1;
    if (dirty_[w]) {
        ++writeBacks;
        moved = 2;
    }
    lru_[w] = newestStamp(first) + 1;
    tag_[w] = tag;
    dirty_[w] = isWrite;
    lastWay_ = w;
    return moved;
}

CacheSummary Cache::summary() const {
    return {size, lineSize, assoc, reads, writes, readMisses, writeMisses, writeBacks};
}

double Cache::energy() const {
    return cacheEnergy(summary(), voltage);
}

} // namespace corvida

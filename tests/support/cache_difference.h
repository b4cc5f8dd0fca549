#pragma once
// Two caches compared as far as their accesses leave anything to see: the counters, and every
// way's valid and dirty flags, tag and stamp.

#include "mipsvm/cache.h"

#include <array>
#include <cstdint>
#include <string>

namespace corvida::testing {

// The first difference, described; empty when there is none.
inline std::string cacheDifference(const Cache& a, const Cache& b) {
    auto counters = [](const Cache& c) {
        return std::array<uint32_t, 5>{c.reads, c.writes, c.readMisses, c.writeMisses,
                                       c.writeBacks};
    };
    if (counters(a) != counters(b)) return "reads, writes, read or write misses, write-backs";
    if (a.setCount != b.setCount || a.assoc != b.assoc) return "shape";
    auto way = [](const Cache& c, uint32_t set, uint32_t w) {
        return std::array<uint32_t, 4>{c.isValid(set, w), c.isDirty(set, w), c.tagOf(set, w),
                                       c.stampOf(set, w)};
    };
    for (uint32_t set = 0; set < a.setCount; ++set)
        for (uint32_t w = 0; w < a.assoc; ++w)
            if (way(a, set, w) != way(b, set, w))
                return "set " + std::to_string(set) + " way " + std::to_string(w) +
                       " (valid, dirty, tag or stamp)";
    return "";
}

} // namespace corvida::testing

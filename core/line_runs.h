#pragma once
// Runs of consecutive accesses that stay in one cache line. Every access of a run after its
// first hits the line the first left resident and changes nothing but counters, the dirty flag
// and the line's stamp, so a cache replays a run in one step (Cache::accessLine). The runs
// depend on the line size alone: caches of one line size share them.

#include "access_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvida {

// Fetches come as runs of consecutive records (AccessStream), each record 4 bytes at byte
// address index * 4 as the instruction cache sees it, so their line runs are worked out per
// line rather than per fetch: calls visit(index, number, count) for each stretch of the fetch
// runs begin .. end - 1 that stays in one line of 2^lineShift bytes, `count` fetches from record
// `index` on, the first of them fetch number `number`.
template <class Visit>
void forEachFetchLine(const AccessStream& stream, size_t begin, size_t end, uint32_t lineShift,
                      Visit&& visit) {
    const uint32_t perLine = lineShift > 2 ? uint32_t{1} << (lineShift - 2) : 1;
    for (size_t r = begin; r < end; ++r) {
        uint32_t index = stream.runs()[r].start;
        size_t number = stream.runs()[r].first;
        const size_t last = stream.runEnd(r);
        while (number < last) {
            const uint32_t room = perLine - (index & (perLine - 1));
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(last - number, room));
            visit(index, number, count);
            index += count;
            number += count;
        }
    }
}

// A run starts at access `first`; it ends where the next run starts. `writes` of its accesses
// are writes.
struct LineRun {
    uint32_t first = 0;
    uint32_t writes = 0;
};

// Writes the runs of data accesses begin .. end - 1 (begin < end) in lines of 2^lineShift bytes
// to `runs`, then a run starting at `end` (marking the last one's end), and returns the number
// of runs before that one. `runs` has room for end - begin + 1. Tags say which accesses are
// writes (AccessStream::tags).
size_t dataLineRuns(const uint32_t* addresses, const uint32_t* tags, size_t begin, size_t end,
                    uint32_t lineShift, LineRun* runs);

} // namespace corvida

#pragma once
// Runs of consecutive accesses that stay in one cache line. Every access of a run after its
// first hits the line the first left resident and changes nothing but counters, the dirty flag
// and the line's stamp, so a cache replays a run in one step (Cache::accessLine). The runs
// depend on the line size alone: caches of one line size share them.

#include <cstddef>
#include <cstdint>

namespace corvida {

// A run starts at access `first`; it ends where the next run starts. `writes` of its accesses
// are writes.
struct LineRun {
    uint32_t first = 0;
    uint32_t writes = 0;
};

// Writes the runs of accesses begin .. end - 1 (begin < end) in lines of 2^lineShift bytes
// to `runs`, then a run starting at `end` (marking the last one's end), and returns the number
// of runs before that one. `runs` has room for end - begin + 1. Fetches are record indices,
// each at byte address index * 4 as the instruction cache sees it; tags say which data
// accesses are writes (AccessStream::tags).
size_t fetchLineRuns(const uint32_t* fetches, size_t begin, size_t end, uint32_t lineShift,
                     LineRun* runs);
size_t dataLineRuns(const uint32_t* addresses, const uint32_t* tags, size_t begin, size_t end,
                    uint32_t lineShift, LineRun* runs);

} // namespace corvida

#pragma once
// The memory bus's words, recorded per cache shape instead of per cache pair. From a state the
// run leaves unchanged the executed stream is the same under every configuration, so each
// cache's misses depend on its own shape alone; the memory bus carries, in program order, the
// lines both caches move. So one run per batch of shapes records, for every shape, its counts
// and its misses (where in the run, which address, how many lines), and a pair's memory-bus
// transitions come from merging its two shapes' misses in run order and sending the merged
// words through the bus's line groups: the platform's own sequence of words, without a run.
//
// (mipsvm/memory_bus_merge.h has the merge.)

#include "explorer/front_counters.h"
#include "mipsvm/memory_bus_merge.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvida {

// A cache shape's counts and misses.
struct ShapeStream : MissStream {
    CacheCounts counts;
};

struct ShapeRecording {
    std::vector<ShapeStream> istreams, dstreams;
    uint32_t execCount[kInstructionTypeCount] = {};
    GroupTable ciTable{}, cdTable{};
};

enum class RecordOutcome { Done, Stopped, LeftCode, Inconsistent };

// Runs the platform's image from `start` with every cache shape of the selection, on `jobs`
// worker threads (each run records a batch of shapes); checks that every run ends in `start`
// and that all runs executed the same records and showed the processor buses the same values.
RecordOutcome recordShapeStreams(Platform& platform, const CarriedState& start,
                                 const std::vector<CacheShape>& ishapes,
                                 const std::vector<CacheShape>& dshapes,
                                 const std::vector<MemCombo>& combos, unsigned jobs,
                                 const std::atomic<bool>* stop, ShapeRecording& out,
                                 uint64_t& runs);

} // namespace corvida

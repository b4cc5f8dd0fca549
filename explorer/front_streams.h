#pragma once
// The memory bus's words, recorded per cache shape instead of per cache pair. From a state the
// run leaves unchanged the executed stream is the same under every configuration, so each
// cache's misses depend on its own shape alone; the memory bus carries, in program order, the
// lines both caches move. So one run per batch of shapes records, for every shape, its counts
// and its misses (where in the run, which address, how many lines), and a pair's memory-bus
// transitions come from merging its two shapes' misses in run order and sending the merged
// words through the bus's line groups: the platform's own sequence of words, without a run.
//
// Sending every word of every pair would still cost words x groups per pair, so each miss also
// keeps, per line group, the transitions of its words after the first and the group's state
// after it: once the first word is on the lines, the rest of the miss no longer depends on what
// came before (plain and Gray codes), or only through the bus-invert line's level (two cases,
// both kept). A pair's merge then sends one word per miss per group.

#include "explorer/front_counters.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvida {

// A miss: at access `position` of the run (fetches and data accesses numbered together), `lines`
// whole lines moved (1, or 2 with a write-back) as words address, address + 4, ... per line.
struct MissEvent {
    uint64_t position = 0;
    uint32_t address = 0;
    uint32_t lines = 0;
};

// The memory bus's (width, code) combinations a selection needs, as line groups.
struct MemCombo {
    int width = 0; // index 0..3
    int code = 0;
};

struct ShapeStream {
    CacheCounts counts;
    uint32_t lineWords = 0; // words per line
    std::vector<MissEvent> events;
    // Per event, per combination, per level of the invert line after the event's first word:
    // transitions of the event's other words (low 15 bits) and the line's level after the
    // event (bit 15). Empty when the events have one word each.
    std::vector<uint16_t> rest;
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

// The memory bus's transitions of one line group per combination, for the pair of shapes whose
// streams are given, as the platform counts them (32-bit sums).
void mergeMemoryBus(const ShapeStream& istream, const ShapeStream& dstream,
                    const std::vector<MemCombo>& combos, uint32_t* transitions);

// The same by sending every word of the merged stream: the straightforward form, for tests.
void mergeMemoryBusWordByWord(const ShapeStream& istream, const ShapeStream& dstream,
                              const std::vector<MemCombo>& combos, uint32_t* transitions);

// Fills a stream's `rest` for `combos` from its events (recordShapeStreams does this).
void computeRest(ShapeStream& stream, const std::vector<MemCombo>& combos);

} // namespace corvida

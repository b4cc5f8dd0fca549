#pragma once
// The memory bus's words from each cache's misses instead of from a run. With the executed
// stream fixed, each cache's misses depend on its own shape alone, and the memory bus carries,
// in program order, the lines both caches move. So a pair's memory-bus transitions come from
// merging its two caches' misses in run order and sending the merged words through the bus's
// line groups: the platform's own sequence of words.
//
// Sending every word would cost words x groups per pair, so each miss also keeps, per line
// group, the transitions of its words after the first and the group's state after it: once the
// first word is on the lines, the rest of the miss no longer depends on what came before (plain
// and Gray codes), or only through the bus-invert line's level (two cases, both kept). A
// pair's merge then sends one word per miss per group.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvida {

// A miss: at access `position` of the run (fetches and data accesses numbered together), `lines`
// whole lines moved (1, or 2 with a write-back) as words address, address + 4, ... per line.
// For a fetch the address is the record index, as the platform sends it.
struct MissEvent {
    uint64_t position = 0;
    uint32_t address = 0;
    uint32_t lines = 0;
};

// A (width, code) combination of the memory bus's line groups.
struct MemCombo {
    int width = 0; // index 0..3: 4, 8, 16 or 32 lines
    int code = 0;  // BusCode
    friend bool operator==(const MemCombo&, const MemCombo&) = default;
};

// One cache's misses over a run.
struct MissStream {
    uint32_t lineWords = 0; // words per line
    std::vector<MissEvent> events;
    // Per event, per combination, per level of the invert line after the event's first word:
    // transitions of the event's other words (low 15 bits) and the line's level after the
    // event (bit 15). Empty when the events have one word each.
    std::vector<uint16_t> rest;
    // When no combination uses the bus-invert code, the lines after a miss no longer depend on
    // what came before it, so a run of one stream's misses in the merged order costs what it
    // costs in the stream alone, after its first word: per combination (events + 1 entries
    // each), the transitions of events 0 .. e-1 when each follows the stream's event before it
    // (32-bit sums), the first event's first word left out. Empty otherwise.
    std::vector<uint32_t> chained;
};

// Fills a stream's `rest` and `chained` for `combos` from its events. With `stop` given and raised,
// it ends early (polled every few thousand events) and returns false.
bool computeRest(MissStream& stream, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop = nullptr);

// The memory bus's transitions of one line group per combination (at most 12), for the pair
// of caches whose streams are given (`rest` computed for the same combos), as the platform
// counts them (32-bit sums). Stops early as computeRest does, returning false.
bool mergeMemoryBus(const MissStream& istream, const MissStream& dstream,
                    const std::vector<MemCombo>& combos, uint32_t* transitions,
                    const std::atomic<bool>* stop = nullptr);

// The same by sending every word of the merged stream: the straightforward form, for tests.
void mergeMemoryBusWordByWord(const MissStream& istream, const MissStream& dstream,
                              const std::vector<MemCombo>& combos, uint32_t* transitions);

} // namespace corvida

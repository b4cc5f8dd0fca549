#pragma once
// The counters of many configurations from one recorded run's accesses (AccessStream), without
// running the program again: every distinct instruction and data cache shape replays the
// fetches or the data accesses once, keeping its misses; every distinct (width, code) of a
// processor bus's line groups sends the fetched indices or the data addresses once; and the
// memory bus of every pair of caches comes from merging the pair's misses in run order
// (mipsvm/memory_bus_merge.h). The models see exactly what they would have seen in the run,
// in the same order, so the counters are the run's. The work is spread over threads.

#include "access_stream.h"
#include "configuration.h"
#include "line_runs.h"
#include "mipsvm/memory_bus_merge.h"
#include "mipsvm/run_summary.h"
#include "model_bank.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corvida {

class StreamCounters {
  public:
    // Every configuration must be accepted by the platform.
    explicit StreamCounters(std::span<const Configuration> configs);

    // Counts every model over a finished run's `stream` (not overflowed) on up to `threads`
    // threads. False when `stop` cut it short (polled often enough for a stop to take effect
    // within milliseconds).
    bool count(const AccessStream& stream, unsigned threads, const std::atomic<bool>* stop);

    // The counters of configuration k (in the constructor's order) after count, for a run
    // whose records, weighted by type, sum to `weightedRecords`.
    RunSummary summaryOf(size_t k, double weightedRecords) const;

  private:
    // The line runs of one line size, for the data caches.
    struct SharedRuns {
        uint32_t lineSize = 0;
        std::unique_ptr<LineRun[]> runs; // null when not worth it
        size_t count = 0;                // runs, not counting the one marking the end
    };
    // Builds them; keeps them only where they are few enough to pay.
    bool buildRuns(SharedRuns& shared, const AccessStream& stream, const std::atomic<bool>* stop);
    const SharedRuns* runsOf(int shared) const; // null: replay access by access
    // Cache t of all of them (the instruction caches, then the data caches), its misses.
    Cache& cacheAt(size_t t);
    MissStream& missesAt(size_t t);
    // Replays cache t, or takes what it does from a smaller one that kept every line.
    void replayOrSpread(size_t t, const AccessStream& stream, const std::atomic<bool>* stop);
    void replayInstructionCache(size_t c, const AccessStream& stream,
                                const std::atomic<bool>* stop);
    void replayDataCache(size_t c, const AccessStream& stream, const std::atomic<bool>* stop);

    ModelIndex index_;
    std::vector<MemCombo> memCombos_; // one per memory-bus key
    ProcessorModels models_;
    std::vector<MissStream> imisses_, dmisses_;
    // Runs of the line sizes that two data caches or more share, and per data cache the one it
    // replays (-1: its line size is its own, and it replays access by access).
    std::vector<SharedRuns> shared_;
    std::vector<int> druns_;
    // Per cache t: the smaller direct-mapped caches of its kind and line size, largest first,
    // whose lines it can take (Cache::spreadInto) once they are replayed and kept every line;
    // and whether cache t is done and kept every line. The caches are replayed smallest first.
    std::vector<std::vector<uint32_t>> sources_;
    std::unique_ptr<std::atomic<bool>[]> keptEveryLine_;
    std::vector<uint32_t> replayOrder_;
    std::vector<uint32_t> memCounts_; // pair-major: one per memory-bus key per pair
    std::atomic<bool> stopped_{false};
};

} // namespace corvida

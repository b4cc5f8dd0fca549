#pragma once
// The exact Pareto front of a whole selection: the configurations the Pareto filter (pareto.h)
// keeps when applied to every accepted configuration's (time, power), evaluated one after the
// other in the enumeration order (parameter 0 outermost, voltage innermost), as `simulate`
// evaluates them. Computed from factorised counters (front_counters.h) with bounds that only
// drop configurations the filter provably removes; the figures are those of the
// per-configuration path, bit for bit.
//
// Carried state: a run may read registers an earlier run left behind. The first accepted
// configurations are run one by one, as the per-configuration path runs them, until a run
// leaves the processor state it started from unchanged; every later run starts from that same
// state and behaves identically, so the counters of one shared execution serve them all. When
// no such state appears within kIndividualRuns runs, or when the shared runs disagree in a
// count that must not depend on the configuration, every remaining configuration is run one
// by one.

#include "explorer/front_counters.h"
#include "explorer/front_set.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvida {

class Platform;

enum class FrontOutcome {
    Finished, // the front is complete
    Stopped,  // the stop flag ended the search; the front is incomplete
    LeftCode, // the program ran off its code; the front is incomplete
};

// The part of a selection one process searches when the search is split over several: a range
// of the realisable cache pairs (instruction shape outer, data shape inner) and the range of the
// enumeration order those pairs span. Part K of N gets pairs [(K-1)P/N, KP/N) of the P pairs.
struct FrontPart {
    uint64_t pairBegin = 0, pairEnd = 0;
    uint64_t begin = 0, end = 0; // enumeration positions [begin, end)
};
FrontPart frontPart(const SelectedValues& selected, uint32_t index, uint32_t count);

struct FrontStatistics {
    uint64_t configurations = 0; // in the selection, refused ones included
    uint64_t accepted = 0;
    uint64_t individualRuns = 0; // configurations run one by one
    uint64_t sharedRuns = 0;     // runs that measured the factorised counters
    uint64_t blocks = 0;         // (cache pair, widths, voltage) blocks visited
    uint64_t blocksPruned = 0;   // blocks whose every configuration a found point beats
    uint64_t pointsEvaluated = 0;
    uint64_t blocksDroppedByWidth = 0; // of blocksPruned: by the width rule (front_pair_rules.h)
    uint64_t voltagesSkipped = 0;      // (cache pair, voltage) groups dropped by the voltage rule
    uint64_t blocksCutByVoltage = 0;   // of blocksPruned: by the voltage rule
    bool factorised = false;           // whether the shared counters were used
    bool countersByShape = false;      // whether they were measured per cache shape
    uint64_t pairsChecked = 0;         // pairs also measured by platform runs to check them
    // The largest time and the largest power of any accepted configuration (0 when none).
    double maxTime = 0, maxPower = 0;
};

class FrontSearch {
  public:
    static constexpr int kIndividualRuns = 4;

    FrontSearch(Platform& platform, const SelectedValues& selected);

    // `done` (optional) counts the configurations dealt with, refused ones included, wrapping
    // as the progress counters do.
    FrontOutcome run(const std::atomic<bool>* stop, std::atomic<uint32_t>* done = nullptr);

    // Bounds and code pruning on (the default) or off: off evaluates every configuration's
    // figures from the counters, for tests and benchmarks.
    void setPruning(bool on) { pruning_ = on; }
    // The rules across a cache pair's blocks (front_pair_rules.h) on (the default) or off, the
    // code and block rules staying as setPruning says: for benchmarks.
    void setPairRules(bool on) { pairRules_ = on; }
    // Called with true before and false after the runs that measure the shared counters: they
    // repeat the behaviour of a run already made, so their program output is a repeat too.
    void setMuteOutput(std::function<void(bool)> mute) { mute_ = std::move(mute); }
    // Forces the one-by-one path throughout (the reference the others are checked against).
    void setOneByOne(bool on) { oneByOne_ = on; }
    // Worker threads for the shared runs and the search (0: one per core). The front is the
    // same for every count.
    void setJobs(unsigned jobs) { jobs_ = jobs; }
    // How the shared counters are measured (front_counters.h): per cache shape with every
    // checkEvery-th pair checked by platform runs (the default: every 256th), or per pair by
    // platform runs.
    void setCountersByShape(bool on, uint64_t checkEvery = 256) {
        byShape_ = on;
        checkEvery_ = checkEvery;
    }
    // Searches only part K of N (frontPart): the front of that part's configurations. The
    // configurations run one by one before it are still run, for the state they carry, but
    // with their output muted and their figures left out.
    void setPart(uint32_t index, uint32_t count) { partIndex_ = index, partCount_ = count; }
    // `done` counts in steps of `unit` configurations (for spaces beyond its 32 bits).
    void setProgressUnit(uint64_t unit) { unit_ = unit == 0 ? 1 : unit; }

    const FrontSet& front() const { return front_; }
    const FrontStatistics& statistics() const { return stats_; }

  private:
    FrontOutcome search(const std::atomic<bool>* stop);
    // Runs configurations one by one from `from` (an enumeration index) on; with `untilFixpoint`
    // returns after the first run that leaves its start state unchanged. `next` receives the
    // index after the last one evaluated.
    FrontOutcome runOneByOne(uint64_t from, bool untilFixpoint, const std::atomic<bool>* stop,
                             uint64_t& next, bool& atFixpoint);
    FrontOutcome runFactorised(uint64_t from, const SpaceCounters& counters,
                               const std::atomic<bool>* stop);
    void count(uint64_t n);
    void add(const FrontPoint& p);
    void mute(bool muted);
    bool inPart(uint64_t index) const { return index >= part_.begin && index < part_.end; }

    Platform& platform_;
    SelectedValues selected_;
    uint64_t strides_[kParameterCount] = {};
    bool pruning_ = true;
    bool pairRules_ = true;
    bool oneByOne_ = false;
    unsigned jobs_ = 1;
    bool byShape_ = true;
    uint64_t checkEvery_ = 256;
    uint32_t partIndex_ = 1, partCount_ = 1;
    FrontPart part_;
    bool muted_ = false;
    std::function<void(bool)> mute_;
    std::atomic<uint32_t>* done_ = nullptr;
    uint64_t unit_ = 1;
    std::atomic<uint64_t> counted_{0};
    FrontSet front_;
    FrontStatistics stats_;
};

} // namespace corvida

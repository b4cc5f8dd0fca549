#pragma once
// What the caches and buses count over one run of the program, for every configuration of a
// selection at once, factorised by the part of the platform each count depends on. With the
// executed stream fixed (a run from a state the run leaves unchanged), the counters of
//  - the instruction cache depend only on its size, line and associativity (likewise the data
//    cache);
//  - a processor bus line group depend only on its own width and code; both groups of a bus
//    receive the same values, so they share one table;
//  - a memory bus line group depend on its width and code and on the pair of caches whose
//    moved words it carries.
// The executed records are the same in every configuration.

#include "core/selection.h"
#include "isa/program_image.h"
#include "mipsvm/platform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvida {

struct CacheShape {
    int32_t size = 0, line = 0, assoc = 0;
    uint32_t position[3] = {}; // value positions in the selection (size, line, assoc)
};

struct CacheCounts {
    uint32_t reads = 0, writes = 0, readMisses = 0, writeMisses = 0, writeBacks = 0;
    friend bool operator==(const CacheCounts&, const CacheCounts&) = default;
};

// Width 4, 8, 16, 32 as index 0..3; code Bi, Gr, In as 0..2.
constexpr int kWidthCount = 4;
constexpr int kCodeCount = 3;
inline int widthIndex(int32_t width) {
    return width == 4 ? 0 : width == 8 ? 1 : width == 16 ? 2 : 3;
}

// Transitions of one line group per (width, code); kUnmeasured where not needed.
using GroupTable = std::array<std::array<uint32_t, kCodeCount>, kWidthCount>;
constexpr uint32_t kUnmeasured = UINT32_MAX;

struct SpaceCounters {
    // Executed records weighted by type (3 for loads, stores and lui, 2 otherwise), summed in
    // type order as the processor energy sums them.
    double weightedRecords = 0;
    uint32_t execCount[kInstructionTypeCount] = {};
    // The selection's realisable cache shapes, in enumeration order.
    std::vector<CacheShape> ishapes, dshapes;
    std::vector<CacheCounts> icounts, dcounts;
    GroupTable ciTable{}, cdTable{};
    std::vector<GroupTable> memTables; // per pair: ishape * dshapes.size() + dshape
};

// The realisable cache shapes of the selection (parameters first, first + 1, first + 2).
std::vector<CacheShape> cacheShapes(const SelectedValues& selected, int first);

enum class CollectOutcome { Done, Stopped, LeftCode, Inconsistent };

// How the counters were measured: by shape (with how many pairs checked by platform runs), and
// whether a checked pair disagreed with the merged streams (then every pair by platform runs).
struct CollectReport {
    bool byShape = false;
    bool mergeDisagreed = false;
    uint64_t pairsChecked = 0;
};

struct CollectOptions {
    const std::atomic<bool>* stop = nullptr;
    // Worker threads (0: one per core); the counters do not depend on it.
    unsigned jobs = 1;
    // The cache pairs to measure, as positions in the list of realisable pairs (instruction
    // shape outer, data shape inner, both in enumeration order); the others stay unmeasured.
    uint64_t pairBegin = 0, pairEnd = UINT64_MAX;
    // Called after each cache pair's runs (from any worker thread), for progress.
    std::function<void()> pairMeasured;
    // Measure each cache shape once and merge the memory bus per pair (front_streams.h), with
    // every checkEvery-th pair of the range (and the last) also measured by platform runs and
    // checked equal; on any difference every pair is measured by platform runs. Off: every
    // pair by platform runs.
    bool byShape = true;
    uint64_t checkEvery = 256;
    CollectReport* report = nullptr; // optional
};

// Fills `out` from runs of the platform's image, each started from `start`, which must be a
// state such runs leave unchanged (checked: Inconsistent otherwise, or when a count that must
// not depend on the configuration differs between runs). `runs` counts the runs made. The
// pairs are shared out over worker threads, each with a platform of its own, and their counts
// checked and combined in pair order afterwards, so the outcome is that of one thread.
CollectOutcome collectSpaceCounters(Platform& platform, const CarriedState& start,
                                    const SelectedValues& selected, const CollectOptions& options,
                                    SpaceCounters& out, uint64_t& runs);

} // namespace corvida

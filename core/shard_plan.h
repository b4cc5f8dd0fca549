#pragma once
// Splitting a simulation sweep into N shards: contiguous ranges of the enumeration order (cache
// parameters outermost, voltage innermost), balanced by an estimated cost so that independent
// processes on other machines finish at about the same time. Every shard computes the same split
// from the same selection, so no coordination is needed.

#include "configuration.h"
#include "selection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvida {

// "K of N": which part of the job one process does, K from 1 to N.
struct ShardSpec {
    uint32_t index = 1;
    uint32_t count = 1;
    friend bool operator==(const ShardSpec&, const ShardSpec&) = default;
};

// Reads "K/N" (1 <= K <= N <= 100000); on failure `error` says why.
bool parseShardSpec(std::string_view text, ShardSpec& spec, std::string& error);
// "NAME.shard-K-of-N", the stem of a shard's files for the result name NAME.
std::string shardStem(std::string_view name, ShardSpec spec);

// Configurations [begin, end) of the enumeration order, counted from 0.
struct EnumerationRange {
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t size() const { return end - begin; }
    friend bool operator==(const EnumerationRange&, const EnumerationRange&) = default;
};

// The enumeration is a sequence of blocks, one per combination of the six cache parameters (the
// outermost loops); each block holds the same number of configurations, its bus and voltage
// variants.
struct SweepShape {
    uint64_t blockCount = 0;
    uint64_t blockSize = 0;
    uint64_t total() const { return blockCount * blockSize; }
};
SweepShape sweepShape(const SelectedValues& selected);

// The cost the split balances, per block: `cache` holds the block's cache parameters (the other
// values are unset). Within a block the cost is taken as spread evenly over its configurations.
// Integer costs keep the split identical on every machine. An engine whose cost differs between
// cache configurations (size, associativity, a measured figure) refines this hook.
class SweepCostModel {
  public:
    virtual ~SweepCostModel() = default;
    virtual uint64_t blockCost(const Configuration& cache, uint64_t blockSize) const = 0;
};

// The default estimate: simulating a cache configuration is the expensive part, each bus or
// voltage variant of it adds a little, and a configuration the platform refuses costs nothing.
// In a cross product every accepted block then weighs the same, so the split balances accepted
// configurations and leaves refused ones out of the count.
class CacheWeightedCost final : public SweepCostModel {
  public:
    static constexpr uint64_t kPerCacheConfiguration = 100;
    static constexpr uint64_t kPerVariant = 1;
    uint64_t blockCost(const Configuration& cache, uint64_t blockSize) const override;
};

// The evaluation engine's costs, as measured on the bundled examples: every configuration costs
// its record and rows (kPerRow: a voltage or a bus code adds little else, since the engine runs
// the program once for many of them), and a cache configuration costs the simulation of its two
// caches, which is dominated by their misses: a cache of 1 KiB or less cost about four times one
// of 16 KiB (fft.c, 4 shards: see the closing note of the shard work). Without running the
// program the miss rate is unknown, so a cache's weight falls with the square of its size above
// 1 KiB. Refused configurations cost nothing.
class EngineCost final : public SweepCostModel {
  public:
    static constexpr uint64_t kPerRow = 4;
    static constexpr uint64_t kPerCache = 32;        // a large cache
    static constexpr uint64_t kPerMissingCache = 96; // added for one of 1 KiB or less
    uint64_t blockCost(const Configuration& cache, uint64_t blockSize) const override;
    // One cache's weight.
    static uint64_t cacheCost(int32_t size);
};

// The N ranges, in order; together they cover [0, total) once. Ranges may be empty when there
// are more shards than configurations worth splitting.
std::vector<EnumerationRange> planShards(const SelectedValues& selected, uint32_t count,
                                         const SweepCostModel& cost);
EnumerationRange shardRange(const SelectedValues& selected, ShardSpec spec,
                            const SweepCostModel& cost);

// The configuration at an index of the enumeration (index < total).
Configuration configurationAt(const SelectedValues& selected, uint64_t index);
// The first configuration of the enumeration that the platform accepts; false when none is.
bool firstAccepted(const SelectedValues& selected, Configuration& config);
// How many configurations before `index` the platform accepts, i.e. how many runs a single
// sweep makes before it reaches `index`.
uint64_t acceptedBefore(const SelectedValues& selected, uint64_t index);

} // namespace corvida

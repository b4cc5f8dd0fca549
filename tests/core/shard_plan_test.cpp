// Splitting a sweep into shards: the ranges, their balance, and the enumeration helpers that a
// shard uses to start in the middle of the sweep.
#include "core/shard_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvida {
namespace {

SelectionGrid gridOf(std::initializer_list<std::pair<Parameter, std::vector<int>>> rows) {
    SelectionGrid grid;
    for (const auto& [p, indices] : rows) {
        grid.clearRow(p);
        for (int j : indices)
            grid.select(p, j);
    }
    return grid;
}

// Every configuration in enumeration order, as the sweep's odometer visits them.
std::vector<Configuration> enumerate(const SelectedValues& s) {
    std::vector<Configuration> all;
    if (spaceSize64(s) == 0) return all;
    uint32_t position[kParameterCount] = {};
    for (;;) {
        Configuration c;
        for (int p = 0; p < kParameterCount; ++p)
            c[p] = s[p].values[position[p]];
        all.push_back(c);
        int p = kParameterCount - 1;
        for (; p >= 0 && ++position[p] == s[p].count; --p)
            position[p] = 0;
        if (p < 0) return all;
    }
}

// Sizes 128 to 1K with 64-byte lines and 4 ways: 128 is refused, the others accepted.
const SelectionGrid kQuarterRefused = gridOf({{ICacheSize, {0, 1, 2, 3}},
                                              {ICacheLine, {4}},
                                              {ICacheAssoc, {2}},
                                              {CpuIBusCode, {0, 1, 2}},
                                              {SupplyVoltage, {0, 5, 9, 20, 31}}});

TEST(ShardPlan, RangesCoverTheSweepOnceInOrder) {
    const SelectionGrid empty = gridOf({{MemBusCode, {}}});
    const SelectionGrid single;
    const SelectionGrid wide =
        gridOf({{DCacheSize, {0, 1, 2, 3, 4}}, {DCacheAssoc, {0, 1, 2}}, {SupplyVoltage, {0, 7}}});
    const CacheWeightedCost byCount;
    const EngineCost byEngine;
    for (const SweepCostModel* cost : {static_cast<const SweepCostModel*>(&byCount),
                                       static_cast<const SweepCostModel*>(&byEngine)})
        for (const SelectionGrid* grid : {&empty, &single, &wide, &kQuarterRefused})
            for (uint32_t n : {1u, 2u, 3u, 7u, 50u}) {
                const SelectedValues s = decodeSelection(*grid);
                const std::vector<EnumerationRange> ranges = planShards(s, n, *cost);
                ASSERT_EQ(ranges.size(), n);
                uint64_t next = 0;
                for (uint32_t k = 0; k < n; ++k) {
                    EXPECT_EQ(ranges[k].begin, next) << "shard " << k + 1 << " of " << n;
                    EXPECT_LE(ranges[k].begin, ranges[k].end);
                    EXPECT_EQ(shardRange(s, {k + 1, n}, *cost), ranges[k]);
                    next = ranges[k].end;
                }
                EXPECT_EQ(next, spaceSize64(s)) << n;
            }
}

TEST(ShardPlan, RefusedCacheConfigurationsCostNothing) {
    // 60 configurations, the first 15 refused: three shards split the 45 accepted ones.
    const SelectedValues s = decodeSelection(kQuarterRefused);
    ASSERT_EQ(spaceSize64(s), 60u);
    const std::vector<EnumerationRange> ranges = planShards(s, 3, CacheWeightedCost());
    const std::vector<Configuration> all = enumerate(s);
    for (const EnumerationRange& r : ranges) {
        uint64_t accepted = 0;
        for (uint64_t i = r.begin; i < r.end; ++i)
            accepted += isRealisable(all[i]);
        EXPECT_EQ(accepted, 15u) << r.begin << ".." << r.end;
    }
}

// A model under which a cache costs its size: 128 bytes 1, 256 bytes 2, ...
class CacheSizeCost final : public SweepCostModel {
  public:
    uint64_t blockCost(const Configuration& cache, uint64_t) const override {
        return static_cast<uint64_t>(cache[ICacheSize] / 128);
    }
};

TEST(ShardPlan, FollowsTheCostModelInsideBlocks) {
    // Four blocks of 8 voltages costing 1, 2, 4 and 8: half the cost (8 of 15, rounded up) is
    // reached one eighth into the last block.
    const SelectedValues s = decodeSelection(
        gridOf({{ICacheSize, {0, 1, 2, 3}}, {SupplyVoltage, {0, 1, 2, 3, 4, 5, 6, 7}}}));
    const std::vector<EnumerationRange> ranges = planShards(s, 2, CacheSizeCost());
    EXPECT_EQ(ranges[0], (EnumerationRange{0, 25}));
    EXPECT_EQ(ranges[1], (EnumerationRange{25, 32}));
    // The default model weighs every accepted block alike: by count.
    EXPECT_EQ(planShards(s, 2, CacheWeightedCost())[0], (EnumerationRange{0, 16}));
    // One block split three ways: by count inside it.
    const SelectedValues one =
        decodeSelection(gridOf({{CpuDBusCode, {0, 1, 2}}, {SupplyVoltage, {0, 31}}}));
    const std::vector<EnumerationRange> thirds = planShards(one, 3, CacheWeightedCost());
    EXPECT_EQ(thirds[0], (EnumerationRange{0, 2}));
    EXPECT_EQ(thirds[1], (EnumerationRange{2, 4}));
}

TEST(ShardPlan, EngineCostWeighsSmallCachesAndCacheConfigurationsMoreThanVoltages) {
    // Small caches miss more, and the engine's cost follows the misses.
    EXPECT_EQ(EngineCost::cacheCost(128), EngineCost::cacheCost(1024));
    EXPECT_GT(EngineCost::cacheCost(1024), 3 * EngineCost::cacheCost(16384));
    EXPECT_GT(EngineCost::cacheCost(2048), EngineCost::cacheCost(4096));
    EXPECT_EQ(EngineCost::cacheCost(65536), EngineCost::kPerCache);
    // I-cache sizes 512 to 16K, one voltage: the shard of the small caches gets fewer of them.
    const SelectedValues sizes =
        decodeSelection(gridOf({{ICacheSize, {2, 3, 4, 5, 6, 7}}, {DCacheSize, {0, 1, 2, 3}}}));
    const std::vector<EnumerationRange> halves = planShards(sizes, 2, EngineCost());
    EXPECT_LT(halves[0].size(), halves[1].size());
    EXPECT_EQ(planShards(sizes, 2, CacheWeightedCost())[0].size(), 12u);
    // One cache configuration, many voltages: by count inside the block.
    const SelectedValues volts = decodeSelection(gridOf({{SupplyVoltage, {0, 1, 2, 3, 4, 5}}}));
    EXPECT_EQ(planShards(volts, 3, EngineCost())[1], (EnumerationRange{2, 4}));
}

TEST(ShardPlan, EnumerationHelpersMatchTheOdometer) {
    const SelectedValues s = decodeSelection(kQuarterRefused);
    const std::vector<Configuration> all = enumerate(s);
    uint64_t accepted = 0;
    for (uint64_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(configurationAt(s, i), all[i]) << i;
        EXPECT_EQ(acceptedBefore(s, i), accepted) << i;
        accepted += isRealisable(all[i]);
    }
    EXPECT_EQ(acceptedBefore(s, all.size()), accepted);
    Configuration first;
    ASSERT_TRUE(firstAccepted(s, first));
    EXPECT_EQ(first, all[15]);
    EXPECT_FALSE(firstAccepted(
        decodeSelection(gridOf({{ICacheSize, {0}}, {ICacheLine, {3}}, {ICacheAssoc, {3}}})),
        first));
}

TEST(ShardPlan, ShardSpecs) {
    struct Case {
        const char* text;
        bool ok;
        ShardSpec spec;
    };
    const Case cases[] = {
        {"1/1", true, {1, 1}},   {"3/7", true, {3, 7}},
        {"7/7", true, {7, 7}},   {"0/3", false, {}},
        {"4/3", false, {}},      {"1/0", false, {}},
        {"2", false, {}},        {"/3", false, {}},
        {"1/", false, {}},       {"-1/3", false, {}},
        {"1/3x", false, {}},     {" 1/3", false, {}},
        {"1/100001", false, {}}, {"1/99999999999", false, {}},
    };
    for (const Case& c : cases) {
        ShardSpec spec;
        std::string error;
        EXPECT_EQ(parseShardSpec(c.text, spec, error), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(spec, c.spec) << c.text;
        else
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
    EXPECT_EQ(shardStem("fir.c", {2, 4}), "fir.c.shard-2-of-4");
}

} // namespace
} // namespace corvida

/*
 * Divides an enumeration among shards by walking its cache blocks twice, first to add up their
 * estimated costs, then to place each boundary where the running cost reaches its share.
 * Boundaries, configurationAt and acceptedBefore count in one index order, so BlockWalk and
 * configurationAt must both keep turning the last parameter fastest. A walk reads the first value
 * of each cache parameter, hence the checks for a total of 0 before one starts.
 */
#include "shard_plan.h"

#include <algorithm>
#include <charconv>

namespace corvida {
namespace {

// The parameters up to DCacheAssoc pick the block and the later ones its variants, so this holds
// only while the cache parameters come first in the order.
constexpr int kCacheParameters = DCacheAssoc + 1;
constexpr uint32_t kMaxShards = 100000;

bool parseCount(std::string_view text, uint32_t& value) {
    // Six digits are enough for kMaxShards and stay far below the 32-bit limit, so the conversion
    // cannot overflow; leading zeros count towards the six.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Walks the blocks in enumeration order: the cache parameters as an odometer, the last fastest.
class BlockWalk {
  public:
    explicit BlockWalk(const SelectedValues& selected) : selected_(selected) {
        for (int p = 0; p < kCacheParameters; ++p)
            cache_[p] = selected[p].values[0];
    }
    const Configuration& cache() const { return cache_; }
    // With two values in the second-last place and three in the last, positions (0,2) become
    // (1,0). After the last block it wraps round to the first, so callers stop by block count.
    void next() {
        for (int p = kCacheParameters - 1; p >= 0; --p) {
            if (++position_[p] < selected_[p].count) {
                cache_[p] = selected_[p].values[position_[p]];
                return;
            }
            position_[p] = 0;
            cache_[p] = selected_[p].values[0];
        }
    }

  private:
    const SelectedValues& selected_;
    uint32_t position_[kCacheParameters] = {};
    Configuration cache_;
};

// (a * b) / c, rounded down or up, without overflow for 64-bit operands.
uint64_t scaled(uint64_t a, uint64_t b, uint64_t c, bool roundUp) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>((product + (roundUp ? c - 1 : 0)) / c);
}

} // namespace

bool parseShardSpec(std::string_view text, ShardSpec& spec, std::string& error) {
    const size_t slash = text.find('/');
    ShardSpec parsed;
    if (slash == std::string_view::npos || !parseCount(text.substr(0, slash), parsed.index) ||
        !parseCount(text.substr(slash + 1), parsed.count)) {
        error =
            "--shard takes K/N, two whole numbers such as 2/4 (got '" + std::string(text) + "')";
        return false;
    }
    if (parsed.count < 1 || parsed.count > kMaxShards || parsed.index < 1 ||
        parsed.index > parsed.count) {
        error = "--shard K/N needs 1 <= K <= N <= " + std::to_string(kMaxShards) + " (got '" +
                std::string(text) + "')";
        return false;
    }
    spec = parsed;
    return true;
}

std::string shardStem(std::string_view name, ShardSpec spec) {
    return std::string(name) + ".shard-" + std::to_string(spec.index) + "-of-" +
           std::to_string(spec.count);
}

SweepShape sweepShape(const SelectedValues& selected) {
    SweepShape shape{1, 1};
    for (int p = 0; p < kParameterCount; ++p)
        (p < kCacheParameters ? shape.blockCount : shape.blockSize) *= selected[p].count;
    return shape;
}

uint64_t CacheWeightedCost::blockCost(const Configuration& cache, uint64_t blockSize) const {
    if (!isRealisable(cache)) return 0;
    return kPerCacheConfiguration + blockSize * kPerVariant;
}

uint64_t EngineCost::cacheCost(int32_t size) {
    // (1 KiB / size)^2, in 1/256ths, for sizes above 1 KiB.
    const uint64_t bytes = static_cast<uint64_t>(std::max(size, 1));
    // 2048 bytes give 64, so the weight is 32 + 96 * 64 / 256 = 56; 1 KiB or less weighs 128, and
    // from 16 KiB on the extra term rounds down to 0.
    const uint64_t scaled = bytes <= 1024 ? 256 : (256 * 1024 * 1024) / (bytes * bytes);
    return kPerCache + kPerMissingCache * scaled / 256;
}

uint64_t EngineCost::blockCost(const Configuration& cache, uint64_t blockSize) const {
    if (!isRealisable(cache)) return 0;
    return cacheCost(cache[ICacheSize]) + cacheCost(cache[DCacheSize]) + blockSize * kPerRow;
}

std::vector<EnumerationRange> planShards(const SelectedValues& selected, uint32_t count,
                                         const SweepCostModel& cost) {
    const SweepShape shape = sweepShape(selected);
    const uint64_t total = shape.total();
    std::vector<uint64_t> bounds(count + 1, 0);
    bounds[count] = total;

    uint64_t totalCost = 0;
    if (total > 0) {
        BlockWalk walk(selected);
        for (uint64_t b = 0; b < shape.blockCount; ++b, walk.next())
            totalCost += cost.blockCost(walk.cache(), shape.blockSize);
    }
    if (totalCost == 0) {
        // Nothing to weigh (every configuration refused, or none): split by count.
        for (uint32_t k = 1; k < count; ++k)
            bounds[k] = scaled(total, k, count, false);
    } else {
        // Boundary k is the first configuration at which the cost so far reaches k/N of the
        // whole, a block's cost accruing evenly over its configurations; compared as
        // N * cost >= k * total in 128 bits, so that no rounding skews the split.
        using Wide = unsigned __int128;
        uint32_t k = 1;
        uint64_t before = 0;
        BlockWalk walk(selected);
        for (uint64_t b = 0; b < shape.blockCount && k < count; ++b, walk.next()) {
            const uint64_t whole = cost.blockCost(walk.cache(), shape.blockSize);
            // One block can hold several boundaries, so k advances while the block's end reaches
            // the target; after the break the same k is tried on the next block.
            for (; k < count; ++k) {
                const Wide target = Wide{totalCost} * k;
                if (Wide{before + whole} * count < target) break;
                const Wide owed = target - std::min(target, Wide{before} * count);
                const Wide share = Wide{whole} * count;
                // Take two blocks of cost 100 with 10 configurations each, and 4 shards. For k = 1
                // the target is 200 and share 400, so the boundary is 5; k = 3 falls in the second
                // block, where owed is 600 - 400 = 200, giving 15. A block of cost 0 has already
                // left by the break, so share is not 0 here.
                bounds[k] = b * shape.blockSize +
                            static_cast<uint64_t>((owed * shape.blockSize + share - 1) / share);
            }
            before += whole;
        }
        for (; k < count; ++k)
            bounds[k] = total;
    }

    std::vector<EnumerationRange> ranges(count);
    for (uint32_t k = 0; k < count; ++k)
        ranges[k] = {bounds[k], bounds[k + 1]};
    return ranges;
}

EnumerationRange shardRange(const SelectedValues& selected, ShardSpec spec,
                            const SweepCostModel& cost) {
    // The index counts from 1 and must not exceed the count, which parseShardSpec enforces; an
    // index of 0 would wrap round.
    return planShards(selected, spec.count, cost)[spec.index - 1];
}

Configuration configurationAt(const SelectedValues& selected, uint64_t index) {
    Configuration config;
    // Reads the index as a mixed-base number, last digit first: with counts 2 and 3, index 4 gives
    // 4 % 3 = 1, then 4 / 3 = 1, the second value of both.
    for (int p = kParameterCount - 1; p >= 0; --p) {
        const uint32_t count = selected[p].count;
        config[p] = selected[p].values[index % count];
        index /= count;
    }
    return config;
}

bool firstAccepted(const SelectedValues& selected, Configuration& config) {
    const SweepShape shape = sweepShape(selected);
    if (shape.total() == 0) return false;
    BlockWalk walk(selected);
    for (uint64_t b = 0; b < shape.blockCount; ++b, walk.next())
        if (isRealisable(walk.cache())) {
            // A block is accepted or refused as a whole, so its first configuration is the answer.
            // When no block is accepted, config stays untouched.
            config = configurationAt(selected, b * shape.blockSize);
            return true;
        }
    return false;
}

uint64_t acceptedBefore(const SelectedValues& selected, uint64_t index) {
    const SweepShape shape = sweepShape(selected);
    if (shape.total() == 0) return 0;
    const uint64_t fullBlocks = index / shape.blockSize;
    uint64_t accepted = 0;
    BlockWalk walk(selected);
    for (uint64_t b = 0; b <= fullBlocks && b < shape.blockCount; ++b, walk.next()) {
        if (!isRealisable(walk.cache())) continue;
        // With blocks of 10 and index 25, block 0 adds 10, a refused block 1 adds nothing and
        // block 2 adds 5, giving 15.
        accepted += b < fullBlocks ? shape.blockSize : index % shape.blockSize;
    }
    return accepted;
}

} // namespace corvida

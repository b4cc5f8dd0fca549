/*
 * Bounds the energy per cycle of each block of a cache pair at 1 V, then uses the bounds to
 * discard blocks without trying their codes. A pair begins with start, takes all its blocks
 * through add, and then needs dropByWidthRule before the survivors, the candidates or the power
 * bound mean anything. Starting a new pair clears the lists but keeps their capacity, so one
 * object can serve many pairs.
 */
#include "explorer/front_pair_rules.h"

#include "explorer/front_figures.h"
#include "mipsvm/platform.h"

#include <algorithm>
#include <limits>

namespace corvida {
namespace {

// A power of two, so the factors 1 + kMargin, 1 + 2 * kMargin and 1 - 2 * kMargin are exact
// doubles.
constexpr double kMargin = 1.0 / (1u << 30);

double sharedEnergy(const RunSummary& s, uint32_t memWords) {
    return cpuEnergy(s.weightedRecords, s.icache, s.dcache, 1.0) + cacheEnergy(s.icache, 1.0) +
           cacheEnergy(s.dcache, 1.0) + memEnergy(memWords, 1.0);
}

} // namespace

void PairBlocks::reserve(size_t blocks) {
    cycles_.reserve(blocks);
    least_.reserve(blocks);
    most_.reserve(blocks);
    leastFrom_.reserve(blocks);
    order_.reserve(blocks);
    survivors_.reserve(blocks);
    candidates_.reserve(blocks);
}

void PairBlocks::start(const RunSummary& summary, uint32_t memWords) {
    shared_ = sharedEnergy(summary, memWords);
    BusSummary bus;
    bus.dataTransitions = 1;
    bus.addrTransitions = 0;
    for (int dw = 0; dw < 4; ++dw)
        for (int aw = 0; aw < 4; ++aw) {
            bus.dataWidth = 4u << dw;
            bus.addrWidth = 4u << aw;
            perTransition_[dw][aw] = busEnergy(bus, 1.0);
        }
    cycles_.clear();
    least_.clear();
    most_.clear();
    mostCycles_ = 0;
}

void PairBlocks::add(uint32_t wc, double cycles, const int widths[6], const uint32_t least[6],
                     const uint32_t most[6]) {
    (void)wc; // blocks come in order: wc is the index
    double leastEnergy = shared_, mostEnergy = shared_;
    for (int b = 0; b < 3; ++b) {
        const double factor = perTransition_[widths[2 * b]][widths[2 * b + 1]];
        // Both counts become doubles before they are added, so the sum cannot wrap at 32 bits.
        leastEnergy += (double(least[2 * b]) + double(least[2 * b + 1])) * factor;
        mostEnergy += (double(most[2 * b]) + double(most[2 * b + 1])) * factor;
    }
    cycles_.push_back(cycles);
    least_.push_back(leastEnergy / cycles);
    most_.push_back(mostEnergy / cycles);
    mostCycles_ = std::max(mostCycles_, cycles);
}

void PairBlocks::dropByWidthRule() {
    const uint32_t n = static_cast<uint32_t>(cycles_.size());
    order_.resize(n);
    for (uint32_t k = 0; k < n; ++k)
        order_[k] = k;
    // Puts blocks of equal cycles side by side for the grouping below; the index breaks ties, so
    // the order is deterministic.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        return cycles_[a] != cycles_[b] ? cycles_[a] < cycles_[b] : a < b;
    });
    survivors_.clear();
    // The least energy per cycle of any block with fewer cycles than the current group's.
    double best = std::numeric_limits<double>::infinity();
    // The best figure changes only after a whole group of equal cycles, so its members never drop
    // each other. With cycles 100, 100, 120 and least energies 5, 4, 4.5, the first two are kept,
    // the best becomes 4 and the third is dropped.
    for (uint32_t k = 0; k < n;) {
        uint32_t end = k;
        double groupBest = best;
        for (; end < n && cycles_[order_[end]] == cycles_[order_[k]]; ++end) {
            const uint32_t wc = order_[end];
            groupBest = std::min(groupBest, least_[wc]);
            if (best * (1 + kMargin) <= least_[wc]) continue;
            survivors_.push_back(wc);
        }
        best = groupBest;
        k = end;
    }
    leastFrom_.resize(survivors_.size());
    double least = std::numeric_limits<double>::infinity();
    // Running minimum from the back: least energies 4, 6, 5 give 4, 5, 5. It never falls as k
    // grows, which the bisection over k needs.
    for (size_t k = survivors_.size(); k-- > 0;)
        leastFrom_[k] = least = std::min(least, least_[survivors_[k]]);
    double mostBest = 0;
    for (double x : most_)
        mostBest = std::max(mostBest, x);
    candidates_.clear();
    // Rounding could make any block this close to the top the real maximum, so all of them are
    // kept for exact evaluation, including blocks the width rule dropped.
    for (uint32_t wc = 0; wc < n; ++wc)
        if (most_[wc] * (1 + 2 * kMargin) >= mostBest) candidates_.push_back(wc);
}

double PairBlocks::leastPowerBound(size_t k, double volts, double speed) const {
    // Valid only for k below the number of survivors.
    return volts * volts * speed * leastFrom_[k] * (1 - 2 * kMargin);
}

double pairMerit(const SpaceCounters& counters, size_t ishape, size_t dshape) {
    // The buses keep their default widths here, the same for every pair, so merits are comparable.
    const RunSummary s = pairSummary(counters, ishape, dshape);
    return sharedEnergy(s, s.memReads() + s.memWrites()) * cycleCount(s);
}

} // namespace corvida

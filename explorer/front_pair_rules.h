#pragma once
// Rules over all the blocks of one cache pair (a block: one width per line group, every code,
// one voltage; see front_search.cpp), from bounds that are safe under rounding.
//
// With the counts fixed, every energy of the model is a product of counts and constants with
// the supply voltage squared, and the time is cycles / speed(voltage). So a configuration's
// power is V^2 speed(V) times its energy per cycle at 1 V, up to the rounding of the operations
// that form either figure: a few dozen roundings of positive numbers, a relative difference
// below 1e-13. The rules compare such figures only with a margin of 2^-30 (about 1e-9) in the
// safe direction, far above that, so whatever they conclude holds for the model's own doubles.
//
// Width rule. Block x beats block y at every voltage when x has fewer cycles (then a smaller
// time: distinct whole cycle counts below 2^37 stay distinct after the division by the same
// speed) and x's least energy per cycle, times 1 + 2^-30, is at most y's: x's configuration with
// each group's fewest transitions then has no more power than any configuration of y. Blocks
// with equal cycles are never compared.
//
// Voltage rule. At one voltage, every configuration of the surviving blocks from the k-th on
// (fewest cycles first) takes at least the k-th block's time and at least V^2 speed(V) times
// their least energy per cycle, less the margin: a point already found that is faster than that
// time and needs no more than that power beats them all. Along k the time grows and the bound
// does not fall, while the least power of the points faster than the time does not grow: once
// such a point exists it exists for every later k, so the first such k is found by bisection.

#include "explorer/front_counters.h"
#include "mipsvm/run_summary.h"

#include <cstdint>
#include <vector>

namespace corvida {

class PairBlocks {
  public:
    void reserve(size_t blocks);
    // A new pair whose caches are those of `summary`, moving `memWords` words to and from memory.
    void start(const RunSummary& summary, uint32_t memWords);
    // Block `wc` (added in order 0, 1, ...): its cycles, width indices and each group's fewest
    // and most transitions over the selected codes.
    void add(uint32_t wc, double cycles, const int widths[6], const uint32_t least[6],
             const uint32_t most[6]);
    // Applies the width rule; survivors() then lists the blocks kept, fewest cycles first.
    void dropByWidthRule();
    const std::vector<uint32_t>& survivors() const { return survivors_; }

    double cyclesOf(uint32_t wc) const { return cycles_[wc]; }
    double mostCycles() const { return mostCycles_; }
    // The blocks one of which holds the pair's most power at every voltage (the most energy per
    // cycle, and those within the margin of it).
    const std::vector<uint32_t>& mostPowerCandidates() const { return candidates_; }
    // A lower bound of the power of every configuration of the surviving blocks from the k-th
    // on at this voltage.
    double leastPowerBound(size_t k, double volts, double speed) const;

  private:
    double shared_ = 0;               // processor, caches and memory: energy at 1 V
    double perTransition_[4][4] = {}; // one bus transition at 1 V, per width pair
    std::vector<double> cycles_, least_, most_;
    std::vector<double> leastFrom_; // per survivor: the least energy per cycle from it on
    std::vector<uint32_t> order_, survivors_, candidates_;
    double mostCycles_ = 0;
};

// How promising a pair looks (smaller is better): its energy at 1 V times its cycles with every
// bus 32 lines wide, bus transitions left out. Only the visiting order depends on it.
double pairMerit(const SpaceCounters& counters, size_t ishape, size_t dshape);

} // namespace corvida

#pragma once
// Time and total power of a configuration from factorised counters, computed with the same
// operations in the same order as the platform computes them after a run, so the doubles are
// the same to the last bit (the tests compare them with the platform's own figures).

#include "explorer/front_counters.h"

#include <cstdint>
#include <vector>

namespace corvida {

// Per-voltage and per-shape factors of the energy model, each taken from the model itself.
class FigureModel {
  public:
    FigureModel(const SpaceCounters& counters, const ValueList& voltages);

    double speed(size_t v) const { return speed_[v]; }
    double memWordEnergy(size_t v) const { return memFactor_[v]; }
    double icachePerAccess(size_t shape, size_t v) const { return icache_[shape * nv_ + v]; }
    double dcachePerAccess(size_t shape, size_t v) const { return dcache_[shape * nv_ + v]; }
    double busPerTransition(int dataWidth, int addrWidth, size_t v) const {
        return bus_[(dataWidth * kWidthCount + addrWidth) * nv_ + v];
    }
    double volts(size_t v) const { return volts_[v]; }

  private:
    size_t nv_;
    std::vector<double> volts_, speed_, memFactor_, icache_, dcache_, bus_;
};

// Clock cycles of a run: the platform's sum of 16 products, each formed in 32-bit arithmetic.
// Widths as indices 0..3: processor-instruction, processor-data, memory bus, data then address.
double cycleCount(const CacheCounts& ic, const CacheCounts& dc, const int widths[6]);

// Processor energy: `weightedRecords` plus half a unit per miss, scaled by the voltage.
double cpuEnergy(double weightedRecords, const CacheCounts& ic, const CacheCounts& dc,
                 double volts);

// Words moved to and from memory (32-bit arithmetic, as the platform counts them).
uint32_t memWords(const CacheShape& is, const CacheCounts& ic, const CacheShape& ds,
                  const CacheCounts& dc);

inline uint32_t cacheAccesses(const CacheCounts& c) {
    return c.reads + c.writes + c.readMisses + c.writeMisses;
}

// Total power from the seven energies in report order and the time: each divided by the time,
// summed in order.
inline double totalPower(const double energies[7], double time) {
    double total = 0;
    for (int k = 0; k < 7; ++k)
        total += energies[k] / time;
    return total;
}

} // namespace corvida

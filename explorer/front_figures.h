#pragma once
// Time and total power of a configuration from factorised counters. Every figure comes from the
// power model's own functions (mipsvm/run_summary.h): the search only chooses which ones it can
// compute once for many configurations, so the doubles are those of a run to the last bit (the
// tests compare them with the platform's own figures).

#include "explorer/front_counters.h"
#include "mipsvm/run_summary.h"

#include <cstdint>
#include <vector>

namespace corvida {

// Per-voltage and per-shape energies of the model, each computed by the model itself.
class FigureModel {
  public:
    FigureModel(const SpaceCounters& counters, const ValueList& voltages);

    double volts(size_t v) const { return volts_[v]; }
    double speed(size_t v) const { return speed_[v]; }
    // The whole run's energy of an instruction (data) cache shape with its counts.
    double icacheEnergy(size_t shape, size_t v) const { return icache_[shape * nv_ + v]; }
    double dcacheEnergy(size_t shape, size_t v) const { return dcache_[shape * nv_ + v]; }
    // The model's energy of one transition on a bus of these width indices: a bus's energy is
    // its transition count times this factor, the model's own product.
    double busPerTransition(int dataWidth, int addrWidth, size_t v) const {
        return bus_[(dataWidth * kWidthCount + addrWidth) * nv_ + v];
    }

  private:
    size_t nv_;
    std::vector<double> volts_, speed_, icache_, dcache_, bus_;
};

// The counters of cache pair (ishape, dshape) as the model reads them; the buses are left at
// their defaults (setBusWidths sets them).
RunSummary pairSummary(const SpaceCounters& counters, size_t ishape, size_t dshape);

// Sets the six line groups' widths (indices 0..3: processor-instruction, processor-data, memory
// bus, each data then address) on `summary`.
void setBusWidths(RunSummary& summary, const int widths[6]);

} // namespace corvida

/*
 * Evaluates the power model once per voltage for every cache shape and every pair of bus widths,
 * so that a search can look energies up instead of recomputing them. The tables are flat, with the
 * voltage index running fastest, which is the order the class's lookups rely on. Separately, the
 * counters of a cache pair become a run summary whose bus widths can be set again and again while
 * its cache figures stay in place.
 */
#include "explorer/front_figures.h"

#include "core/parameters.h"
#include "mipsvm/platform.h"

namespace corvida {
namespace {

CacheSummary cacheSummary(const CacheShape& shape, const CacheCounts& counts) {
    CacheSummary c;
    c.size = static_cast<uint32_t>(shape.size);
    c.lineSize = static_cast<uint32_t>(shape.line);
    c.assoc = static_cast<uint32_t>(shape.assoc);
    c.reads = counts.reads;
    c.writes = counts.writes;
    c.readMisses = counts.readMisses;
    c.writeMisses = counts.writeMisses;
    c.writeBacks = counts.writeBacks;
    return c;
}

// Inverse of widthIndex: index 2 gives 4 << 2 = 16.
uint32_t widthOf(int index) {
    return 4u << index;
}

} // namespace

FigureModel::FigureModel(const SpaceCounters& counters, const ValueList& voltages)
    : nv_(voltages.count) {
    for (size_t v = 0; v < nv_; ++v) {
        const double volts = tenthsToVolts(voltages.values[v]);
        volts_.push_back(volts);
        speed_.push_back(corvida::speed(volts));
    }
    // Counts are matched to shapes by position. With 3 voltages, shape 2 at voltage 1 lands at 2 *
    // 3 + 1 = 7.
    for (size_t s = 0; s < counters.ishapes.size(); ++s)
        for (size_t v = 0; v < nv_; ++v)
            icache_.push_back(
                cacheEnergy(cacheSummary(counters.ishapes[s], counters.icounts[s]), volts_[v]));
    for (size_t s = 0; s < counters.dshapes.size(); ++s)
        for (size_t v = 0; v < nv_; ++v)
            dcache_.push_back(
                cacheEnergy(cacheSummary(counters.dshapes[s], counters.dcounts[s]), volts_[v]));
    // With one transition the model's product is its factor itself (1 * x == x exactly).
    BusSummary bus;
    bus.dataTransitions = 1;
    bus.addrTransitions = 0;
    for (int dw = 0; dw < kWidthCount; ++dw)
        for (int aw = 0; aw < kWidthCount; ++aw)
            for (size_t v = 0; v < nv_; ++v) {
                bus.dataWidth = widthOf(dw);
                bus.addrWidth = widthOf(aw);
                // With 3 voltages, data width 8, address width 32 and voltage 1 land at (1 * 4 +
                // 3) * 3 + 1 = 22.
                bus_.push_back(busEnergy(bus, volts_[v]));
            }
}

RunSummary pairSummary(const SpaceCounters& counters, size_t ishape, size_t dshape) {
    RunSummary s;
    s.weightedRecords = counters.weightedRecords;
    s.icache = cacheSummary(counters.ishapes[ishape], counters.icounts[ishape]);
    s.dcache = cacheSummary(counters.dshapes[dshape], counters.dcounts[dshape]);
    return s;
}

void setBusWidths(RunSummary& summary, const int widths[6]) {
    BusSummary* buses[3] = {&summary.ciBus, &summary.cdBus, &summary.memBus};
    for (int b = 0; b < 3; ++b) {
        buses[b]->dataWidth = widthOf(widths[2 * b]);
        buses[b]->addrWidth = widthOf(widths[2 * b + 1]);
    }
}

} // namespace corvida

#include "explorer/front_figures.h"

#include "core/parameters.h"
#include "mipsvm/platform.h"
#include "mipsvm/power_constants.h"

namespace corvida {

// Each factor is read back from the model with a count of one: n * factor is then exactly
// the model's own product.
FigureModel::FigureModel(const SpaceCounters& counters, const ValueList& voltages)
    : nv_(voltages.count) {
    for (size_t v = 0; v < nv_; ++v) {
        const double volts = tenthsToVolts(voltages.values[v]);
        volts_.push_back(volts);
        speed_.push_back(corvida::speed(volts));
        memFactor_.push_back(memEnergy(1, volts));
    }
    Cache cache;
    cache.writes = cache.readMisses = cache.writeMisses = 0;
    cache.reads = 1;
    for (const auto* shapes : {&counters.ishapes, &counters.dshapes}) {
        std::vector<double>& table = shapes == &counters.ishapes ? icache_ : dcache_;
        for (const CacheShape& shape : *shapes)
            for (size_t v = 0; v < nv_; ++v) {
                cache.size = static_cast<uint32_t>(shape.size);
                cache.lineSize = static_cast<uint32_t>(shape.line);
                cache.assoc = static_cast<uint32_t>(shape.assoc);
                cache.voltage = volts_[v];
                table.push_back(cache.energy());
            }
    }
    Bus bus;
    bus.dataTransitions = 1;
    bus.addrTransitions = 0;
    for (int dw = 0; dw < kWidthCount; ++dw)
        for (int aw = 0; aw < kWidthCount; ++aw)
            for (size_t v = 0; v < nv_; ++v) {
                bus.data.width = 4u << dw;
                bus.addr.width = 4u << aw;
                bus.voltage = volts_[v];
                bus_.push_back(bus.energy());
            }
}

double cycleCount(const CacheCounts& ic, const CacheCounts& dc, const int widths[6]) {
    using model::missPenalty;
    uint32_t beats[6];
    for (int k = 0; k < 6; ++k)
        beats[k] = 32 / (4u << widths[k]);
    double cycles = ic.reads;
    cycles += missPenalty * ic.readMisses;
    cycles += missPenalty * dc.readMisses;
    cycles += missPenalty * dc.writeMisses;
    cycles += beats[0] * ic.reads;
    cycles += beats[1] * ic.reads;
    cycles += beats[2] * dc.reads;
    cycles += beats[3] * dc.reads;
    cycles += beats[2] * dc.writes;
    cycles += beats[3] * dc.writes;
    cycles += beats[4] * ic.readMisses;
    cycles += beats[5] * ic.readMisses;
    cycles += beats[4] * dc.readMisses;
    cycles += beats[5] * dc.readMisses;
    cycles += beats[4] * dc.writeBacks;
    cycles += beats[5] * dc.writeBacks;
    return cycles;
}

double cpuEnergy(double weightedRecords, const CacheCounts& ic, const CacheCounts& dc,
                 double volts) {
    double switched = weightedRecords;
    switched += 0.5 * ic.readMisses;
    switched += 0.5 * dc.readMisses;
    switched += 0.5 * dc.writeMisses;
    return switched * 1024 * model::capUnit * volts * volts * 0.5;
}

uint32_t memWords(const CacheShape& is, const CacheCounts& ic, const CacheShape& ds,
                  const CacheCounts& dc) {
    const uint32_t iLine = static_cast<uint32_t>(is.line), dLine = static_cast<uint32_t>(ds.line);
    const uint32_t reads = (iLine / 4) * ic.readMisses + (dLine / 4) * dc.readMisses;
    const uint32_t writes = (dLine / 4) * dc.writeBacks;
    return reads + writes;
}

} // namespace corvida

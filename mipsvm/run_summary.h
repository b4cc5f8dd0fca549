#pragma once
// What the power and timing model needs from one finished run under one configuration: plain
// counters and shapes, no model state. The platform fills one from its own models; the
// evaluation engine fills one per configuration from models it shares between configurations.
// statisticsOf turns it into the run's figures, so both paths compute them with the same code.

#include <cstdint>

namespace corvida {

struct CacheSummary {
    uint32_t size = 0, lineSize = 0, assoc = 0;
    uint32_t reads = 0, writes = 0, readMisses = 0, writeMisses = 0, writeBacks = 0;
};

struct BusSummary {
    uint32_t dataWidth = 32, addrWidth = 32;
    uint32_t dataTransitions = 0, addrTransitions = 0;
};

struct RunSummary {
    // Executed records weighted by their type (3 for memory records and lui, 2 otherwise),
    // summed in type order as the processor energy needs it.
    double weightedRecords = 0;
    CacheSummary icache, dcache;
    BusSummary ciBus, cdBus, memBus;
    double voltage = 3.3;

    // Words read from and written to memory (32-bit arithmetic, as the counters are).
    uint32_t memReads() const;
    uint32_t memWrites() const;
};

struct RunStatistics {
    // Average powers in watts.
    double cpuPower = 0, icachePower = 0, dcachePower = 0, ciBusPower = 0, cdBusPower = 0,
           memBusPower = 0, memPower = 0, totalPower = 0;
    double time = 0;     // seconds
    uint64_t cycles = 0; // exact
};

RunStatistics statisticsOf(const RunSummary& s);

// Pieces of statisticsOf, for callers that evaluate many configurations sharing most counters.
// Clock cycles: 16 products of counters, each formed in 32 bits, summed in a fixed order.
double cycleCount(const RunSummary& s);
// The total power: each of the seven energies (report order: processor, instruction cache,
// data cache, the three buses, memory) divided by the time, summed in that order.
double totalPowerOf(const double (&energies)[7], double time);

// Pieces of the model, shared with the models' own energy() functions.
double cacheEnergy(const CacheSummary& c, double voltage);
double busEnergy(const BusSummary& b, double voltage);
double cpuEnergy(double weightedRecords, const CacheSummary& icache, const CacheSummary& dcache,
                 double voltage);
// Weight of one executed record of the given type.
uint32_t recordWeight(int type);
// Sum of weight * count over the types, in type order.
double weightedRecordCount(const uint32_t* execCount);

} // namespace corvida

// The power, energy and timing model: applied once a run has finished, to what the processor,
// caches and buses counted. Products of counters are formed in unsigned 32 bits before they
// become doubles, so the figures match those of stored result files digit for digit.
#include "platform.h"
#include "power_constants.h"
#include "run_summary.h"

#include <cmath>

namespace corvida {

namespace {

// Memory-bus cycles per word for a line group of width w bits.
uint32_t beats(uint32_t width) {
    return 32 / width;
}

double log2(double x) {
    return std::log(x) / std::log(2.0);
}

double cycleCount(const RunSummary& s) {
    using model::missPenalty;
    const CacheSummary& icache = s.icache;
    const CacheSummary& dcache = s.dcache;
    double cycles = icache.reads; // one per executed record
    cycles += missPenalty * icache.readMisses;
    cycles += missPenalty * dcache.readMisses;
    cycles += missPenalty * dcache.writeMisses;
    cycles += beats(s.ciBus.dataWidth) * icache.reads;
    cycles += beats(s.ciBus.addrWidth) * icache.reads;
    cycles += beats(s.cdBus.dataWidth) * dcache.reads;
    cycles += beats(s.cdBus.addrWidth) * dcache.reads;
    cycles += beats(s.cdBus.dataWidth) * dcache.writes;
    cycles += beats(s.cdBus.addrWidth) * dcache.writes;
    // The memory bus is charged once per miss or write-back, not once per word of the line.
    cycles += beats(s.memBus.dataWidth) * icache.readMisses;
    cycles += beats(s.memBus.addrWidth) * icache.readMisses;
    cycles += beats(s.memBus.dataWidth) * dcache.readMisses;
    cycles += beats(s.memBus.addrWidth) * dcache.readMisses;
    cycles += beats(s.memBus.dataWidth) * dcache.writeBacks;
    cycles += beats(s.memBus.addrWidth) * dcache.writeBacks;
    return cycles;
}

} // namespace

double speed(double volts) {
    const double overdrive = volts - model::vThreshold;
    return overdrive * overdrive / volts * model::speedFactor;
}

double memEnergy(uint32_t n, double volts) {
    return n * (1024 * model::capUnit * volts * volts * 0.5);
}

uint32_t recordWeight(int type) {
    return isHeavy(type) ? 3 : 2;
}

double weightedRecordCount(const uint32_t* execCount) {
    double switched = 0;
    for (int type = 0; type < kInstructionTypeCount; ++type)
        switched += recordWeight(type) * execCount[type];
    return switched;
}

double cpuEnergy(double weightedRecords, const CacheSummary& icache, const CacheSummary& dcache,
                 double voltage) {
    double switched = weightedRecords;
    switched += 0.5 * icache.readMisses;
    switched += 0.5 * dcache.readMisses;
    switched += 0.5 * dcache.writeMisses;
    return switched * 1024 * model::capUnit * voltage * voltage * 0.5;
}

double cacheEnergy(const CacheSummary& c, double voltage) {
    using namespace model;
    const double lineBits = log2(c.lineSize);
    const uint32_t sets = c.size / (c.lineSize * c.assoc);
    const double setBits = log2(sets);
    const double tagBits = 32 - setBits - lineBits;

    const double x = 2.0 * c.assoc * (2 + tagBits + 8.0 * c.lineSize);
    const double ea =
        0.5 * x * capUnit + x * scaleCache * capLine + 0.5 * x * sets * scaleCache * capLine;
    const double eb = c.assoc * tagBits * 4 * capUnit;
    const double ec = std::pow(2.0, setBits) * 0.5 * capUnit;
    const double perAccess = (ea + eb + ec) * voltage * voltage * 0.5;

    const uint32_t accesses = c.reads + c.writes + c.readMisses + c.writeMisses;
    return accesses * perAccess;
}

double busEnergy(const BusSummary& b, double voltage) {
    using namespace model;
    const uint32_t transitions = b.dataTransitions + b.addrTransitions;
    const double perTransition =
        (b.dataWidth + b.addrWidth) * scaleBus / scaleCache * capLine * voltage * voltage * 0.5;
    return transitions * perTransition;
}

// Lines brought in by write misses are moved but not counted as memory reads.
uint32_t RunSummary::memReads() const {
    return (icache.lineSize / 4) * icache.readMisses + (dcache.lineSize / 4) * dcache.readMisses;
}

uint32_t RunSummary::memWrites() const {
    return (dcache.lineSize / 4) * dcache.writeBacks;
}

RunStatistics statisticsOf(const RunSummary& s) {
    RunStatistics r;
    r.cpuPower = cpuEnergy(s.weightedRecords, s.icache, s.dcache, s.voltage);
    r.icachePower = cacheEnergy(s.icache, s.voltage);
    r.dcachePower = cacheEnergy(s.dcache, s.voltage);
    r.ciBusPower = busEnergy(s.ciBus, s.voltage);
    r.cdBusPower = busEnergy(s.cdBus, s.voltage);
    r.memBusPower = busEnergy(s.memBus, s.voltage);
    r.memPower = memEnergy(s.memReads() + s.memWrites(), s.voltage);

    const double cycles = cycleCount(s);
    r.cycles = static_cast<uint64_t>(cycles); // a sum of 16 words: exact in a double
    r.time = cycles / speed(s.voltage);

    // The fields held energies so far; dividing by the time makes them average powers.
    r.totalPower = 0;
    for (double* power : {&r.cpuPower, &r.icachePower, &r.dcachePower, &r.ciBusPower, &r.cdBusPower,
                          &r.memBusPower, &r.memPower}) {
        *power /= r.time;
        r.totalPower += *power;
    }
    return r;
}

double Platform::cpuEnergy() const {
    return corvida::cpuEnergy(weightedRecordCount(execCount), icache.summary(), dcache.summary(),
                              voltage);
}

uint32_t Platform::memReads() const {
    return summary().memReads();
}

uint32_t Platform::memWrites() const {
    return summary().memWrites();
}

RunSummary Platform::summary() const {
    RunSummary s;
    s.weightedRecords = weightedRecordCount(execCount);
    s.icache = icache.summary();
    s.dcache = dcache.summary();
    s.ciBus = ciBus.summary();
    s.cdBus = cdBus.summary();
    s.memBus = memBus.summary();
    s.voltage = voltage;
    return s;
}

void Platform::computeStatistics() {
    const RunStatistics r = statisticsOf(summary());
    cpuPower = r.cpuPower;
    icachePower = r.icachePower;
    dcachePower = r.dcachePower;
    ciBusPower = r.ciBusPower;
    cdBusPower = r.cdBusPower;
    memBusPower = r.memBusPower;
    memPower = r.memPower;
    totalPower = r.totalPower;
    time = r.time;
    cycles_ = r.cycles;
}

} // namespace corvida

// The power, energy and timing model: applied once a run has finished, to what the processor,
// caches and buses counted. Products of counters are formed in unsigned 32 bits before they
// become doubles, so the figures match those of stored result files digit for digit.
#include "platform.h"
#include "power_constants.h"

namespace corvida {

namespace {

// Loads, stores and lui switch more of the processor than the other types.
constexpr bool isHeavyType(int type) {
    switch (type) {
    case LB:
    case LBU:
    case LH:
    case LHU:
    case LW:
    case LUI:
    case SB:
    case SH:
    case SW:
    case L_D:
    case L_S:
    case S_D:
    case S_S: return true;
    default: return false;
    }
}

// Memory-bus cycles per word for a line group of width w bits.
uint32_t beats(const LineGroup& group) {
    return 32 / group.width;
}

double cycleCount(const Cache& icache, const Cache& dcache, const Bus& ciBus, const Bus& cdBus,
                  const Bus& memBus) {
    using model::missPenalty;
    double cycles = icache.reads; // one per executed record
    cycles += missPenalty * icache.readMisses;
    cycles += missPenalty * dcache.readMisses;
    cycles += missPenalty * dcache.writeMisses;
    cycles += beats(ciBus.data) * icache.reads;
    cycles += beats(ciBus.addr) * icache.reads;
    cycles += beats(cdBus.data) * dcache.reads;
    cycles += beats(cdBus.addr) * dcache.reads;
    cycles += beats(cdBus.data) * dcache.writes;
    cycles += beats(cdBus.addr) * dcache.writes;
    // The memory bus is charged once per miss or write-back, not once per word of the line.
    cycles += beats(memBus.data) * icache.readMisses;
    cycles += beats(memBus.addr) * icache.readMisses;
    cycles += beats(memBus.data) * dcache.readMisses;
    cycles += beats(memBus.addr) * dcache.readMisses;
    cycles += beats(memBus.data) * dcache.writeBacks;
    cycles += beats(memBus.addr) * dcache.writeBacks;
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

double Platform::cpuEnergy() const {
    double switched = 0;
    for (int type = 0; type < kInstructionTypeCount; ++type) {
        const uint32_t weight = isHeavyType(type) ? 3 : 2;
        switched += weight * execCount[type];
    }
    switched += 0.5 * icache.readMisses;
    switched += 0.5 * dcache.readMisses;
    switched += 0.5 * dcache.writeMisses;
    return switched * 1024 * model::capUnit * voltage * voltage * 0.5;
}

// Lines brought in by write misses are moved but not counted as memory reads.
uint32_t Platform::memReads() const {
    return (icache.lineSize / 4) * icache.readMisses + (dcache.lineSize / 4) * dcache.readMisses;
}

uint32_t Platform::memWrites() const {
    return (dcache.lineSize / 4) * dcache.writeBacks;
}

void Platform::computeStatistics() {
    cpuPower = cpuEnergy();
    icachePower = icache.energy();
    dcachePower = dcache.energy();
    ciBusPower = ciBus.energy();
    cdBusPower = cdBus.energy();
    memBusPower = memBus.energy();
    memPower = memEnergy(memReads() + memWrites(), voltage);

    const double cycles = cycleCount(icache, dcache, ciBus, cdBus, memBus);
    cycles_ = static_cast<uint64_t>(cycles); // a sum of 16 words: exact in a double
    time = cycles / speed(voltage);

    // The fields held energies so far; dividing by the time makes them average powers.
    totalPower = 0;
    for (double* power : {&cpuPower, &icachePower, &dcachePower, &ciBusPower, &cdBusPower,
                          &memBusPower, &memPower}) {
        *power /= time;
        totalPower += *power;
    }
}

} // namespace corvida

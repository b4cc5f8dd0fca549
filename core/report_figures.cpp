// figuresOf, declared in report_format.h: the figures of a finished run as the result files
// print them, from the platform or from the evaluation engine's record.
#include "evaluation.h"
#include "mipsvm/platform.h"
#include "report_format.h"

namespace corvida {

// Reads the figures straight from the platform, so it has to be called after the run and before
// the platform is changed. Both overloads fill the same structure, which lets the row functions
// work without knowing the source.
ReportFigures figuresOf(const Platform& p) {
    ReportFigures f{};
    // The instruction cache fills slots 0 to 2 and the data cache slots 3 to 5: for i = 1, the
    // line size goes to 3 * 1 + 1 = 4.
    const Cache* caches[2] = {&p.icache, &p.dcache};
    for (int i = 0; i < 2; ++i) {
        f.cache[3 * i] = static_cast<int32_t>(caches[i]->size);
        f.cache[3 * i + 1] = static_cast<int32_t>(caches[i]->lineSize);
        f.cache[3 * i + 2] = static_cast<int32_t>(caches[i]->assoc);
    }
    const Bus* buses[3] = {&p.ciBus, &p.cdBus, &p.memBus};
    for (int i = 0; i < 3; ++i) {
        f.bus[i][0] = static_cast<int32_t>(buses[i]->data.width);
        f.bus[i][1] = buses[i]->data.code;
        f.bus[i][2] = static_cast<int32_t>(buses[i]->addr.width);
        f.bus[i][3] = buses[i]->addr.code;
    }
    f.voltage = p.voltage;
    // The order is that of the power columns in the rep header; changing it would put values under
    // the wrong titles.
    const double power[7] = {p.cpuPower,   p.icachePower, p.dcachePower, p.ciBusPower,
                             p.cdBusPower, p.memBusPower, p.memPower};
    for (int i = 0; i < 7; ++i)
        f.power[i] = power[i];
    const uint32_t counts[6] = {p.icache.reads,      p.icache.readMisses, p.dcache.reads,
                                p.dcache.readMisses, p.dcache.writes,     p.dcache.writeMisses};
    for (int i = 0; i < 6; ++i)
        f.cacheCounts[i] = counts[i];
    f.memReads = p.memReads();
    f.memWrites = p.memWrites();
    // The clock is computed from the voltage, in hertz, as deriveFigures divides it by 1000000 to
    // get MHz.
    f.clockHz = speed(p.voltage);
    f.totalPower = p.totalPower;
    f.time = p.time;
    return f;
}

// Combines three sources: cache and bus settings come from the configuration, voltage and access
// counts from the record's counters, powers and time from its figures.
ReportFigures figuresOf(const Configuration& c, const ConfigurationRecord& record) {
    ReportFigures f{};
    for (int i = 0; i < 6; ++i)
        f.cache[i] = c[ICacheSize + i];
    // Four consecutive parameters describe each bus: i = 1, k = 2 reads CpuIBusWidth + 6, the
    // address width of the second bus.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            f.bus[i][k] = c[CpuIBusWidth + 4 * i + k];
    const RunSummary& s = record.counters;
    const RunStatistics& r = record.figures;
    f.voltage = s.voltage;
    const double power[7] = {r.cpuPower,   r.icachePower, r.dcachePower, r.ciBusPower,
                             r.cdBusPower, r.memBusPower, r.memPower};
    for (int i = 0; i < 7; ++i)
        f.power[i] = power[i];
    const uint32_t counts[6] = {s.icache.reads,      s.icache.readMisses, s.dcache.reads,
                                s.dcache.readMisses, s.dcache.writes,     s.dcache.writeMisses};
    for (int i = 0; i < 6; ++i)
        f.cacheCounts[i] = counts[i];
    f.memReads = s.memReads();
    f.memWrites = s.memWrites();
    f.clockHz = speed(s.voltage);
    // Copied from the record, not added up again from the seven parts.
    f.totalPower = r.totalPower;
    f.time = r.time;
    return f;
}

} // namespace corvida

// figuresOf, declared in report_format.h: the figures of a finished run as the result files
// print them, from the platform or from the evaluation engine's record.
#include "evaluation.h"
#include "mipsvm/platform.h"
#include "report_format.h"

namespace corvida {

namespace {

// The voltage, powers, counts, speed and time of a run, from its counters (the platform or a
// RunSummary) and its power and time figures (the platform or a RunStatistics).
template <class Counters, class Figures>
void addRunFigures(const Counters& s, const Figures& r, ReportFigures& f) {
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
    f.totalPower = r.totalPower;
    f.time = r.time;
}

} // namespace

ReportFigures figuresOf(const Platform& p) {
    ReportFigures f{};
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
    addRunFigures(p, p, f);
    return f;
}

ReportFigures figuresOf(const Configuration& c, const ConfigurationRecord& record) {
    ReportFigures f{};
    for (int i = 0; i < 6; ++i)
        f.cache[i] = c[ICacheSize + i];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            f.bus[i][k] = c[CpuIBusWidth + 4 * i + k];
    addRunFigures(record.counters, record.figures, f);
    return f;
}

} // namespace corvida

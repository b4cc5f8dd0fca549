#pragma once
// The fields of a rep row and of a par row, in their order, for every kind of line that writes
// them (the text files' fixed columns and the CSV files): one list, so the formats cannot drift
// apart. A line takes integer(), real() and bus(data width, data code, address width, address
// code).

#include "configuration.h"
#include "report_format.h"

namespace corvida {

template <class Line> void writeRepFields(const ReportFigures& f, Line& line) {
    for (int32_t v : f.cache)
        line.integer(v);
    for (const auto& b : f.bus)
        line.bus(b[0], b[1], b[2], b[3]);
    line.real(f.voltage);
    for (double p : f.power)
        line.real(p);
    for (uint32_t n : f.cacheCounts)
        line.integer(n);
    line.integer(f.memReads);
    line.integer(f.memWrites);
    const DerivedFigures d = deriveFigures(f);
    line.real(d.speedMHz);
    line.real(d.cycles);
    line.real(f.totalPower);
    line.real(f.time);
    line.real(d.energy);
    line.real(d.energyDelay);
}

template <class Line>
void writeParFields(const Configuration& c, double power, double time, Line& line) {
    for (int p = ICacheSize; p <= DCacheAssoc; ++p)
        line.integer(c[p]);
    for (int p = CpuIBusWidth; p <= MemBusWidth; p += 4)
        line.bus(c[p], c[p + 1], c[p + 2], c[p + 3]);
    line.real(c.volts());
    line.real(power);
    line.real(time);
    line.real(energyOf(power, time));
    line.real(energyDelayOf(power, time));
}

} // namespace corvida

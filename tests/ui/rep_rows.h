#pragma once
// Rep lines as the jobs write them, for the workbench's window and plot tests.

#include "core/report_format.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace corvida::ui::test {

// A configuration that differs from the default in i$ size and voltage.
inline QByteArray repRow(int iSize, double volts, double power, double time) {
    ReportFigures f{};
    const int32_t cache[6] = {iSize, 16, 1, 32768, 16, 1};
    std::copy(std::begin(cache), std::end(cache), f.cache);
    for (auto& bus : f.bus) {
        bus[0] = bus[2] = 32;
        bus[1] = bus[3] = 0;
    }
    f.voltage = volts;
    f.clockHz = 1e8;
    f.totalPower = power;
    f.time = time;
    ReportLine line;
    formatRepRow(f, line);
    return QByteArray(line.view().data(), qsizetype(line.view().size())) + "\n";
}

} // namespace corvida::ui::test

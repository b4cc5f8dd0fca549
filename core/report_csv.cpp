/*
 * Builds the comma-separated header and rows of the two result files. CsvLine appends fields to a
 * fixed buffer and places the commas; the two row functions decide which values go in and in which
 * order. Headers come from the parameter identifiers followed by a list of figure names, so a row
 * has to add its fields in that same sequence. Computed figures come from the functions the text
 * rows use, which keeps both forms in agreement.
 */
#include "report_csv.h"

#include <charconv>
#include <cstring>
#include <string>

namespace corvida {
namespace {

// The order must match what formatRepCsvRow writes after the voltage: 7 powers, 6 cache counts, 2
// memory counts, then speed, cycles and the 4 totals, 21 in all.
constexpr const char* kFigureNames[] = {
    "CpuPower",
    "ICachePower",
    "DCachePower",
    "CpuIBusPower",
    "CpuDBusPower",
    "MemBusPower",
    "MemPower",
    "ICacheReads",
    "ICacheReadMisses",
    "DCacheReads",
    "DCacheReadMisses",
    "DCacheWrites",
    "DCacheWriteMisses",
    "MemReads",
    "MemWrites",
    "SpeedMHz",
    "Cycles",
    "Power",
    "Time",
    "Energy",
    "EnergyDelay",
};
constexpr const char* kParFigureNames[] = {"Power", "Time", "Energy", "EnergyDelay"};

template <size_t N> std::string headerOf(const char* const (&figures)[N]) {
    std::string header;
    for (int p = 0; p < kParameterCount; ++p) {
        if (p) header += ',';
        header += parameterIdentifier(p);
    }
    for (const char* name : figures)
        header += std::string(",") + name;
    return header;
}

std::string_view codeLabel(int32_t code) {
    switch (code) {
    case Bi: return "Bi";
    case Gr: return "Gr";
    case In: return "In";
    }
    // An unknown code still fills its column, so the later ones do not shift.
    return "?";
}

// The four bus parameters in parameter order: width, code, address width, address code.
void bus(CsvLine& line, int32_t width, int32_t code, int32_t addrWidth, int32_t addrCode) {
    line.integer(width);
    line.text(codeLabel(code));
    line.integer(addrWidth);
    line.text(codeLabel(addrCode));
}

} // namespace

void CsvLine::separate() {
    // The comma goes in front of a field unless the line is empty, so a row never ends with one.
    if (len_ > 0 && len_ < sizeof buf_) buf_[len_++] = ',';
}

void CsvLine::text(std::string_view s) {
    separate();
    // A field that would overrun the buffer is left out whole, not cut.
    if (len_ + s.size() > sizeof buf_) return;
    std::memcpy(buf_ + len_, s.data(), s.size());
    len_ += s.size();
}

void CsvLine::integer(int64_t v) {
    // Enough for the longest int64_t, which takes 20 characters with its sign.
    char t[24];
    const auto r = std::to_chars(t, t + sizeof t, v);
    text({t, static_cast<size_t>(r.ptr - t)});
}

void CsvLine::real(double v) {
    char t[32];
    const auto r = std::to_chars(t, t + sizeof t, v);
    text({t, static_cast<size_t>(r.ptr - t)});
}

std::string_view repCsvHeader() {
    // Built on the first call and kept, so the returned view stays valid after the call.
    static const std::string header = headerOf(kFigureNames);
    return header;
}

std::string_view parCsvHeader() {
    static const std::string header = headerOf(kParFigureNames);
    return header;
}

void formatRepCsvRow(const ReportFigures& f, CsvLine& line) {
    for (int32_t v : f.cache)
        line.integer(v);
    for (const auto& b : f.bus)
        bus(line, b[0], b[1], b[2], b[3]);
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

void formatParCsvRow(const Configuration& c, double power, double time, CsvLine& line) {
    // Both loops rely on the parameter numbering: the six cache parameters are consecutive, and
    // each bus takes four in a row, so a step of 4 lands on the next bus's width.
    for (int p = ICacheSize; p <= DCacheAssoc; ++p)
        line.integer(c[p]);
    for (int p = CpuIBusWidth; p <= MemBusWidth; p += 4)
        bus(line, c[p], c[p + 1], c[p + 2], c[p + 3]);
    line.real(c.volts());
    line.real(power);
    line.real(time);
    line.real(energyOf(power, time));
    line.real(energyDelayOf(power, time));
}

} // namespace corvida

/*
 * Builds the header and rows of the CSV result files. The shared field templates in
 * report_fields.h call CsvLine once per field or bus, and each value ends up in text(), which adds
 * the comma and copies the bytes. The header names are kept separately here, so their order must
 * follow those templates.
 */
#include "report_csv.h"
#include "report_fields.h"

#include <charconv>
#include <cstring>
#include <string>

namespace corvida {
namespace {

// Follows writeRepFields after the voltage: 7 powers, 6 cache counts, 2 memory counts and 6 run
// figures, 21 names after the 19 parameters.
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
    return "?";
}

} // namespace

void CsvLine::bus(int32_t width, int32_t code, int32_t addrWidth, int32_t addrCode) {
    integer(width);
    text(codeLabel(code));
    integer(addrWidth);
    text(codeLabel(addrCode));
}

void CsvLine::separate() {
    if (len_ > 0 && len_ < sizeof buf_) buf_[len_++] = ',';
}

void CsvLine::text(std::string_view s) {
    separate();
    // A field that would run past the buffer is left out whole, not cut short.
    if (len_ + s.size() > sizeof buf_) return;
    std::memcpy(buf_ + len_, s.data(), s.size());
    len_ += s.size();
}

void CsvLine::integer(int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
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
    // Built once, on the first call; being static, it keeps the returned view valid.
    static const std::string header = headerOf(kFigureNames);
    return header;
}

std::string_view parCsvHeader() {
    static const std::string header = headerOf(kParFigureNames);
    return header;
}

void formatRepCsvRow(const ReportFigures& f, CsvLine& line) {
    writeRepFields(f, line);
}

void formatParCsvRow(const Configuration& c, double power, double time, CsvLine& line) {
    writeParFields(c, power, time, line);
}

} // namespace corvida

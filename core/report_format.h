#pragma once
// Text layout of the result files: every field right-aligned in 14 characters, integers in
// decimal, floating values with 4 significant digits in the general format and a signed
// three-digit exponent (3.432e-007), buses as "%d(%d)/%d(%d)".

#include "configuration.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvida {

constexpr int kFieldWidth = 14;
constexpr int kRepColumns = 31;
constexpr int kParColumns = 14;

// Builds one line in a fixed buffer, so that a row costs no allocation and reaches its stream
// in a single write.
class ReportLine {
  public:
    void text(std::string_view s);
    void integer(int64_t v);
    void real(double v);
    void bus(int32_t dataWidth, int32_t dataCode, int32_t addrWidth, int32_t addrCode);

    std::string_view view() const { return {buf_, len_}; }
    size_t size() const { return len_; }

  private:
    // The field whose n characters start at `at`, right-aligned; `at` must follow kFieldWidth
    // spaces.
    void padded(const char* at, size_t n);

    char buf_[kRepColumns * 64];
    size_t len_ = 0;
};

// A floating value as the result files print it: "3.3", "0.0001235", "3.432e-007".
// `out` must hold at least 32 characters; returns the length.
size_t formatReal(double v, char* out);
// The same through the C library's printf: the straightforward form, kept for comparison.
size_t formatRealByPrintf(double v, char* out);
// The same through std::to_chars with a precision: the general path formatReal takes for values
// its quick digits do not cover.
size_t formatRealByCharconv(double v, char* out);

// Header lines, without the line end.
std::string_view repHeader();
std::string_view parHeader();

// Everything a rep row shows, read from the platform after its run.
struct ReportFigures {
    int32_t cache[6];  // i$ size, line, assoc, d$ size, line, assoc
    int32_t bus[3][4]; // C-I$, C-D$, $-M: data width, data code, address width, address code
    double voltage;
    double power[7];         // C, I$, D$, C-I$-Bus, C-D$-Bus, $-M-Bus, M
    uint32_t cacheCounts[6]; // I$-R, I$-R-Miss, D$-R, D$-R-Miss, D$-W, D$-W-Miss
    uint32_t memReads;
    uint32_t memWrites;
    double clockHz;
    double totalPower;
    double time;
};

// The figures a rep row computes from the others; the text and CSV rows both use these.
struct DerivedFigures {
    double speedMHz;
    double cycles; // the true cycle count, rounded to nearest
    double energy;
    double energyDelay;
};
DerivedFigures deriveFigures(const ReportFigures& f);
constexpr double energyOf(double power, double time) {
    return power * time;
}
constexpr double energyDelayOf(double power, double time) {
    return power * time * time;
}

class Platform;
struct ConfigurationRecord;
// The figures of the platform's configuration and its last run.
ReportFigures figuresOf(const Platform& platform);
// The figures of a configuration from its record.
ReportFigures figuresOf(const Configuration& c, const ConfigurationRecord& record);

void formatRepRow(const ReportFigures& f, ReportLine& line);
// Title of rep column i (0 to 30).
std::string_view repTitle(int i);
void formatParRow(const Configuration& c, double power, double time, ReportLine& line);

} // namespace corvida

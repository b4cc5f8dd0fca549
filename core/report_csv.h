#pragma once
// The result files in comma-separated form (NAME.rep.csv, NAME.par.csv): a header row, then one
// row per row of the text file. The 19 parameters are separate columns (bus codes as their labels
// Bi/Gr/In, the voltage in volts); every number is the shortest text that reads back to the very
// double the text row was printed from.

#include "configuration.h"
#include "report_format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvida {

// Builds one row in a fixed buffer: no allocation per row.
class CsvLine {
  public:
    void text(std::string_view s);
    void integer(int64_t v);
    // Shortest round-trip form ("0.1", "3.432e-07", "2.8").
    void real(double v);
    // Width, code label, address width, address code label: four fields.
    void bus(int32_t width, int32_t code, int32_t addrWidth, int32_t addrCode);

    std::string_view view() const { return {buf_, len_}; }

  private:
    void separate();

    char buf_[1024];
    size_t len_ = 0;
};

// Header rows, without the line end.
std::string_view repCsvHeader();
std::string_view parCsvHeader();

void formatRepCsvRow(const ReportFigures& f, CsvLine& line);
void formatParCsvRow(const Configuration& c, double power, double time, CsvLine& line);

} // namespace corvida

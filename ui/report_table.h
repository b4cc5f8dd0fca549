#pragma once
// Reads the text of a rep or par file back into rows of fields, and picks the rows that no other
// row beats in both execution time and total power.

#include <string>
#include <string_view>
#include <vector>

namespace corvida::ui {

// A result file as text: the header's titles and, for every complete line, its fields.
struct ReportTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;

    // Column of a title, or -1 when the header has no such title.
    int column(std::string_view title) const;
};

// Splits the text into the header and the data lines. Fields are separated by the padding
// spaces of the fixed-width columns (no field contains a space). A line whose field count differs
// from the header's (a line cut short by an aborted job, say) is skipped.
ReportTable parseReport(std::string_view text);

// One configuration placed by its run's time (seconds) and total power (watts).
struct TimePowerPoint {
    double time = 0;
    double power = 0;
    int row = 0; // index into ReportTable::rows
};

// Rows whose time and power columns both read as numbers. Empty when either title is missing.
std::vector<TimePowerPoint> timePowerPoints(const ReportTable& table);

// The Pareto-optimal points: those for which no other point is at least as good in both time and
// power and better in one. Of points with equal time and power, the first one is kept. The result
// is ordered by ascending time (and so by descending power).
std::vector<TimePowerPoint> paretoFront(std::vector<TimePowerPoint> points);

// The row's configuration (the columns up to "Voltage") and its "Power(W)" and "Time(sec)", one
// "title: value" per line. Without a "Voltage" column, every field of the row.
std::string describeRow(const ReportTable& table, int row);

} // namespace corvida::ui

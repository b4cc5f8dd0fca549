/*
 * Turns the text of a result file into a table of string fields and then works on that table.
 * Numbers are read from the strings only when points are extracted. Each point carries its row
 * index, so one that survives the front selection can be traced back to its row and described.
 * Parsing keeps every row as wide as the header, which lets the later steps index fields by column
 * without a check.
 */
#include "report_table.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace corvida::ui {

namespace {

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
}

bool readNumber(const std::string& text, double& value) {
    // strtod sets errno but does not clear it, hence the reset. The field must be consumed whole,
    // so "12x" fails, and overflow, "inf" and "nan" are rejected as well.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

} // namespace

int ReportTable::column(std::string_view title) const {
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == title) return static_cast<int>(i);
    return -1;
}

ReportTable parseReport(std::string_view text) {
    ReportTable table;
    bool header = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Without a final newline, end is npos and substr takes all the rest, so the last line is
        // still considered.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::vector<std::string> fields = splitFields(line);
        if (fields.empty()) continue;
        if (header) {
            table.titles = std::move(fields);
            header = false;
        } else if (fields.size() == table.titles.size()) {
            table.rows.push_back(std::move(fields));
        }
    }
    return table;
}

std::vector<TimePowerPoint> timePowerPoints(const ReportTable& table) {
    std::vector<TimePowerPoint> points;
    int timeColumn = table.column("Time(sec)");
    int powerColumn = table.column("Power(W)");
    if (timeColumn < 0 || powerColumn < 0) return points;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        TimePowerPoint p;
        // The index counts table rows, not points, so it stays right when a row with an unreadable
        // number is left out.
        p.row = static_cast<int>(r);
        if (readNumber(table.rows[r][timeColumn], p.time) &&
            readNumber(table.rows[r][powerColumn], p.power))
            points.push_back(p);
    }
    return points;
}

std::vector<TimePowerPoint> paretoFront(std::vector<TimePowerPoint> points) {
    // Sorted by time, then power, then file order: a point is optimal exactly when its power is
    // below that of every point before it.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.power < b.power;
    });
    // The strict comparison drops equal points after the first. As (time, power), the sorted
    // points (1,5), (2,3), (2,5), (3,4) leave (1,5) and (2,3).
    std::vector<TimePowerPoint> front;
    for (const TimePowerPoint& p : points)
        if (front.empty() || p.power < front.back().power) front.push_back(p);
    return front;
}

std::string describeRow(const ReportTable& table, int row) {
    std::string text;
    if (row < 0 || static_cast<size_t>(row) >= table.rows.size()) return text;
    const std::vector<std::string>& fields = table.rows[row];
    std::vector<int> columns;
    int voltage = table.column("Voltage");
    int last = voltage >= 0 ? voltage : static_cast<int>(fields.size()) - 1;
    for (int i = 0; i <= last; ++i)
        columns.push_back(i);
    // A title before the voltage column is already listed, so only later ones are added.
    if (voltage >= 0)
        for (const char* title : {"Power(W)", "Time(sec)"})
            if (int c = table.column(title); c > voltage) columns.push_back(c);
    for (int c : columns) {
        if (!text.empty()) text += '\n';
        text += table.titles[c];
        text += ": ";
        text += fields[c];
    }
    return text;
}

} // namespace corvida::ui

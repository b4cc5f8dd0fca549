/*
 * Turns result tables into plot points, picks readable units for them and writes them out as CSV.
 * Points keep the base units of seconds and watts; scaling happens only when a value is formatted,
 * so the CSV is independent of the units on show. Since plotSet skips unusable rows, a point's
 * index may differ from its row, which is stored with it.
 */
#include "plot_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvida::ui {

namespace {

// Without a precision, to_chars gives the shortest text that reads back as the same double, and it
// ignores the locale, so no decimal comma can split a CSV field.
std::string shortest(double v) {
    char text[48];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// Units must be ordered from largest to smallest. For 0.0042 s, seconds give 0.0042 and
// milliseconds 4.2, so ms is chosen. Zero and anything too small for the others end up with the
// last unit.
AxisUnit pickUnit(double largest, const AxisUnit (&units)[4]) {
    for (const AxisUnit& u : units)
        if (largest * u.scale >= 1) return u;
    return units[3];
}

} // namespace

PlotSet plotSet(const ResultTable& table) {
    PlotSet set;
    set.present = true;
    const TableLayout layout(table);
    // The set already counts as present, so a table lacking either column gives an empty set
    // rather than an absent one.
    if (layout.time < 0 || layout.power < 0) return set;
    const ResultColumn& time = table.columns[layout.time];
    const ResultColumn& power = table.columns[layout.power];
    if (time.kind == ColumnKind::Text || power.kind == ColumnKind::Text) return set;
    set.points.reserve(table.rows);
    for (size_t r = 0; r < table.rows; ++r) {
        PlotPoint p;
        p.time = time.values[r];
        p.power = power.values[r];
        if (!std::isfinite(p.time) || !std::isfinite(p.power)) continue;
        p.row = r;
        p.hasConfiguration = rowConfiguration(table, layout, r, p.configuration);
        set.points.push_back(p);
    }
    return set;
}

AxisUnit timeUnit(double largest) {
    static const AxisUnit units[4] = {{1, "s"}, {1e3, "ms"}, {1e6, "\xC2\xB5s"}, {1e9, "ns"}};
    return pickUnit(largest, units);
}

AxisUnit powerUnit(double largest) {
    static const AxisUnit units[4] = {{1, "W"}, {1e3, "mW"}, {1e6, "\xC2\xB5W"}, {1e9, "nW"}};
    return pickUnit(largest, units);
}

AxisUnit energyUnit(double largest) {
    static const AxisUnit units[4] = {{1, "J"}, {1e3, "mJ"}, {1e6, "\xC2\xB5J"}, {1e9, "nJ"}};
    return pickUnit(largest, units);
}

std::string formatWithUnit(double value, const AxisUnit& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g %s", value * unit.scale, unit.symbol);
    return text;
}

std::string plotCsv(const PlotSet& all, const PlotSet& pareto, const PlotSet& exact) {
    std::string csv = "Set";
    for (int p = 0; p < kParameterCount; ++p) {
        csv += ',';
        csv += parameterIdentifier(p);
    }
    csv += ",Power,Time\n";
    const std::pair<const char*, const PlotSet*> sets[] = {
        {"all", &all}, {"pareto", &pareto}, {"exact", &exact}};
    for (auto [name, set] : sets) {
        for (const PlotPoint& point : set->points) {
            csv += name;
            for (int p = 0; p < kParameterCount; ++p) {
                csv += ',';
                // The comma is written regardless, so a point without a configuration keeps its
                // power and time in the right columns.
                if (point.hasConfiguration) csv += parameterValueLabel(p, point.configuration[p]);
            }
            csv += ',' + shortest(point.power) + ',' + shortest(point.time) + '\n';
        }
    }
    return csv;
}

} // namespace corvida::ui

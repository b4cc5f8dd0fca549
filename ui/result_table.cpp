/*
 * Finds which column of a result table holds which parameter, rebuilds a row's configuration from
 * those columns, and formats cells and configurations as text. The layout depends on the titles
 * alone, so one layout serves all rows of a table. A CSV table is looked up with one column per
 * parameter, while a text table packs four bus parameters into one column. Either way a value is
 * accepted only when it is in its parameter's list of legal values.
 */
#include "result_table.h"

#include "core/report_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvida::ui {

namespace {

// Titles of the text files' columns that hold one parameter each.
constexpr std::pair<int, const char*> kTextParameterTitles[] = {
    {ICacheSize, "I$-Size"},   {ICacheLine, "I$-Line"}, {ICacheAssoc, "I$-Assoc"},
    {DCacheSize, "D$-Size"},   {DCacheLine, "D$-Line"}, {DCacheAssoc, "D$-Assoc"},
    {SupplyVoltage, "Voltage"}};
// The text files' bus columns, each for four parameters from `first` on.
constexpr std::pair<int, const char*> kTextBusTitles[] = {
    {CpuIBusWidth, "C-I$-Bus"}, {CpuDBusWidth, "C-D$-Bus"}, {MemBusWidth, "$-M-Bus"}};

bool legalValue(int p, int32_t value) {
    for (int j = 0; j < valueCount(p); ++j)
        if (valueOf(p, j) == value) return true;
    return false;
}

// One parameter from its own column: a label ("Bi", "2.8") or a number (bytes, bits, volts).
bool readParameter(const ResultTable& table, int column, size_t row, int p, int32_t& value) {
    const ResultColumn& c = table.columns[column];
    if (c.kind == ColumnKind::Text) {
        const int j = findValueIndex(p, c.texts[static_cast<size_t>(c.values[row])]);
        if (j < 0) return false;
        value = valueOf(p, j);
        return true;
    }
    const double v = c.values[row];
    // Voltage is kept in tenths, so 2.8 becomes 28. Rounding absorbs a product that lands just
    // beside the whole number. The output is overwritten even when the value turns out not to be
    // legal.
    value = static_cast<int32_t>(std::lround(p == SupplyVoltage ? v * 10 : v));
    return legalValue(p, value);
}

} // namespace

int ResultTable::column(std::string_view title) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].title == title) return static_cast<int>(i);
    return -1;
}

std::string ResultTable::cellText(size_t row, int column) const {
    const ResultColumn& c = columns[column];
    const double v = c.values[row];
    switch (c.kind) {
    case ColumnKind::Text: return c.texts[static_cast<size_t>(v)];
    case ColumnKind::Integer: {
        char text[32];
        // The shortest form used for reals below would show 1000000 as 1e+06, so integers are
        // printed without an exponent.
        std::snprintf(text, sizeof text, "%.0f", v);
        return text;
    }
    case ColumnKind::Real: break;
    }
    char text[48];
    if (fullPrecision) {
        auto [end, ec] = std::to_chars(text, text + sizeof text, v);
        return ec == std::errc() ? std::string(text, end) : std::string();
    }
    return std::string(text, formatReal(v, text));
}

TableLayout::TableLayout(const ResultTable& table) {
    for (int& c : parameter)
        c = -1;
    // Titles are compared whole, so the text files' "Power(W)" does not count as "Power".
    const bool csv = table.column("Power") >= 0;
    power = table.column(csv ? "Power" : "Power(W)");
    time = table.column(csv ? "Time" : "Time(sec)");
    if (csv) {
        for (int p = 0; p < kParameterCount; ++p)
            parameter[p] = table.column(parameterIdentifier(p));
        return;
    }
    for (auto [p, title] : kTextParameterTitles)
        parameter[p] = table.column(title);
    for (int b = 0; b < 3; ++b)
        bus[b] = table.column(kTextBusTitles[b].second);
}

bool TableLayout::hasConfiguration() const {
    for (int p = 0; p < kParameterCount; ++p) {
        if (parameter[p] >= 0) continue;
        // This relies on the bus parameters being numbered in a row, four to a bus, in the order
        // of kTextBusTitles: offset 5 from the first belongs to bus 1.
        const int b = p >= CpuIBusWidth && p <= MemBusAddrCode ? (p - CpuIBusWidth) / 4 : -1;
        if (b < 0 || bus[b] < 0) return false;
    }
    return true;
}

bool rowConfiguration(const ResultTable& table, const TableLayout& layout, size_t row,
                      Configuration& config) {
    // Checks that need no cell come first. A later failure can leave config partly overwritten, so
    // it is valid only when the result is true.
    if (row >= table.rows || !layout.hasConfiguration()) return false;
    for (int p = 0; p < kParameterCount; ++p)
        if (layout.parameter[p] >= 0 &&
            !readParameter(table, layout.parameter[p], row, p, config[p]))
            return false;
    for (int b = 0; b < 3; ++b) {
        // A bus with its own columns was read by the loop above. Otherwise hasConfiguration() has
        // already made sure that bus[b] is an existing column.
        if (layout.parameter[kTextBusTitles[b].first] >= 0) continue;
        const ResultColumn& c = table.columns[layout.bus[b]];
        if (c.kind != ColumnKind::Text) return false;
        int v[4];
        char tail;
        // "8(4)/16(2)" fills v with 8, 4, 16, 2. The fifth conversion succeeds only if something
        // follows the last bracket, so requiring exactly 4 rejects trailing characters as well as
        // short texts.
        if (std::sscanf(c.texts[static_cast<size_t>(c.values[row])].c_str(), "%d(%d)/%d(%d)%c",
                        &v[0], &v[1], &v[2], &v[3], &tail) != 4)
            return false;
        for (int k = 0; k < 4; ++k) {
            const int p = kTextBusTitles[b].first + k;
            if (!legalValue(p, v[k])) return false;
            config[p] = v[k];
        }
    }
    return true;
}

std::string parameterValueLabel(int p, int32_t value) {
    for (int j = 0; j < valueCount(p); ++j)
        if (valueOf(p, j) == value) return valueLabel(p, j);
    // A value outside the parameter's list is shown as a plain number.
    return std::to_string(value);
}

std::string describeConfiguration(const Configuration& config) {
    std::string text;
    for (int p = 0; p < kParameterCount; ++p) {
        if (p > 0) text += ", ";
        text += groupCaption(p);
        text += ' ';
        text += parameterValueLabel(p, config[p]);
    }
    return text;
}

} // namespace corvida::ui

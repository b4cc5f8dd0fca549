#pragma once
// A result file (rep, par or front; text or CSV) read into typed columns: integers and real
// numbers as doubles, anything else (the bus fields, the code labels) as an index into the
// column's distinct texts. A million rows of 31 columns take 8 bytes per cell.

#include "core/configuration.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvida::ui {

enum class ColumnKind { Integer, Real, Text };

struct ResultColumn {
    std::string title;
    ColumnKind kind = ColumnKind::Integer;
    // Integer and Real: the value. Text: the index into `texts`.
    std::vector<double> values;
    std::vector<std::string> texts;
};

struct ResultTable {
    std::vector<ResultColumn> columns;
    size_t rows = 0;
    // Read from full-precision records: reals show in their shortest exact form, not in the
    // four significant digits of the text files.
    bool fullPrecision = false;

    // Column of a title, or -1 when there is none.
    int column(std::string_view title) const;
    // The value as the file shows it (text files) or in its shortest exact form (CSV).
    std::string cellText(size_t row, int column) const;
    // The cell as a number; a Text cell gives its index (which sorts in first-seen order).
    double number(size_t row, int column) const { return columns[column].values[row]; }
};

// Where the columns that matter for plotting and describing sit; -1 when the file lacks one.
struct TableLayout {
    int power = -1;
    int time = -1;
    // The 19 parameters: one column each (CSV), or the text files' grouped columns.
    int parameter[kParameterCount];
    // Text files: the three bus columns "%d(%d)/%d(%d)" hold four parameters each.
    int bus[3] = {-1, -1, -1};

    explicit TableLayout(const ResultTable& table);
    // Whether every parameter of a row can be read back.
    bool hasConfiguration() const;
};

// The configuration of one row; false when a field does not read as a legal value.
bool rowConfiguration(const ResultTable& table, const TableLayout& layout, size_t row,
                      Configuration& config);

// A configuration in the words of the parameter dialog: "i$ size 32K, i$ line 16, ...,
// Supply Voltage 2.8".
std::string describeConfiguration(const Configuration& config);

// The label of value `value` of parameter p, or the number itself when it is no legal value.
std::string parameterValueLabel(int p, int32_t value);

} // namespace corvida::ui

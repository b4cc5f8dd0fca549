#pragma once
// The row order of a result table sorted by one column, in a form a pool thread can run: it
// reads the table only, reports progress and stops when asked.

#include "result_table.h"

#include <functional>
#include <vector>

namespace corvida::ui {

struct SortControl {
    // Thousandths done; called a few dozen times per sort.
    std::function<void(int permille)> progress;
    // True when the caller no longer wants the order; the sort then returns an empty one.
    std::function<bool()> cancelled;
};

// The file rows of `table` ordered by `column`: numbers by value, texts alphabetically, cells
// that are no number (NaN) after every number; equal keys keep the file order in both
// directions. The same order as a stable sort by that key.
std::vector<size_t> sortedRows(const ResultTable& table, int column, bool descending,
                               const SortControl& control = {});

} // namespace corvida::ui

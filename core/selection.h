#pragma once
// The selection of values per parameter that the dialog edits and the drivers walk, its decoding
// into lists of values, and the size of the space it spans.

#include "parameters.h"

#include <array>
#include <cstdint>

namespace corvida {

// 19 rows of 32 flags, row r for parameter r, column j for value index j. A nonzero byte means
// "selected". Columns at and above a row's value count are ignored when read.
struct SelectionGrid {
    uint8_t flags[kParameterCount][kMaxValueCount];

    // The default selection: one value per parameter, so it spans a single configuration.
    SelectionGrid();

    bool isSelected(int p, int j) const { return flags[p][j] != 0; }
    void select(int p, int j, bool on = true) { flags[p][j] = on ? 1 : 0; }
    // Clears row p (an empty row spans no configuration).
    void clearRow(int p);
    // Selects every legal value of row p.
    void selectAll(int p);
};

// The selected values of one parameter in ascending order; only the first `count` are used.
struct ValueList {
    uint32_t count = 0;
    int32_t values[kMaxValueCount] = {};
};

using SelectedValues = std::array<ValueList, kParameterCount>;

SelectedValues decodeSelection(const SelectionGrid& grid);

// Number of configurations the selection spans, as the progress counter holds it: the product
// of the row counts in unsigned 32-bit arithmetic, which wraps above 4294967295.
uint32_t spaceSize(const SelectedValues& selected);
// The same product without wrapping (at most about 6e12).
uint64_t spaceSize64(const SelectedValues& selected);

} // namespace corvida

/*
 * Turns the byte grid into compact value lists and multiplies their lengths into the size of the
 * space. Column order becomes list order, so values[0] is the selected value of lowest index, and
 * one empty row makes both products zero.
 */
#include "selection.h"

#include <cstring>

namespace corvida {

SelectionGrid::SelectionGrid() {
    std::memset(flags, 0, sizeof flags);
    for (int p = 0; p < kParameterCount; ++p)
        flags[p][defaultIndex(p)] = 1;
}

void SelectionGrid::clearRow(int p) {
    std::memset(flags[p], 0, sizeof flags[p]);
}

void SelectionGrid::selectAll(int p) {
    for (int j = 0; j < valueCount(p); ++j)
        flags[p][j] = 1;
}

SelectedValues decodeSelection(const SelectionGrid& grid) {
    SelectedValues selected;
    for (int p = 0; p < kParameterCount; ++p) {
        ValueList& list = selected[p];
        for (int j = 0; j < valueCount(p); ++j)
            if (grid.isSelected(p, j)) list.values[list.count++] = valueOf(p, j);
    }
    return selected;
}

uint32_t spaceSize(const SelectedValues& selected) {
    // Reduction modulo 2^32 makes a true product of 4294967296 come out as 0.
    uint32_t size = 1;
    for (const ValueList& list : selected)
        size *= list.count;
    return size;
}

uint64_t spaceSize64(const SelectedValues& selected) {
    uint64_t size = 1;
    for (const ValueList& list : selected)
        size *= list.count;
    return size;
}

} // namespace corvida

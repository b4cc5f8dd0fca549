#pragma once
// What a front end says about a selection before a job starts: the same sentences in the
// workbench and on the command line.

#include "core/selection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvida {

// The first parameter with no selected value, or -1 when every parameter has one.
int firstUnselectedParameter(const SelectedValues& selected);

// A cache whose first selected size, line size and associativity cannot be built together.
// Every cluster that does not vary that cache holds it at exactly these values, so the
// exploration finds no point at all.
struct UnrealisableCache {
    const char* name; // "instruction cache" or "data cache"
    int32_t size;
    int32_t lineSize;
    int32_t assoc;
};
std::vector<UnrealisableCache> unrealisableFirstCaches(const SelectedValues& selected);

enum class JobKind { Simulate, Explore, Front };

// The warnings to show before a job of this kind on this selection, one sentence each without
// a final stop, empty when there is nothing to say: a space beyond what the 32-bit progress
// counter holds (not for the front, which then counts in steps of several configurations), each
// parameter without a selected value (nothing is then evaluated), and for an exploration a cache
// whose first choice cannot be built (it then finds no point).
std::vector<std::string> selectionWarnings(const SelectionGrid& grid, JobKind job);

} // namespace corvida

#pragma once
// Checks a front end makes on a selection before it starts an exploration.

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

// The lines a front end shows before exploring this selection: a parameter without a selected
// value (the exploration then ends at once with an empty result), or a cache whose first
// choice cannot be built. Empty when there is nothing to say.
std::vector<std::string> explorationWarnings(const SelectionGrid& grid);

} // namespace corvida

#pragma once
// How many configurations of a selection the platform refuses: those with a cache that has less
// room than one line per way. Front ends show it beside the size of the selected space.

#include "selection.h"

#include <cstdint>

namespace corvida {

// Configurations of the selection whose instruction or data cache cannot be built (64 bits, no
// wrapping). Zero when a parameter has no selected value (the space is then empty).
uint64_t refusedConfigurations(const SelectedValues& selected);

} // namespace corvida

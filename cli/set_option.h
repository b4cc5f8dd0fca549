#pragma once
// The command line's "--set NAME=VALUES" selections.

#include "core/selection.h"

#include <string>
#include <string_view>

namespace corvida::cli {

// Applies one "NAME=VALUES" to the grid: VALUES is a comma-separated list of dialog labels,
// "all", or "none" (an empty row). The row is replaced, not extended. On a bad name or label
// returns false and leaves the grid unchanged; `error` then lists the legal names or labels.
bool applySetOption(SelectionGrid& grid, std::string_view option, std::string& error);

// "ICacheSize, ICacheLine, ..." and "128, 256, ..., 64K".
std::string legalParameterNames();
std::string legalValueLabels(int p);

} // namespace corvida::cli

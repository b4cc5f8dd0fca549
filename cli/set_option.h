#pragma once
// The command line's "--set NAME=VALUES" selections.

#include "core/selection.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvida::cli {

// Applies one "NAME=VALUES" to the grid: VALUES is a comma-separated list of values, "all", or
// "none" (an empty row). The row is replaced, not extended. Names and labels match without
// regard to case ("icachesize=1k"); a value may also be given as the number it stands for
// ("1024", "3.3", a bus code's number). On a bad name or value returns false and leaves the
// grid unchanged; `error` then lists the legal names or labels.
bool applySetOption(SelectionGrid& grid, std::string_view option, std::string& error);

// The parameter a "NAME=VALUES" option names, or -1.
int setOptionParameter(std::string_view option);

// Index of the value of parameter p that `text` names (label or number), or -1.
int parseParameterValue(int p, std::string_view text);

// Joins the two-word form "--set NAME VALUES" into "--set NAME=VALUES" (also after
// "--set=NAME"), so that the parser sees one value per --set. Stops at "--".
std::vector<std::string> joinSetArguments(const std::vector<std::string>& args);

// "ICacheSize, ICacheLine, ..." and "128, 256, ..., 64K".
std::string legalParameterNames();
std::string legalValueLabels(int p);

} // namespace corvida::cli

#include "set_option.h"

namespace corvida::cli {

std::string legalParameterNames() {
    std::string names;
    for (int p = 0; p < kParameterCount; ++p) {
        if (p) names += ", ";
        names += parameterIdentifier(p);
    }
    return names;
}

std::string legalValueLabels(int p) {
    std::string labels;
    for (int j = 0; j < valueCount(p); ++j) {
        if (j) labels += ", ";
        labels += valueLabel(p, j);
    }
    return labels + ", all, none";
}

bool applySetOption(SelectionGrid& grid, std::string_view option, std::string& error) {
    const size_t eq = option.find('=');
    const std::string_view name = option.substr(0, eq);
    const int p = findParameter(name);
    if (eq == std::string_view::npos || p < 0) {
        error = "unknown parameter '" + std::string(name) +
                "' in --set; the parameters are: " + legalParameterNames();
        return false;
    }
    const std::string_view values = option.substr(eq + 1);
    const std::string identifier(parameterIdentifier(p));
    SelectionGrid updated = grid;
    updated.clearRow(p);
    if (values == "all") {
        updated.selectAll(p);
    } else if (values != "none") {
        size_t start = 0;
        for (;;) {
            const size_t comma = values.find(',', start);
            const std::string_view label = values.substr(start, comma - start);
            const int j = findValueIndex(p, label);
            if (j < 0) {
                error = "unknown value '" + std::string(label) + "' for " + identifier +
                        "; its values are: " + legalValueLabels(p);
                return false;
            }
            updated.select(p, j);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    grid = updated;
    return true;
}

} // namespace corvida::cli

/*
 * Parses a --set option into changes to one row of a selection grid. joinSetArguments first folds
 * the two-word spelling into one argument; applySetOption then splits that option at its first
 * '=', looks up the name, and resolves each comma-separated item through parseParameterValue.
 * Names and values are both matched against the parameter tables, which also supply the lists in
 * the error texts.
 */
#include "set_option.h"

#include <charconv>
#include <cmath>
#include <strings.h>

namespace corvida::cli {
namespace {

// The sizes are compared first because string views need not end in a null; strncasecmp then stays
// within both.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int findParameterIgnoringCase(std::string_view name) {
    for (int p = 0; p < kParameterCount; ++p)
        if (equalsIgnoringCase(name, parameterIdentifier(p))) return p;
    return -1;
}

// The value a number stands for: bytes, ways, bits or a code's number as such, volts in tenths.
bool numberToValue(int p, std::string_view text, int32_t& value) {
    double number = 0;
    // The whole text must be consumed, so "12x" is refused although 12 parses. from_chars also
    // accepts "inf" and "nan", hence the isfinite test.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return false;
    const double scaled = p == SupplyVoltage ? number * 10 : number;
    const double whole = std::round(scaled);
    // The tolerance absorbs floating-point error from the scaling: a supply voltage of "3.3" gives
    // 33, while "3.35" gives 33.5 and is refused. The 1e9 bound keeps the cast within int32_t.
    if (std::fabs(scaled - whole) > 1e-9 || std::fabs(whole) > 1e9) return false;
    value = static_cast<int32_t>(whole);
    return true;
}

} // namespace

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

int setOptionParameter(std::string_view option) {
    return findParameterIgnoringCase(option.substr(0, option.find('=')));
}

int parseParameterValue(int p, std::string_view text) {
    // Labels are tried before numbers, so text that matches a label is never reinterpreted as a
    // number.
    for (int j = 0; j < valueCount(p); ++j)
        if (equalsIgnoringCase(text, valueLabel(p, j))) return j;
    int32_t value = 0;
    if (!numberToValue(p, text, value)) return -1;
    for (int j = 0; j < valueCount(p); ++j)
        if (valueOf(p, j) == value) return j;
    return -1;
}

bool applySetOption(SelectionGrid& grid, std::string_view option, std::string& error) {
    const size_t eq = option.find('=');
    const std::string_view name = option.substr(0, eq);
    const int p = findParameterIgnoringCase(name);
    // Tested before the general check below, which would report a known name without '=' as
    // unknown.
    if (eq == std::string_view::npos && p >= 0) {
        const std::string identifier(parameterIdentifier(p));
        error = "--set " + identifier + " needs values: write " + identifier +
                "=VALUES, with VALUES from: " + legalValueLabels(p);
        return false;
    }
    if (eq == std::string_view::npos || p < 0) {
        error = "unknown parameter '" + std::string(name) +
                "' in --set; the parameters are: " + legalParameterNames();
        return false;
    }
    const std::string_view values = option.substr(eq + 1);
    const std::string identifier(parameterIdentifier(p));
    // All edits go to a copy, so an error in a later item, after earlier ones were selected,
    // leaves the caller's grid as it was.
    SelectionGrid updated = grid;
    updated.clearRow(p);
    if (equalsIgnoringCase(values, "all")) {
        updated.selectAll(p);
    } else if (!equalsIgnoringCase(values, "none")) {
        size_t start = 0;
        for (;;) {
            const size_t comma = values.find(',', start);
            // Without a further comma, comma is npos and the count is still larger than what
            // remains, so substr stops at the end of values.
            const std::string_view label = values.substr(start, comma - start);
            if (equalsIgnoringCase(label, "all") || equalsIgnoringCase(label, "none")) {
                error = "'" + std::string(label) + "' stands alone in --set " + identifier + "=" +
                        std::string(values) + "; give all, none, or a list of values (" +
                        legalValueLabels(p) + ")";
                return false;
            }
            const int j = parseParameterValue(p, label);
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

std::vector<std::string> joinSetArguments(const std::vector<std::string>& args) {
    std::vector<std::string> joined;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            joined.insert(joined.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const bool bare = arg == "--set";
        const bool attached = arg.rfind("--set=", 0) == 0;
        // Joins only when both words exist and the first can be a name: one holding '=' is already
        // joined, and one starting with '-' is another option. "--set ICacheSize 1k" becomes
        // "--set=ICacheSize=1k".
        if (bare && i + 2 < args.size() && args[i + 1].find('=') == std::string::npos &&
            args[i + 1].rfind("-", 0) != 0) {
            joined.push_back("--set=" + args[i + 1] + "=" + args[i + 2]);
            i += 2;
        } else if (attached && arg.find('=', 6) == std::string::npos && i + 1 < args.size()) {
            // The search above starts at 6, just past "--set=", so that prefix's own '=' does not
            // count as the one before the values.
            joined.push_back(arg + "=" + args[i + 1]);
            i += 1;
        } else {
            joined.push_back(arg);
        }
    }
    return joined;
}

} // namespace corvida::cli

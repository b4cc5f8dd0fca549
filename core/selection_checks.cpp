/*
 * Judges a selection before a job runs and turns what it finds into sentences. selectionWarnings
 * decodes the grid once and derives each check from that decoded copy: the 64-bit size first, then
 * the empty rows, then, for an exploration, the caches. The cache check relies on
 * firstUnselectedParameter to be sure that each list has a first value.
 */
#include "selection_checks.h"

#include "configuration.h"

#include <limits>

namespace corvida {

int firstUnselectedParameter(const SelectedValues& selected) {
    for (int k = 0; k < kParameterCount; ++k)
        if (selected[k].count == 0) return k;
    return -1;
}

std::vector<UnrealisableCache> unrealisableFirstCaches(const SelectedValues& selected) {
    std::vector<UnrealisableCache> result;
    if (firstUnselectedParameter(selected) >= 0) return result; // there is no first choice to judge
    struct CacheRows {
        const char* name;
        int size, line, assoc;
    };
    // The numbers are parameter indices into `selected`, not cache figures. The names are string
    // literals, so the pointers copied into the result outlive this function.
    static constexpr CacheRows caches[] = {
        {"instruction cache", ICacheSize, ICacheLine, ICacheAssoc},
        {"data cache", DCacheSize, DCacheLine, DCacheAssoc},
    };
    for (const CacheRows& c : caches) {
        const int32_t size = selected[c.size].values[0];
        const int32_t line = selected[c.line].values[0];
        const int32_t assoc = selected[c.assoc].values[0];
        if (!isRealisable(size, line, assoc)) result.push_back({c.name, size, line, assoc});
    }
    return result;
}

std::vector<std::string> selectionWarnings(const SelectionGrid& grid, JobKind job) {
    std::vector<std::string> lines;
    const SelectedValues selected = decodeSelection(grid);
    // An empty row makes this product 0, so the warning about the counter and one about an empty
    // row never appear together.
    const uint64_t size = spaceSize64(selected);
    // The front job counts its progress in steps of several configurations when it must.
    if (size > std::numeric_limits<uint32_t>::max() && job != JobKind::Front)
        lines.push_back("the selection spans " + std::to_string(size) +
                        " configurations, more than 4294967295 (what the 32-bit progress "
                        "counter holds): the progress total shown wraps around");
    for (int p = 0; p < kParameterCount; ++p)
        if (selected[p].count == 0)
            lines.push_back(std::string(parameterIdentifier(p)) +
                            " has no selected value: nothing will be evaluated");
    if (job != JobKind::Explore) return lines;
    // With an empty row this adds nothing, since the list of caches then comes back empty.
    for (const UnrealisableCache& c : unrealisableFirstCaches(selected)) {
        lines.push_back("the first selected size, line size and associativity of the " +
                        std::string(c.name) + " (" + std::to_string(c.size) + ", " +
                        std::to_string(c.lineSize) + ", " + std::to_string(c.assoc) +
                        ") cannot be built together: the exploration will find no point");
    }
    return lines;
}

} // namespace corvida

/*
 * Counts the configurations that can be built and subtracts them from the size of the space, so
 * only the triples of each cache are enumerated, not the whole product.
 */
#include "space_count.h"

#include "configuration.h"

namespace corvida {

namespace {

// Selected (size, line, associativity) triples of one cache that can be built.
uint64_t realisableCaches(const SelectedValues& selected, int size, int line, int assoc) {
    uint64_t count = 0;
    for (uint32_t s = 0; s < selected[size].count; ++s)
        for (uint32_t l = 0; l < selected[line].count; ++l)
            for (uint32_t a = 0; a < selected[assoc].count; ++a)
                count += isRealisable(selected[size].values[s], selected[line].values[l],
                                      selected[assoc].values[a])
                             ? 1
                             : 0;
    return count;
}

} // namespace

uint64_t refusedConfigurations(const SelectedValues& selected) {
    const uint64_t total = spaceSize64(selected);
    if (total == 0) return 0;
    // The two caches are judged independently, so their counts multiply: with 10 of 12 instruction
    // triples and 6 of 8 data triples buildable, 60 of 96 pairs remain and 36 are refused.
    uint64_t accepted = realisableCaches(selected, ICacheSize, ICacheLine, ICacheAssoc) *
                        realisableCaches(selected, DCacheSize, DCacheLine, DCacheAssoc);
    for (int p = CpuIBusWidth; p < kParameterCount; ++p)
        accepted *= selected[p].count;
    return total - accepted;
}

} // namespace corvida

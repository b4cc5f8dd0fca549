#include "explorer/front_counters.h"

#include "core/configuration.h"
#include "mipsvm/platform.h"
#include "mipsvm/run_summary.h"

#include <algorithm>
#include <utility>

namespace corvida {
namespace {

using Combo = std::pair<int, int>; // (width index, code)

// The (width, code) combinations a bus's two line groups need between them, in a fixed order.
std::vector<Combo> combosOf(const SelectedValues& s, int widthParam) {
    bool need[kWidthCount][kCodeCount] = {};
    for (int group = 0; group < 2; ++group) {
        const ValueList& widths = s[widthParam + 2 * group];
        const ValueList& codes = s[widthParam + 2 * group + 1];
        for (uint32_t w = 0; w < widths.count; ++w)
            for (uint32_t c = 0; c < codes.count; ++c)
                need[widthIndex(widths.values[w])][codes.values[c]] = true;
    }
    std::vector<Combo> combos;
    for (int w = 0; w < kWidthCount; ++w)
        for (int c = 0; c < kCodeCount; ++c)
            if (need[w][c]) combos.emplace_back(w, c);
    return combos;
}

constexpr int32_t widthOf(int index) {
    return int32_t{4} << index;
}

// Puts combos[2k] on the data group and combos[2k + 1] (or the last) on the address group.
void assignGroups(Configuration& c, int widthParam, const std::vector<Combo>& combos, size_t k) {
    const Combo data = combos[std::min(2 * k, combos.size() - 1)];
    const Combo addr = combos[std::min(2 * k + 1, combos.size() - 1)];
    c[widthParam] = widthOf(data.first);
    c[widthParam + 1] = data.second;
    c[widthParam + 2] = widthOf(addr.first);
    c[widthParam + 3] = addr.second;
}

// Records a measured count, or checks it against the one measured before.
bool record(uint32_t& slot, uint32_t value) {
    if (slot == kUnmeasured) {
        slot = value;
        return true;
    }
    return slot == value;
}

bool recordGroups(GroupTable& table, const Configuration& c, int widthParam, const Bus& bus) {
    return record(table[widthIndex(c[widthParam])][c[widthParam + 1]], bus.dataTransitions) &&
           record(table[widthIndex(c[widthParam + 2])][c[widthParam + 3]], bus.addrTransitions);
}

CacheCounts countsOf(const Cache& cache) {
    return {cache.reads, cache.writes, cache.readMisses, cache.writeMisses, cache.writeBacks};
}

GroupTable unmeasuredTable() {
    GroupTable t;
    for (auto& row : t)
        row.fill(kUnmeasured);
    return t;
}

} // namespace

std::vector<CacheShape> cacheShapes(const SelectedValues& s, int first) {
    std::vector<CacheShape> shapes;
    for (uint32_t a = 0; a < s[first].count; ++a)
        for (uint32_t b = 0; b < s[first + 1].count; ++b)
            for (uint32_t c = 0; c < s[first + 2].count; ++c) {
                const CacheShape shape{
                    s[first].values[a], s[first + 1].values[b], s[first + 2].values[c], {a, b, c}};
                if (isRealisable(shape.size, shape.line, shape.assoc)) shapes.push_back(shape);
            }
    return shapes;
}

CollectOutcome collectSpaceCounters(Platform& platform, const CarriedState& start,
                                    const SelectedValues& s, const std::atomic<bool>* stop,
                                    SpaceCounters& out, uint64_t& runs,
                                    const std::function<void()>& pairMeasured) {
    out.ishapes = cacheShapes(s, ICacheSize);
    out.dshapes = cacheShapes(s, DCacheSize);
    out.icounts.assign(out.ishapes.size(), CacheCounts{kUnmeasured});
    out.dcounts.assign(out.dshapes.size(), CacheCounts{kUnmeasured});
    out.ciTable = unmeasuredTable();
    out.cdTable = unmeasuredTable();
    out.memTables.assign(out.ishapes.size() * out.dshapes.size(), unmeasuredTable());
    runs = 0;
    if (out.ishapes.empty() || out.dshapes.empty()) return CollectOutcome::Done;
    const std::vector<Combo> ci = combosOf(s, CpuIBusWidth), cd = combosOf(s, CpuDBusWidth),
                             mem = combosOf(s, MemBusWidth);
    if (ci.empty() || cd.empty() || mem.empty()) return CollectOutcome::Done;

    Configuration c;
    c[SupplyVoltage] = s[SupplyVoltage].count ? s[SupplyVoltage].values[0] : 33;
    bool first = true;
    for (size_t i = 0; i < out.ishapes.size(); ++i)
        for (size_t d = 0; d < out.dshapes.size(); ++d) {
            const CacheShape& is = out.ishapes[i];
            const CacheShape& ds = out.dshapes[d];
            c[ICacheSize] = is.size, c[ICacheLine] = is.line, c[ICacheAssoc] = is.assoc;
            c[DCacheSize] = ds.size, c[DCacheLine] = ds.line, c[DCacheAssoc] = ds.assoc;
            // Two memory bus combinations per run; the processor buses' tables come along with
            // the first pair's runs.
            size_t count = mem.size();
            if (first) count = std::max({count, ci.size(), cd.size()});
            const size_t passes = (count + 1) / 2;
            for (size_t k = 0; k < passes; ++k) {
                if (stop && stop->load(std::memory_order_relaxed)) return CollectOutcome::Stopped;
                assignGroups(c, CpuIBusWidth, ci, k);
                assignGroups(c, CpuDBusWidth, cd, k);
                assignGroups(c, MemBusWidth, mem, k);
                platform.setCarriedState(start);
                if (!configurePlatform(platform, c)) return CollectOutcome::Inconsistent;
                ++runs;
                switch (platform.run(stop)) {
                case RunOutcome::Finished: break;
                case RunOutcome::Stopped: return CollectOutcome::Stopped;
                case RunOutcome::LeftCode: return CollectOutcome::LeftCode;
                }
                // Every run must behave as the first: same records, same end state.
                if (!startsAlike(platform.carriedState(), start))
                    return CollectOutcome::Inconsistent;
                if (first) {
                    std::copy(platform.execCount, platform.execCount + kInstructionTypeCount,
                              out.execCount);
                    first = false;
                } else if (!std::equal(out.execCount, out.execCount + kInstructionTypeCount,
                                       platform.execCount)) {
                    return CollectOutcome::Inconsistent;
                }
                const CacheCounts ic = countsOf(platform.icache), dc = countsOf(platform.dcache);
                if (out.icounts[i].reads == kUnmeasured) out.icounts[i] = ic;
                if (out.dcounts[d].reads == kUnmeasured) out.dcounts[d] = dc;
                if (!(out.icounts[i] == ic) || !(out.dcounts[d] == dc) ||
                    !recordGroups(out.ciTable, c, CpuIBusWidth, platform.ciBus) ||
                    !recordGroups(out.cdTable, c, CpuDBusWidth, platform.cdBus) ||
                    !recordGroups(out.memTables[i * out.dshapes.size() + d], c, MemBusWidth,
                                  platform.memBus))
                    return CollectOutcome::Inconsistent;
            }
            if (pairMeasured) pairMeasured();
        }
    out.weightedRecords = weightedRecordCount(out.execCount);
    return CollectOutcome::Done;
}

} // namespace corvida

/*
 * Measures the instruction counts, cache counts and bus transitions of a selection and fills the
 * SpaceCounters tables with them. Instruction and data cache shapes form pairs, numbered as
 * instruction shape index times the number of data shapes plus data shape index. One route
 * simulates every pair of the requested range; the other records each shape's streams, merges them
 * per pair and checks a sample of pairs by simulation. An Inconsistent result from the second
 * route makes the first start over. Table slots begin as kUnmeasured, and a slot measured again
 * must give the same value. Worker threads write only to their own item, and platform measurements
 * are compared afterwards on the calling thread.
 */
#include "explorer/front_counters.h"

#include "explorer/front_parallel.h"
#include "explorer/front_streams.h"

#include "core/configuration.h"
#include "mipsvm/platform.h"
#include "mipsvm/run_summary.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace corvida {
namespace {

using Combo = std::pair<int, int>; // (width index, code)

// The (width, code) combinations a bus's two line groups need between them, in a fixed order.
std::vector<Combo> combosOf(const SelectedValues& s, int widthParam) {
    // Marking a grid removes combinations that both groups ask for, and scanning it by width and
    // then code gives an order independent of the selection's order. Codes index the grid
    // directly, so they must lie below kCodeCount.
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

// Has to be the inverse of widthIndex, since the tables are indexed through that function: index 0
// gives 4, index 3 gives 32.
constexpr int32_t widthOf(int index) {
    return int32_t{4} << index;
}

// Puts combos[2k] on the data group and combos[2k + 1] (or the last) on the address group.
void assignGroups(Configuration& c, int widthParam, const std::vector<Combo>& combos, size_t k) {
    // Past the end both groups repeat the last combination: with three combinations, k = 0 takes 0
    // and 1, and k = 1 takes 2 twice. The list must not be empty, or size() - 1 would wrap around;
    // callers return early on an empty plan.
    const Combo data = combos[std::min(2 * k, combos.size() - 1)];
    const Combo addr = combos[std::min(2 * k + 1, combos.size() - 1)];
    c[widthParam] = widthOf(data.first);
    c[widthParam + 1] = data.second;
    c[widthParam + 2] = widthOf(addr.first);
    c[widthParam + 3] = addr.second;
}

// Records a measured count, or checks it against the one measured before.
bool record(uint32_t& slot, uint32_t value) {
    // The first value is stored and later ones are only compared, so a false result means two
    // measurements of the same thing differ.
    if (slot == kUnmeasured) {
        slot = value;
        return true;
    }
    return slot == value;
}

CacheCounts countsOf(const Cache& cache) {
    return {cache.reads, cache.writes, cache.readMisses, cache.writeMisses, cache.writeBacks};
}

GroupTable unmeasuredTable() {
    // Zero is a possible count, so an empty slot needs a marker of its own.
    GroupTable t;
    for (auto& row : t)
        row.fill(kUnmeasured);
    return t;
}

} // namespace

// Associativity varies fastest. Unrealisable combinations are dropped, so a shape's position in
// the result cannot be computed from its three selection indices; they are kept in the shape
// instead. An empty value list gives no shapes.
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

namespace {

// What the runs of one cache pair measured.
struct PairMeasure {
    // A measure that was never filled in therefore reads as stopped, not as done.
    CollectOutcome outcome = CollectOutcome::Stopped;
    uint64_t runs = 0;
    uint32_t execCount[kInstructionTypeCount] = {};
    CacheCounts icounts, dcounts;
    // The configurations run and each run's three buses' transitions, data then address.
    std::vector<Configuration> configs;
    std::vector<std::array<uint32_t, 6>> transitions;
};

// The runs of one cache pair: two memory bus combinations per run; the first pair of the
// range also carries the processor buses' combinations.
void measurePair(Platform& platform, const CarriedState& start, const SelectedValues& s,
                 const CacheShape& is, const CacheShape& ds, bool first,
                 const std::vector<Combo>& ci, const std::vector<Combo>& cd,
                 const std::vector<Combo>& mem, const std::atomic<bool>* stop, PairMeasure& m) {
    // No count is stored by voltage, so one value serves every run; 33 stands in when none is
    // selected.
    Configuration c;
    c[SupplyVoltage] = s[SupplyVoltage].count ? s[SupplyVoltage].values[0] : 33;
    c[ICacheSize] = is.size, c[ICacheLine] = is.line, c[ICacheAssoc] = is.assoc;
    c[DCacheSize] = ds.size, c[DCacheLine] = ds.line, c[DCacheAssoc] = ds.assoc;
    // Each run covers two combinations per bus, hence half the longest list, rounded up. With 5
    // memory, 8 instruction bus and 3 data bus combinations, the first pair needs 4 runs and the
    // others 3. Later pairs still drive the processor buses, so they measure some of those
    // combinations again as a cross-check.
    size_t count = mem.size();
    if (first) count = std::max({count, ci.size(), cd.size()});
    const size_t passes = (count + 1) / 2;
    for (size_t k = 0; k < passes; ++k) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            m.outcome = CollectOutcome::Stopped;
            return;
        }
        assignGroups(c, CpuIBusWidth, ci, k);
        assignGroups(c, CpuDBusWidth, cd, k);
        assignGroups(c, MemBusWidth, mem, k);
        // A run changes the carried state, so it is put back before each one; otherwise the passes
        // would not start alike and their counts could not be compared.
        platform.setCarriedState(start);
        // The shapes were already filtered as realisable, so a refusal here is reported as a
        // contradiction and not skipped.
        if (!configurePlatform(platform, c)) {
            m.outcome = CollectOutcome::Inconsistent;
            return;
        }
        ++m.runs;
        switch (platform.run(stop)) {
        case RunOutcome::Finished: break;
        case RunOutcome::Stopped: m.outcome = CollectOutcome::Stopped; return;
        case RunOutcome::LeftCode: m.outcome = CollectOutcome::LeftCode; return;
        }
        // Every run must behave as the first: same records, same end state.
        if (!startsAlike(platform.carriedState(), start)) {
            m.outcome = CollectOutcome::Inconsistent;
            return;
        }
        const CacheCounts ic = countsOf(platform.icache), dc = countsOf(platform.dcache);
        // Only the bus settings change between passes. The first pass therefore sets the
        // instruction and cache counts, and every later pass must repeat them exactly.
        if (k == 0) {
            std::copy(platform.execCount, platform.execCount + kInstructionTypeCount, m.execCount);
            m.icounts = ic;
            m.dcounts = dc;
        } else if (!std::equal(m.execCount, m.execCount + kInstructionTypeCount,
                               platform.execCount) ||
                   !(m.icounts == ic) || !(m.dcounts == dc)) {
            m.outcome = CollectOutcome::Inconsistent;
            return;
        }
        m.configs.push_back(c);
        // The order is instruction bus, data bus, memory bus, each data before address; the
        // readers use indices 0 to 5 in this order.
        m.transitions.push_back({platform.ciBus.dataTransitions, platform.ciBus.addrTransitions,
                                 platform.cdBus.dataTransitions, platform.cdBus.addrTransitions,
                                 platform.memBus.dataTransitions, platform.memBus.addrTransitions});
    }
    m.outcome = CollectOutcome::Done;
}

bool recordGroups(GroupTable& table, const Configuration& c, int widthParam, uint32_t data,
                  uint32_t addr) {
    // One table serves both groups of a bus, so a count may depend on width and code but not on
    // the group that carried it. When both groups hold the same combination, the second call
    // compares the address count with the data count just stored.
    return record(table[widthIndex(c[widthParam])][c[widthParam + 1]], data) &&
           record(table[widthIndex(c[widthParam + 2])][c[widthParam + 3]], addr);
}

bool recordCounts(CacheCounts& slot, const CacheCounts& value) {
    // `reads` alone marks the whole structure as unmeasured, because startCollection sets the
    // marker only there.
    if (slot.reads == kUnmeasured) slot = value;
    return slot == value;
}

// The pairs of `options`' range that exist in the selection, and the bus combinations to
// measure; nothing to measure when the range or a bus's combinations are empty.
struct Collection {
    // The range is half open: `end` is one past the last pair.
    uint64_t begin, end;
    std::vector<Combo> ci, cd, mem;
    bool empty() const { return begin == end || ci.empty() || cd.empty() || mem.empty(); }
};

// Sets `out` to the selection's cache shapes with nothing measured yet.
Collection startCollection(const SelectedValues& s, const CollectOptions& options,
                           SpaceCounters& out) {
    out.ishapes = cacheShapes(s, ICacheSize);
    out.dshapes = cacheShapes(s, DCacheSize);
    out.icounts.assign(out.ishapes.size(), CacheCounts{kUnmeasured});
    out.dcounts.assign(out.dshapes.size(), CacheCounts{kUnmeasured});
    out.ciTable = unmeasuredTable();
    out.cdTable = unmeasuredTable();
    // One memory bus table per pair, since that traffic depends on both caches, while the
    // processor buses have one table each for the whole space.
    out.memTables.assign(out.ishapes.size() * out.dshapes.size(), unmeasuredTable());
    const uint64_t pairs = out.memTables.size();
    // Clamping keeps the range within the existing pairs: of 12 pairs, a request for 10 to 20
    // becomes 10 to 12, and 15 to 20 becomes the empty 12 to 12. An end before the begin also
    // gives an empty range.
    const uint64_t begin = std::min(options.pairBegin, pairs);
    return {begin, std::min(std::max(options.pairEnd, begin), pairs), combosOf(s, CpuIBusWidth),
            combosOf(s, CpuDBusWidth), combosOf(s, MemBusWidth)};
}

} // namespace

namespace {

// Every pair of the range measured by platform runs.
CollectOutcome collectByPlatformRuns(Platform& platform, const CarriedState& start,
                                     const SelectedValues& s, const CollectOptions& options,
                                     SpaceCounters& out, uint64_t& runs) {
    runs = 0;
    const Collection plan = startCollection(s, options, out);
    // An empty plan succeeds with unmeasured tables; execCount and weightedRecords keep whatever
    // the caller had in them.
    if (plan.empty()) return CollectOutcome::Done;
    const uint64_t begin = plan.begin, end = plan.end;
    const std::vector<Combo>&ci = plan.ci, &cd = plan.cd, &mem = plan.mem;

    // Each worker measures whole pairs on a platform of its own; worker 0 uses `platform`.
    const unsigned threads =
        static_cast<unsigned>(std::min<uint64_t>(threadsFor(options.jobs), end - begin));
    // The copies are made before any worker starts, while nothing is running on `platform`.
    std::vector<std::unique_ptr<PlatformCopy>> copies;
    for (unsigned w = 1; w < threads; ++w)
        copies.push_back(std::make_unique<PlatformCopy>(platform));
    // Sized in advance so that each worker fills its own element without a lock and no element
    // moves.
    std::vector<PairMeasure> measures(end - begin);
    const size_t nd = out.dshapes.size();
    forEachOnThreads(threads, end - begin, [&](unsigned worker, uint64_t item) {
        // With 4 data shapes, pair 9 is instruction shape 2 and data shape 1. `item == 0` means
        // the first pair of this range, which need not be pair 0.
        const uint64_t pair = begin + item;
        Platform& p = worker == 0 ? platform : copies[worker - 1]->platform();
        measurePair(p, start, s, out.ishapes[pair / nd], out.dshapes[pair % nd], item == 0, ci, cd,
                    mem, options.stop, measures[item]);
        // The callback runs on the worker that measured the pair, so it has to cope with calls
        // from several threads.
        if (measures[item].outcome == CollectOutcome::Done && options.pairMeasured)
            options.pairMeasured();
    });

    // Combined in pair order: the first failure in that order is the outcome, and every count
    // measured more than once must agree.
    for (uint64_t item = 0; item < measures.size(); ++item) {
        const PairMeasure& m = measures[item];
        // Counted before the outcome is examined, so the failing pair's runs are included, but
        // those of later pairs are not.
        runs += m.runs;
        if (m.outcome != CollectOutcome::Done) return m.outcome;
        const uint64_t pair = begin + item;
        if (item == 0)
            std::copy(m.execCount, m.execCount + kInstructionTypeCount, out.execCount);
        else if (!std::equal(out.execCount, out.execCount + kInstructionTypeCount, m.execCount))
            return CollectOutcome::Inconsistent;
        // The same instruction shape appears in several pairs, and its counts must not depend on
        // the data cache beside it; the same holds the other way round.
        if (!recordCounts(out.icounts[pair / nd], m.icounts) ||
            !recordCounts(out.dcounts[pair % nd], m.dcounts))
            return CollectOutcome::Inconsistent;
        for (size_t r = 0; r < m.configs.size(); ++r) {
            const Configuration& c = m.configs[r];
            const std::array<uint32_t, 6>& t = m.transitions[r];
            if (!recordGroups(out.ciTable, c, CpuIBusWidth, t[0], t[1]) ||
                !recordGroups(out.cdTable, c, CpuDBusWidth, t[2], t[3]) ||
                !recordGroups(out.memTables[pair], c, MemBusWidth, t[4], t[5]))
                return CollectOutcome::Inconsistent;
        }
    }
    out.weightedRecords = weightedRecordCount(out.execCount);
    return CollectOutcome::Done;
}

// Each shape measured once, each pair's memory bus merged from its shapes' streams; sampled pairs
// are also measured by platform runs, and every count those runs measure must be the same.
// `disagreed` tells a sampled pair's difference from a failure of the recording runs.
CollectOutcome collectByShape(Platform& platform, const CarriedState& start,
                              const SelectedValues& s, const CollectOptions& options,
                              SpaceCounters& out, uint64_t& runs, bool& disagreed,
                              uint64_t& checked) {
    // Outputs are reset first, so that every early return leaves them defined.
    disagreed = false;
    checked = 0;
    runs = 0;
    const Collection plan = startCollection(s, options, out);
    if (plan.empty()) return CollectOutcome::Done;
    const uint64_t begin = plan.begin, end = plan.end;
    const std::vector<Combo>&ci = plan.ci, &cd = plan.cd, &mem = plan.mem;
    std::vector<MemCombo> memCombos;
    for (const Combo& c : mem)
        memCombos.push_back({c.first, c.second});

    ShapeRecording recording;
    uint64_t recordRuns = 0;
    const RecordOutcome recorded =
        recordShapeStreams(platform, start, out.ishapes, out.dshapes, memCombos, options.jobs,
                           options.stop, recording, recordRuns);
    // Added before the outcome is examined, so that runs of a failed recording are counted too.
    runs += recordRuns;
    switch (recorded) {
    case RecordOutcome::Done: break;
    case RecordOutcome::Stopped: return CollectOutcome::Stopped;
    case RecordOutcome::LeftCode: return CollectOutcome::LeftCode;
    case RecordOutcome::Inconsistent: return CollectOutcome::Inconsistent;
    }
    std::copy(recording.execCount, recording.execCount + kInstructionTypeCount, out.execCount);
    out.weightedRecords = weightedRecordCount(out.execCount);
    for (size_t c = 0; c < out.ishapes.size(); ++c)
        out.icounts[c] = recording.istreams[c].counts;
    for (size_t c = 0; c < out.dshapes.size(); ++c)
        out.dcounts[c] = recording.dstreams[c].counts;
    // Only the combinations the selection uses, as the platform runs would measure them.
    for (const Combo& c : ci)
        out.ciTable[c.first][c.second] = recording.ciTable[c.first][c.second];
    for (const Combo& c : cd)
        out.cdTable[c.first][c.second] = recording.cdTable[c.first][c.second];

    const size_t nd = out.dshapes.size();
    // A return inside the worker function ends only that item, so this flag carries the stop out
    // to the code after the loop.
    std::atomic<bool> stopped{false};
    forEachOnThreads(options.jobs, end - begin, [&](unsigned, uint64_t item) {
        if (options.stop && options.stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return;
        }
        const uint64_t pair = begin + item;
        // Large enough for every width and code; the combinations are distinct, so the merge has
        // at most that many results, in the order of memCombos.
        uint32_t transitions[kWidthCount * kCodeCount];
        mergeMemoryBus(recording.istreams[pair / nd], recording.dstreams[pair % nd], memCombos,
                       transitions);
        for (size_t k = 0; k < memCombos.size(); ++k)
            out.memTables[pair][memCombos[k].width][memCombos[k].code] = transitions[k];
        if (options.pairMeasured) options.pairMeasured();
    });
    // Has to come before the sampling: pairs skipped by a stop still hold unmeasured slots, which
    // record would fill and accept instead of comparing.
    if (stopped) return CollectOutcome::Stopped;

    // The sampled pairs by platform runs: the same records, cache counts and transitions.
    std::vector<uint64_t> sample;
    // A step of 0 would never end the loop below; it is raised to 1, which checks every pair.
    const uint64_t every = std::max<uint64_t>(options.checkEvery, 1);
    for (uint64_t item = 0; item < end - begin; item += every)
        sample.push_back(begin + item);
    // The last pair is always checked: 10 pairs with a step of 4 give items 0, 4 and 8, and then 9
    // is added. The sample cannot be empty here because an empty plan has already returned.
    if (sample.back() != end - 1) sample.push_back(end - 1);
    const unsigned threads =
        static_cast<unsigned>(std::min<uint64_t>(threadsFor(options.jobs), sample.size()));
    std::vector<std::unique_ptr<PlatformCopy>> copies;
    for (unsigned w = 1; w < threads; ++w)
        copies.push_back(std::make_unique<PlatformCopy>(platform));
    std::vector<PairMeasure> measures(sample.size());
    forEachOnThreads(threads, sample.size(), [&](unsigned worker, uint64_t k) {
        Platform& p = worker == 0 ? platform : copies[worker - 1]->platform();
        const uint64_t pair = sample[k];
        // The first sampled pair also carries all processor bus combinations, so both processor
        // bus tables are compared in full there.
        measurePair(p, start, s, out.ishapes[pair / nd], out.dshapes[pair % nd], k == 0, ci, cd,
                    mem, options.stop, measures[k]);
    });
    // Worker 0 ran on the caller's platform, so its starting state is put back before any of the
    // returns below.
    platform.setCarriedState(start);
    for (size_t k = 0; k < sample.size(); ++k) {
        const PairMeasure& m = measures[k];
        runs += m.runs;
        // `disagreed` stays false here: the sampled runs themselves failed, and nothing was
        // compared for this pair.
        if (m.outcome != CollectOutcome::Done) return m.outcome;
        const uint64_t pair = sample[k];
        // Copies, so that the comparison cannot write into the results.
        CacheCounts ic = out.icounts[pair / nd], dc = out.dcounts[pair % nd];
        bool same = std::equal(out.execCount, out.execCount + kInstructionTypeCount, m.execCount) &&
                    recordCounts(ic, m.icounts) && recordCounts(dc, m.dcounts);
        for (size_t r = 0; same && r < m.configs.size(); ++r) {
            const Configuration& c = m.configs[r];
            const std::array<uint32_t, 6>& t = m.transitions[r];
            // These slots were filled from the recording and the merge, so here record compares
            // and does not store.
            same = recordGroups(out.ciTable, c, CpuIBusWidth, t[0], t[1]) &&
                   recordGroups(out.cdTable, c, CpuDBusWidth, t[2], t[3]) &&
                   recordGroups(out.memTables[pair], c, MemBusWidth, t[4], t[5]);
        }
        // A pair that disagrees counts as checked too.
        ++checked;
        if (!same) {
            disagreed = true;
            return CollectOutcome::Inconsistent;
        }
    }
    return CollectOutcome::Done;
}

} // namespace

CollectOutcome collectSpaceCounters(Platform& platform, const CarriedState& start,
                                    const SelectedValues& s, const CollectOptions& options,
                                    SpaceCounters& out, uint64_t& runs) {
    CollectReport report;
    CollectOutcome outcome = CollectOutcome::Inconsistent;
    runs = 0;
    // Stopped and LeftCode from this route are final; only Inconsistent leads on to the platform
    // runs.
    if (options.byShape) {
        report.byShape = true;
        outcome = collectByShape(platform, start, s, options, out, runs, report.mergeDisagreed,
                                 report.pairsChecked);
    }
    // By platform runs when asked, or when the shapes' streams could not be trusted.
    if (!options.byShape || outcome == CollectOutcome::Inconsistent) {
        // Only this field is changed: mergeDisagreed and pairsChecked keep the first attempt's
        // values, so the report still shows why the streams were given up.
        report.byShape = false;
        // The callee sets its run counter to zero, so passing `runs` itself would lose the runs
        // already spent on recording. The tables are also started afresh there, so nothing from
        // the first attempt remains in them.
        uint64_t more = 0;
        outcome = collectByPlatformRuns(platform, start, s, options, out, more);
        runs += more;
    }
    if (options.report) *options.report = report;
    return outcome;
}

} // namespace corvida

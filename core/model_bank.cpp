/*
 * Lets one run of the program stand for a whole set of configurations. ModelIndex first reduces
 * them to distinct cache shapes, bus keys and cache pairs, and notes the indices each
 * configuration uses. ModelBank builds caches, line groups and counters in the same order as those
 * lists, so one index addresses them all. runWithBank drives the bank through the platform's run
 * loop, after which summaryOf picks out one configuration's counters.
 */
#include "model_bank.h"

#include "mipsvm/execute_loop.h"
#include "mipsvm/hardware_bit_count.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvida {
namespace {

// Index of `key` in `keys`, appended when new.
template <typename Key> uint32_t indexOf(std::vector<Key>& keys, const Key& key) {
    // Keys are only ever appended, so an index once handed out keeps naming the same entry.
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end()) return static_cast<uint32_t>(it - keys.begin());
    keys.push_back(key);
    return static_cast<uint32_t>(keys.size() - 1);
}

using Shape = ModelIndex::Shape;
using GroupKey = ModelIndex::GroupKey;

// Reached only after hardwareBitCount() has returned true. Where CORVIDA_HAS_BIT_COUNT_VARIANT is
// 0, the models are the same as on the plain path.
CORVIDA_WITH_BIT_COUNT_INSTRUCTION
RunOutcome runWithInstruction(Platform& platform, ModelBank& bank, const std::atomic<bool>* stop) {
    BankModels<CORVIDA_HAS_BIT_COUNT_VARIANT != 0> models{bank};
    return platform.runWith(models, stop);
}

} // namespace

std::vector<LineGroup> lineGroupsFor(const std::vector<GroupKey>& keys) {
    std::vector<LineGroup> groups(keys.size());
    for (size_t g = 0; g < keys.size(); ++g)
        groups[g].configure(uint32_t(keys[g][0]), BusCode(keys[g][1]));
    return groups;
}

std::vector<Cache> cachesFor(const std::vector<Shape>& shapes) {
    std::vector<Cache> result(shapes.size());
    for (size_t c = 0; c < shapes.size(); ++c)
        result[c].configure(uint32_t(shapes[c][0]), uint32_t(shapes[c][1]), uint32_t(shapes[c][2]),
                            0);
    return result;
}

RunOutcome runWithBank(Platform& platform, ModelBank& bank, const std::atomic<bool>* stop) {
    if (hardwareBitCount()) return runWithInstruction(platform, bank, stop);
    BankModels<false> models{bank};
    return platform.runWith(models, stop);
}

ModelIndex::ModelIndex(std::span<const Configuration> configs) {
    uses.reserve(configs.size());
    for (const Configuration& c : configs) {
        Uses u;
        u.icache = indexOf(ishapes, Shape{c[ICacheSize], c[ICacheLine], c[ICacheAssoc]});
        u.dcache = indexOf(dshapes, Shape{c[DCacheSize], c[DCacheLine], c[DCacheAssoc]});
        // Data and address lines share one key list: with equal width and code, ciData equals
        // ciAddr and one group serves both. Its count holds for either, because fetch sends every
        // group the same index.
        u.ciData = indexOf(ciKeys, GroupKey{c[CpuIBusWidth], c[CpuIBusCode]});
        u.ciAddr = indexOf(ciKeys, GroupKey{c[CpuIBusAddrWidth], c[CpuIBusAddrCode]});
        u.cdData = indexOf(cdKeys, GroupKey{c[CpuDBusWidth], c[CpuDBusCode]});
        u.cdAddr = indexOf(cdKeys, GroupKey{c[CpuDBusAddrWidth], c[CpuDBusAddrCode]});
        u.memData = indexOf(memKeys, GroupKey{c[MemBusWidth], c[MemBusCode]});
        u.memAddr = indexOf(memKeys, GroupKey{c[MemBusAddrWidth], c[MemBusAddrCode]});
        u.voltage = c.volts();
        uses.push_back(u);
    }
    // The pairs in order of first use, found in a table of every shape pair (a batch can have
    // thousands of configurations and a hundred pairs).
    std::vector<uint32_t> pairOf(ishapes.size() * dshapes.size(), UINT32_MAX);
    for (Uses& u : uses) {
        // The loop above must be complete, since dshapes.size() is the row length. With 3 data
        // shapes, instruction cache 1 and data cache 2 give slot 1 * 3 + 2 = 5.
        uint32_t& p = pairOf[size_t{u.icache} * dshapes.size() + u.dcache];
        if (p == UINT32_MAX) {
            p = static_cast<uint32_t>(pairs.size());
            pairs.push_back({u.icache, u.dcache});
        }
        u.pair = p;
    }
}

ProcessorModels::ProcessorModels(const ModelIndex& index)
    : icaches(cachesFor(index.ishapes)), dcaches(cachesFor(index.dshapes)),
      ciGroups(lineGroupsFor(index.ciKeys)), cdGroups(lineGroupsFor(index.cdKeys)),
      ciCounts(ciGroups.size(), 0), cdCounts(cdGroups.size(), 0) {}

RunSummary ProcessorModels::summaryOf(const ModelIndex::Uses& u, double weightedRecords,
                                      const BusSummary& memBus) const {
    RunSummary s;
    s.weightedRecords = weightedRecords;
    s.icache = icaches[u.icache].summary();
    s.dcache = dcaches[u.dcache].summary();
    s.ciBus = {ciGroups[u.ciData].width, ciGroups[u.ciAddr].width, ciCounts[u.ciData],
               ciCounts[u.ciAddr]};
    s.cdBus = {cdGroups[u.cdData].width, cdGroups[u.cdAddr].width, cdCounts[u.cdData],
               cdCounts[u.cdAddr]};
    s.memBus = memBus;
    s.voltage = u.voltage;
    return s;
}

ModelBank::ModelBank(std::span<const Configuration> configs, std::string& output,
                     size_t outputLimit, OutputSink* live)
    : ModelBank(ModelIndex(configs), output, outputLimit, live) {}

// Moving index.uses out is harmless to the body, which reads only the shape, pair and key lists.
ModelBank::ModelBank(ModelIndex index, std::string& output, size_t outputLimit, OutputSink* live)
    : models_(index), uses_(std::move(index.uses)), output_{output, outputLimit, live} {
    ipairs_.resize(index.ishapes.size());
    dpairs_.resize(index.dshapes.size());
    // Inverts the pair list for moveLines. Pairs {0,0}, {0,1}, {1,0} give ipairs_[0] = 0, 1 and
    // dpairs_[0] = 0, 2, so lines moved by instruction cache 0 reach the memory buses of pairs 0
    // and 1.
    for (uint32_t p = 0; p < index.pairs.size(); ++p) {
        ipairs_[index.pairs[p][0]].push_back(p);
        dpairs_[index.pairs[p][1]].push_back(p);
    }
    memGroupCount_ = static_cast<uint32_t>(index.memKeys.size());
    const std::vector<LineGroup> memGroups = lineGroupsFor(index.memKeys);
    // Each pair needs its own copy of the groups, because different pairs can move different
    // words.
    for (size_t p = 0; p < index.pairs.size(); ++p)
        memGroups_.insert(memGroups_.end(), memGroups.begin(), memGroups.end());
    memCounts_.assign(memGroups_.size(), 0);
}

RunSummary ModelBank::summaryOf(size_t k, double weightedRecords) const {
    const ModelIndex::Uses& u = uses_[k];
    // With 4 groups per pair, pair 2 starts at entry 8, so memData 1 reads entry 9.
    const size_t base = size_t{u.pair} * memGroupCount_;
    return models_.summaryOf(u, weightedRecords,
                             {memGroups_[base + u.memData].width,
                              memGroups_[base + u.memAddr].width, memCounts_[base + u.memData],
                              memCounts_[base + u.memAddr]});
}

} // namespace corvida

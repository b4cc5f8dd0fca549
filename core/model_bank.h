#pragma once
// The caches and bus line groups of a set of configurations that share one run of the program:
// each distinct instruction-cache and data-cache shape once, each distinct (width, code) of a
// processor bus's line groups once, and the memory bus's line groups once per pair of caches
// that the set uses, since that bus carries the words both caches move, in program order.
// Driven by the run loop in place of one platform's own models (Platform::runWith).

#include "access_stream.h"
#include "configuration.h"
#include "mipsvm/bus.h"
#include "mipsvm/cache.h"
#include "mipsvm/platform.h"
#include "mipsvm/run_summary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvida {

// Which distinct caches, line groups and cache pairs a set of configurations uses, and which of
// them each configuration uses (indices into the key lists, in order of first use).
struct ModelIndex {
    using Shape = std::array<int32_t, 3>;    // size, line, associativity
    using GroupKey = std::array<int32_t, 2>; // width, code
    struct Uses {
        uint32_t icache, dcache, pair;
        uint32_t ciData, ciAddr, cdData, cdAddr, memData, memAddr;
        double voltage;
    };
    explicit ModelIndex(std::span<const Configuration> configs);

    std::vector<Shape> ishapes, dshapes;
    std::vector<GroupKey> ciKeys, cdKeys, memKeys;
    std::vector<std::array<uint32_t, 2>> pairs; // instruction and data cache of each
    std::vector<Uses> uses;
};

// One line group per key, and one empty cache per shape.
std::vector<LineGroup> lineGroupsFor(const std::vector<ModelIndex::GroupKey>& keys);
std::vector<Cache> cachesFor(const std::vector<ModelIndex::Shape>& shapes);

// The caches and processor-bus line groups of a ModelIndex, each with its transition count,
// and a configuration's counters from those it uses.
struct ProcessorModels {
    explicit ProcessorModels(const ModelIndex& index);
    RunSummary summaryOf(const ModelIndex::Uses& u, double weightedRecords,
                         const BusSummary& memBus) const;

    std::vector<Cache> icaches, dcaches;
    std::vector<LineGroup> ciGroups, cdGroups;
    std::vector<uint32_t> ciCounts, cdCounts;
};

class ModelBank {
  public:
    // Output bytes are kept in `output` (up to `outputLimit` bytes) and, when `live` is given,
    // also passed on as they come. Every configuration must be accepted by the platform.
    ModelBank(std::span<const Configuration> configs, std::string& output, size_t outputLimit,
              OutputSink* live);

    // The run loop's model interface (through Models below). kInstruction: see bitCountFor.
    template <bool kInstruction> void fetch(uint32_t index) {
        for (size_t g = 0; g < models_.ciGroups.size(); ++g)
            models_.ciCounts[g] += models_.ciGroups[g].send<kInstruction>(index);
        for (size_t c = 0; c < models_.icaches.size(); ++c)
            if (const uint32_t moved = models_.icaches[c].read(index * 4))
                moveLines<kInstruction>(ipairs_[c], models_.icaches[c].lineSize, moved, index);
    }
    template <bool kInstruction> void read(uint32_t address) {
        sendData<kInstruction>(address);
        for (size_t c = 0; c < models_.dcaches.size(); ++c)
            if (const uint32_t moved = models_.dcaches[c].read(address))
                moveLines<kInstruction>(dpairs_[c], models_.dcaches[c].lineSize, moved, address);
    }
    template <bool kInstruction> void write(uint32_t address) {
        sendData<kInstruction>(address);
        for (size_t c = 0; c < models_.dcaches.size(); ++c)
            if (const uint32_t moved = models_.dcaches[c].write(address))
                moveLines<kInstruction>(dpairs_[c], models_.dcaches[c].lineSize, moved, address);
    }
    void output(char c) { output_.put(c); }
    // Whether the run printed more than the output limit.
    bool outputOverflowed() const { return output_.overflowed; }

    // The counters of configuration k (in the constructor's order) after a finished run whose
    // records, weighted by type, sum to `weightedRecords`.
    RunSummary summaryOf(size_t k, double weightedRecords) const;

  private:
    ModelBank(ModelIndex index, std::string& output, size_t outputLimit, OutputSink* live);

    template <bool kInstruction> void sendData(uint32_t address) {
        for (size_t g = 0; g < models_.cdGroups.size(); ++g)
            models_.cdCounts[g] += models_.cdGroups[g].send<kInstruction>(address);
    }
    // Each moved line is lineSize / 4 words at the access's address plus 4j, on the memory bus
    // of every pair that holds the cache.
    template <bool kInstruction>
    void moveLines(const std::vector<uint32_t>& pairs, uint32_t lineSize, uint32_t lines,
                   uint32_t address) {
        for (uint32_t pair : pairs) {
            LineGroup* groups = &memGroups_[size_t{pair} * memGroupCount_];
            uint32_t* counts = &memCounts_[size_t{pair} * memGroupCount_];
            for (uint32_t l = 0; l < lines; ++l)
                for (uint32_t j = 0; j < lineSize / 4; ++j)
                    for (uint32_t g = 0; g < memGroupCount_; ++g)
                        counts[g] += groups[g].send<kInstruction>(address + 4 * j);
        }
    }

    ProcessorModels models_;
    std::vector<std::vector<uint32_t>> ipairs_, dpairs_; // pairs holding each cache
    uint32_t memGroupCount_ = 0;
    std::vector<LineGroup> memGroups_; // pair-major: memGroupCount_ per pair
    std::vector<uint32_t> memCounts_;
    std::vector<ModelIndex::Uses> uses_;
    KeptOutput output_;
};

// A bank as the run loop's models.
template <bool kInstruction> struct BankModels {
    ModelBank& bank;
    void fetch(uint32_t index) { bank.fetch<kInstruction>(index); }
    void read(uint32_t address) { bank.read<kInstruction>(address); }
    void write(uint32_t address) { bank.write<kInstruction>(address); }
    void output(char c) { bank.output(c); }
};

// Runs the platform's image with the bank's models (Platform::runWith), counting bits with the
// processor's instruction where it has one.
RunOutcome runWithBank(Platform& platform, ModelBank& bank, const std::atomic<bool>* stop);

} // namespace corvida

#include "explorer/front_search.h"

#include "core/configuration.h"
#include "explorer/front_figures.h"
#include "explorer/front_pair_rules.h"
#include "explorer/front_parallel.h"
#include "mipsvm/platform.h"

#include <algorithm>
#include <array>
#include <memory>

namespace corvida {
namespace {

// The six line groups in report order: processor-instruction, processor-data and memory bus,
// each data then address. Each group's code parameter follows its width parameter.
constexpr int kGroupWidthParam[6] = {CpuIBusWidth,     CpuIBusAddrWidth, CpuDBusWidth,
                                     CpuDBusAddrWidth, MemBusWidth,      MemBusAddrWidth};

// A code of one line group worth enumerating: its value position and the group's transitions.
struct CodeChoice {
    uint32_t position;
    uint32_t transitions;
};

} // namespace

FrontSearch::FrontSearch(Platform& platform, const SelectedValues& selected)
    : platform_(platform), selected_(selected) {
    uint64_t stride = 1;
    for (int p = kParameterCount - 1; p >= 0; --p) {
        strides_[p] = stride;
        stride *= selected_[p].count;
    }
}

FrontPart frontPart(const SelectedValues& s, uint32_t index, uint32_t count) {
    const uint64_t total = spaceSize64(s);
    const std::vector<CacheShape> ishapes = cacheShapes(s, ICacheSize);
    const std::vector<CacheShape> dshapes = cacheShapes(s, DCacheSize);
    const uint64_t pairs = ishapes.size() * dshapes.size();
    FrontPart part;
    part.pairBegin = pairs * (index - 1) / count;
    part.pairEnd = pairs * index / count;
    if (pairs == 0) { // nothing is accepted: part 1 holds everything, to say so
        part.begin = index == 1 ? 0 : total;
        part.end = total;
        return part;
    }
    uint64_t strides[kParameterCount];
    uint64_t stride = 1;
    for (int p = kParameterCount - 1; p >= 0; --p) {
        strides[p] = stride;
        stride *= s[p].count;
    }
    // Where a pair's configurations start; the pairs in between are refused altogether.
    auto startOf = [&](uint64_t pair) {
        if (pair >= pairs) return total;
        const CacheShape& is = ishapes[pair / dshapes.size()];
        const CacheShape& ds = dshapes[pair % dshapes.size()];
        uint64_t at = 0;
        for (int k = 0; k < 3; ++k)
            at +=
                is.position[k] * strides[ICacheSize + k] + ds.position[k] * strides[DCacheSize + k];
        return at;
    };
    // The parts tile the enumeration: the first starts at 0, each ends where the next starts.
    part.begin = index == 1 ? 0 : startOf(part.pairBegin);
    part.end = startOf(part.pairEnd);
    return part;
}

void FrontSearch::mute(bool muted) {
    if (muted == muted_ || !mute_) return;
    muted_ = muted;
    mute_(muted);
}

void FrontSearch::count(uint64_t n) {
    if (!done_) return;
    if (unit_ == 1) {
        done_->fetch_add(static_cast<uint32_t>(n), std::memory_order_relaxed);
        return;
    }
    const uint64_t counted = counted_.fetch_add(n, std::memory_order_relaxed) + n;
    done_->store(static_cast<uint32_t>(counted / unit_), std::memory_order_relaxed);
}

void FrontSearch::add(const FrontPoint& p) {
    ++stats_.pointsEvaluated;
    stats_.maxTime = std::max(stats_.maxTime, p.time);
    stats_.maxPower = std::max(stats_.maxPower, p.power);
    front_.insert(p);
}

FrontOutcome FrontSearch::run(const std::atomic<bool>* stop, std::atomic<uint32_t>* done) {
    front_ = FrontSet();
    stats_ = FrontStatistics();
    done_ = done;
    counted_ = 0;
    stats_.configurations = spaceSize64(selected_);
    part_ = frontPart(selected_, partIndex_, partCount_);
    muted_ = false;
    const FrontOutcome outcome = search(stop);
    mute(false);
    return outcome;
}

FrontOutcome FrontSearch::search(const std::atomic<bool>* stop) {
    uint64_t next = 0;
    bool atFixpoint = false;
    if (oneByOne_) return runOneByOne(0, false, stop, next, atFixpoint);

    FrontOutcome outcome = runOneByOne(0, true, stop, next, atFixpoint);
    if (outcome != FrontOutcome::Finished || next >= part_.end) return outcome;
    if (!atFixpoint) return runOneByOne(next, false, stop, next, atFixpoint);

    // Every later run starts from this state, the one the last run left unchanged.
    const CarriedState fixpoint = platform_.carriedState();
    SpaceCounters counters;
    mute(true);
    // Progress: each cache pair's configurations count half when the pair is measured and half
    // when its blocks are done, so that neither phase stands still.
    uint64_t perPair = stats_.configurations;
    for (int p = ICacheSize; p <= DCacheAssoc; ++p)
        perPair /= selected_[p].count;
    CollectOptions options;
    options.stop = stop;
    options.jobs = jobs_;
    options.pairBegin = part_.pairBegin;
    options.pairEnd = part_.pairEnd;
    options.pairMeasured = [&] { count(perPair / 2); };
    options.byShape = byShape_;
    options.checkEvery = checkEvery_;
    CollectReport report;
    options.report = &report;
    const CollectOutcome collected =
        collectSpaceCounters(platform_, fixpoint, selected_, options, counters, stats_.sharedRuns);
    mute(false);
    platform_.setCarriedState(fixpoint);
    stats_.countersByShape = report.byShape;
    stats_.pairsChecked = report.pairsChecked;
    switch (collected) {
    case CollectOutcome::Done: break;
    case CollectOutcome::Stopped: return FrontOutcome::Stopped;
    case CollectOutcome::LeftCode: return FrontOutcome::LeftCode;
    case CollectOutcome::Inconsistent: return runOneByOne(next, false, stop, next, atFixpoint);
    }
    stats_.factorised = true;
    return runFactorised(next, counters, stop);
}

FrontOutcome FrontSearch::runOneByOne(uint64_t from, bool untilFixpoint,
                                      const std::atomic<bool>* stop, uint64_t& next,
                                      bool& atFixpoint) {
    atFixpoint = false;
    int runsLeft = kIndividualRuns;
    // Past the part nothing is needed; before it only the state the runs carry.
    const uint64_t end = part_.end;
    for (uint64_t index = from; index < end; ++index) {
        if (stop && stop->load(std::memory_order_relaxed)) return FrontOutcome::Stopped;
        count(1);
        mute(!inPart(index));
        Configuration config;
        for (int p = 0; p < kParameterCount; ++p)
            config[p] = selected_[p].values[(index / strides_[p]) % selected_[p].count];
        const CarriedState before = platform_.carriedState();
        if (!configurePlatform(platform_, config)) continue;
        switch (platform_.run(stop)) {
        case RunOutcome::Finished: break;
        case RunOutcome::Stopped:
            // The interrupted configuration was not evaluated: it does not count as done.
            if (done_ && unit_ == 1) done_->fetch_sub(1, std::memory_order_relaxed);
            return FrontOutcome::Stopped;
        case RunOutcome::LeftCode: return FrontOutcome::LeftCode;
        }
        ++stats_.individualRuns;
        if (inPart(index)) {
            ++stats_.accepted;
            add({platform_.time, platform_.totalPower, index, config});
        }
        if (!untilFixpoint) continue;
        atFixpoint = startsAlike(platform_.carriedState(), before);
        if (atFixpoint || --runsLeft == 0) {
            next = index + 1;
            return FrontOutcome::Finished;
        }
    }
    next = end;
    return FrontOutcome::Finished;
}

// The configurations are visited in blocks: one cache pair, one width per line group and one
// voltage, every selected code of every group. Within a block the time is one number (codes
// change no cycle) and the power grows with each group's transitions, since every operation
// from the counts to the total (a 32-bit sum checked not to wrap, products with positive
// factors, divisions by the time, additions) is monotone under rounding. Hence:
//  - Code rule: a code whose transitions are no fewer than those of a code before it in the
//    selection order is never kept: the configuration with the earlier code has the same time,
//    no more power and an earlier position, so it beats it. Only the codes whose transitions
//    are strictly below those of every earlier code are enumerated.
//  - Block rule: the block's least power is that of each group's fewest transitions, and its
//    smallest position is that of the first code of every group. A point already found with a
//    smaller key than (time, that position) and no more power beats the whole block.
// Across the blocks of one cache pair (front_pair_rules.h):
//  - Width rule: a block is dropped when a block of the same pair with fewer cycles has, at
//    every voltage, a configuration of no more power than any of its own.
//  - Voltage rule: at one voltage, a pair's remaining blocks from some block on (fewest
//    cycles first) are dropped when a point found already is faster than that block and needs
//    no more power than a lower bound of their least power.
// No rule needs anything of the dropped configuration but its existence in the selection, and
// the relation "beats" is transitive, so the survivors are exactly the filter's.
FrontOutcome FrontSearch::runFactorised(uint64_t from, const SpaceCounters& counters,
                                        const std::atomic<bool>* stop) {
    const SelectedValues& s = selected_;
    const FigureModel model(counters, s[SupplyVoltage]);
    const size_t nv = s[SupplyVoltage].count;

    // The monotone argument needs the two groups' transition sum not to wrap in 32 bits.
    bool monotone = true;
    auto checkTable = [&](const GroupTable& t) {
        for (const auto& row : t)
            for (uint32_t x : row)
                if (x != kUnmeasured && x >= 0x80000000u) monotone = false;
    };
    checkTable(counters.ciTable);
    checkTable(counters.cdTable);
    for (const GroupTable& t : counters.memTables)
        checkTable(t);
    const bool prune = pruning_ && monotone;

    uint64_t blockSize = 1;
    for (int g = 0; g < 6; ++g)
        blockSize *= s[kGroupWidthParam[g] + 1].count;
    uint64_t widthCombos = 1;
    for (int g = 0; g < 6; ++g)
        widthCombos *= s[kGroupWidthParam[g]].count;

    uint64_t perPair = stats_.configurations;
    for (int p = ICacheSize; p <= DCacheAssoc; ++p)
        perPair /= s[p].count;
    const size_t nd = counters.dshapes.size();

    // Each worker searches whole cache pairs into a front of its own; the fronts are joined at
    // the end. The survivors of the union are those of the union of each part's survivors,
    // since "beats" is transitive: a point a worker drops is beaten by one it keeps or by one
    // that beats that one. So the front is the same for any number of workers and any order.
    struct Worker {
        FrontSet front;
        FrontStatistics stats;
        std::vector<double> cpuEnergies, memEnergies;
        std::array<std::vector<CodeChoice>, 6> choices; // per group, at the current widths
        std::array<std::vector<CodeChoice>, 6> all;     // every code, in blocks partly done
        PairBlocks blocks;
        std::vector<size_t> cut; // per voltage: the surviving blocks from this one on are beaten
        StaircaseCopy copy;      // of `front`, refreshed every few pairs
        unsigned pairsSinceCopy = 0;
        bool stopped = false;
    };
    const uint64_t pairCount = part_.pairEnd - part_.pairBegin;
    const unsigned threads = static_cast<unsigned>(
        std::min<uint64_t>(threadsFor(jobs_), std::max<uint64_t>(pairCount, 1)));
    std::vector<Worker> workers(threads);
    for (Worker& w : workers) {
        w.cpuEnergies.resize(nv);
        w.memEnergies.resize(nv);
        w.blocks.reserve(widthCombos);
        w.cut.resize(nv);
    }

    // Width positions of block `wc` (the first group's turns slowest, as in the enumeration)
    // and the enumeration position of its first configuration relative to its pair's.
    auto decodeWidths = [&](uint64_t wc, int widths[6]) {
        uint64_t offset = 0, rest = wc;
        for (int g = 5; g >= 0; --g) {
            const ValueList& list = s[kGroupWidthParam[g]];
            const uint32_t position = static_cast<uint32_t>(rest % list.count);
            rest /= list.count;
            widths[g] = widthIndex(list.values[position]);
            offset += position * strides_[kGroupWidthParam[g]];
        }
        return offset;
    };

    auto searchPair = [&](Worker& w, uint64_t pair) {
        if (w.stopped) return;
        const size_t i = pair / nd, d = pair % nd;
        FrontSet& front = w.front;
        FrontStatistics& st = w.stats;
        const CacheShape& is = counters.ishapes[i];
        const CacheShape& ds = counters.dshapes[d];
        const GroupTable* tables[6] = {&counters.ciTable,         &counters.ciTable,
                                       &counters.cdTable,         &counters.cdTable,
                                       &counters.memTables[pair], &counters.memTables[pair]};
        uint64_t pairBase = 0;
        for (int k = 0; k < 3; ++k) {
            pairBase += is.position[k] * strides_[ICacheSize + k];
            pairBase += ds.position[k] * strides_[DCacheSize + k];
        }
        RunSummary summary = pairSummary(counters, i, d);
        const uint32_t words = summary.memReads() + summary.memWrites();
        for (size_t v = 0; v < nv; ++v) {
            w.cpuEnergies[v] =
                cpuEnergy(summary.weightedRecords, summary.icache, summary.dcache, model.volts(v));
            w.memEnergies[v] = memEnergy(words, model.volts(v));
        }
        uint32_t leastTransitions[6], mostTransitions[6];
        if (prune && ++w.pairsSinceCopy >= 16) {
            w.copy.takeFrom(front);
            w.pairsSinceCopy = 0;
        }

        // The group's code lists at these widths, and its fewest and most transitions.
        auto listCodes = [&](const int widths[6]) {
            for (int g = 0; g < 6; ++g) {
                const ValueList& codes = s[kGroupWidthParam[g] + 1];
                w.choices[g].clear();
                w.all[g].clear();
                leastTransitions[g] = UINT32_MAX;
                mostTransitions[g] = 0;
                for (uint32_t c = 0; c < codes.count; ++c) {
                    const uint32_t t = (*tables[g])[widths[g]][codes.values[c]];
                    if (!prune || t < leastTransitions[g]) w.choices[g].push_back({c, t});
                    w.all[g].push_back({c, t});
                    leastTransitions[g] = std::min(leastTransitions[g], t);
                    mostTransitions[g] = std::max(mostTransitions[g], t);
                }
            }
        };
        // The power of a configuration of the block at these widths and voltage with the
        // groups' transitions t, exactly as the model computes it.
        double energies[7];
        double perTransition[3];
        auto prepareBlock = [&](const int widths[6], size_t v) {
            energies[0] = w.cpuEnergies[v];
            energies[1] = model.icacheEnergy(i, v);
            energies[2] = model.dcacheEnergy(d, v);
            energies[6] = w.memEnergies[v];
            for (int b = 0; b < 3; ++b)
                perTransition[b] = model.busPerTransition(widths[2 * b], widths[2 * b + 1], v);
        };
        auto powerWith = [&](const uint32_t t[6], double time) {
            for (int b = 0; b < 3; ++b) {
                const uint32_t transitions = t[2 * b] + t[2 * b + 1];
                energies[3 + b] = transitions * perTransition[b];
            }
            return totalPowerOf(energies, time);
        };

        // One block: its configurations not dropped by the code and block rules.
        // `extremesCounted`: the pair's largest time and power are known already.
        auto searchBlock = [&](const int widths[6], uint64_t base, double cycles, size_t v,
                               bool extremesCounted) {
            ++st.blocks;
            const uint64_t first = base + v * strides_[SupplyVoltage];
            const double time = cycles / model.speed(v);
            prepareBlock(widths, v);
            const bool partlyDone = first < from;
            if (!partlyDone) {
                st.accepted += blockSize;
                if (!extremesCounted) {
                    st.maxTime = std::max(st.maxTime, time);
                    st.maxPower = std::max(st.maxPower, powerWith(mostTransitions, time));
                }
                if (prune) {
                    // The flat copy first (a faster point it holds beats the block whatever
                    // its position), then the set itself.
                    const double least = powerWith(leastTransitions, time);
                    if (w.copy.beatsSlower(time, least) || front.beats(time, first, least)) {
                        ++st.blocksPruned;
                        return;
                    }
                }
            }
            // Every enumerated code combination; configurations run one by one before
            // (positions below `from`) keep their own figures, and in their blocks no code
            // rule applies: the earlier code may be one of them.
            const auto& lists = partlyDone ? w.all : w.choices;
            size_t at[6] = {};
            for (;;) {
                uint32_t t[6];
                uint64_t index = first;
                for (int g = 0; g < 6; ++g) {
                    const CodeChoice& choice = lists[g][at[g]];
                    t[g] = choice.transitions;
                    index += choice.position * strides_[kGroupWidthParam[g] + 1];
                }
                if (index >= from) {
                    const double power = powerWith(t, time);
                    if (partlyDone) ++st.accepted;
                    ++st.pointsEvaluated;
                    st.maxTime = std::max(st.maxTime, time);
                    st.maxPower = std::max(st.maxPower, power);
                    if (!front.beats(time, index, power)) {
                        FrontPoint p{time, power, index, {}};
                        for (int q = 0; q < kParameterCount; ++q)
                            p.config[q] = s[q].values[(index / strides_[q]) % s[q].count];
                        front.insert(p);
                    }
                }
                int g = 5;
                for (; g >= 0; --g) {
                    if (++at[g] < lists[g].size()) break;
                    at[g] = 0;
                }
                if (g < 0) break;
            }
        };
        auto stopRequested = [&] {
            if (stop && stop->load(std::memory_order_relaxed)) w.stopped = true;
            return w.stopped;
        };

        // Pairs holding configurations run one by one, and searches without rules, visit
        // every block.
        if (!prune || !pairRules_ || pairBase < from || widthCombos == 0) {
            for (uint64_t wc = 0; wc < widthCombos; ++wc) {
                int widths[6];
                const uint64_t base = pairBase + decodeWidths(wc, widths);
                listCodes(widths);
                setBusWidths(summary, widths);
                const double cycles = cycleCount(summary);
                for (size_t v = 0; v < nv; ++v) {
                    if (stopRequested()) return;
                    searchBlock(widths, base, cycles, v, false);
                }
            }
        } else {
            // Every block's cycles and bounds of its energy per cycle, then the width rule.
            PairBlocks& blocks = w.blocks;
            blocks.start(summary, words);
            for (uint64_t wc = 0; wc < widthCombos; ++wc) {
                int widths[6];
                decodeWidths(wc, widths);
                for (int g = 0; g < 6; ++g) {
                    const ValueList& codes = s[kGroupWidthParam[g] + 1];
                    leastTransitions[g] = UINT32_MAX;
                    mostTransitions[g] = 0;
                    for (uint32_t c = 0; c < codes.count; ++c) {
                        const uint32_t t = (*tables[g])[widths[g]][codes.values[c]];
                        leastTransitions[g] = std::min(leastTransitions[g], t);
                        mostTransitions[g] = std::max(mostTransitions[g], t);
                    }
                }
                setBusWidths(summary, widths);
                blocks.add(static_cast<uint32_t>(wc), cycleCount(summary), widths, leastTransitions,
                           mostTransitions);
            }
            blocks.dropByWidthRule();
            const std::vector<uint32_t>& survivors = blocks.survivors();
            st.blocks += widthCombos * nv;
            st.accepted += widthCombos * nv * blockSize;
            st.blocksPruned += (widthCombos - survivors.size()) * nv;
            st.blocksDroppedByWidth += (widthCombos - survivors.size()) * nv;

            // The largest time and power of every block, dropped or not, per voltage.
            for (size_t v = 0; v < nv; ++v) {
                st.maxTime = std::max(st.maxTime, blocks.mostCycles() / model.speed(v));
                for (uint32_t wc : blocks.mostPowerCandidates()) {
                    int widths[6];
                    decodeWidths(wc, widths);
                    for (int g = 0; g < 6; ++g) {
                        const ValueList& codes = s[kGroupWidthParam[g] + 1];
                        mostTransitions[g] = 0;
                        for (uint32_t c = 0; c < codes.count; ++c)
                            mostTransitions[g] = std::max(mostTransitions[g],
                                                          (*tables[g])[widths[g]][codes.values[c]]);
                    }
                    prepareBlock(widths, v);
                    const double time = blocks.cyclesOf(wc) / model.speed(v);
                    st.maxPower = std::max(st.maxPower, powerWith(mostTransitions, time));
                }
                // Voltage rule: the first surviving block from which on a found point beats all.
                auto beatenFrom = [&](size_t k) {
                    const double time = blocks.cyclesOf(survivors[k]) / model.speed(v);
                    return front.beats(time, 0,
                                       blocks.leastPowerBound(k, model.volts(v), model.speed(v)));
                };
                size_t low = 0, high = survivors.size();
                while (low < high) {
                    const size_t mid = low + (high - low) / 2;
                    if (beatenFrom(mid))
                        high = mid;
                    else
                        low = mid + 1;
                }
                w.cut[v] = low;
                st.blocksPruned += survivors.size() - low;
                st.blocksCutByVoltage += survivors.size() - low;
                if (low == 0) ++st.voltagesSkipped;
            }
            for (size_t k = 0; k < survivors.size(); ++k) {
                int widths[6];
                const uint32_t wc = survivors[k];
                const uint64_t base = pairBase + decodeWidths(wc, widths);
                bool listed = false;
                for (size_t v = 0; v < nv; ++v) {
                    if (stopRequested()) return;
                    if (k >= w.cut[v]) continue;
                    if (!listed) listCodes(widths), listed = true;
                    // Counted above; searchBlock counts them again.
                    --st.blocks;
                    st.accepted -= blockSize;
                    searchBlock(widths, base, blocks.cyclesOf(wc), v, true);
                }
            }
        }
        // The pair's second half of progress, less what the runs one by one counted in it.
        const uint64_t half = perPair - perPair / 2;
        const uint64_t countedHere = from > pairBase ? std::min(from - pairBase, perPair) : 0;
        count(half - std::min(half, countedHere));
    };

    // Pairs likely to hold good points first, so that the bounds bite early (any order gives
    // the same front).
    std::vector<uint64_t> order(pairCount);
    for (uint64_t k = 0; k < pairCount; ++k)
        order[k] = part_.pairBegin + k;
    if (prune) {
        std::vector<double> merit(pairCount);
        for (uint64_t k = 0; k < pairCount; ++k)
            merit[k] = pairMerit(counters, order[k] / nd, order[k] % nd);
        std::vector<uint64_t> byMerit(pairCount);
        for (uint64_t k = 0; k < pairCount; ++k)
            byMerit[k] = k;
        std::stable_sort(byMerit.begin(), byMerit.end(),
                         [&](uint64_t a, uint64_t b) { return merit[a] < merit[b]; });
        for (uint64_t k = 0; k < pairCount; ++k)
            byMerit[k] = part_.pairBegin + byMerit[k];
        order.swap(byMerit);
    }
    forEachOnThreads(threads, pairCount, [&](unsigned worker, uint64_t item) {
        searchPair(workers[worker], order[item]);
    });

    for (const Worker& w : workers) {
        if (w.stopped) return FrontOutcome::Stopped;
        stats_.blocks += w.stats.blocks;
        stats_.blocksPruned += w.stats.blocksPruned;
        stats_.blocksDroppedByWidth += w.stats.blocksDroppedByWidth;
        stats_.voltagesSkipped += w.stats.voltagesSkipped;
        stats_.blocksCutByVoltage += w.stats.blocksCutByVoltage;
        stats_.accepted += w.stats.accepted;
        stats_.pointsEvaluated += w.stats.pointsEvaluated;
        stats_.maxTime = std::max(stats_.maxTime, w.stats.maxTime);
        stats_.maxPower = std::max(stats_.maxPower, w.stats.maxPower);
        for (const FrontPoint& p : w.front.points())
            front_.insert(p);
    }
    return FrontOutcome::Finished;
}

} // namespace corvida

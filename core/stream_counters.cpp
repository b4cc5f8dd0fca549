#include "stream_counters.h"

#include "mipsvm/hardware_bit_count.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <functional>
#include <memory>
#include <span>
#include <thread>

namespace corvida {
namespace {

// Accesses replayed between polls of the stop flag.
constexpr size_t kChunk = size_t{1} << 16;

bool stopRequested(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
uint32_t sendEachWithInstruction(LineGroup& group, const uint32_t* values, size_t count) {
    return group.sendEach<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(values, count);
}

// The transitions of sending `count` values through the group, with the processor's bit-count
// instruction when `instruction`.
uint32_t sendValues(LineGroup& group, const uint32_t* values, size_t count, bool instruction) {
    return instruction ? sendEachWithInstruction(group, values, count)
                       : group.sendEach<false>(values, count);
}

// The transitions of sending `count` values through the group, as 32-bit sums; false on a stop.
bool sendStream(LineGroup& shared, const uint32_t* values, size_t count,
                const std::atomic<bool>* stop, uint32_t& sum) {
    const bool instruction = hardwareBitCount();
    LineGroup group = shared; // a copy, as the caches are (see replayCache)
    uint32_t transitions = 0;
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t n = std::min(kChunk, count - begin);
        transitions += sendValues(group, values + begin, n, instruction);
    }
    shared = group;
    sum = transitions;
    return true;
}

// The transitions of sending every fetched index through the group, as 32-bit sums; false on a
// stop. The runs are written out a piece at a time into a buffer the bus reads from.
bool sendFetches(LineGroup& shared, const AccessStream& stream, const std::atomic<bool>* stop,
                 uint32_t& sum) {
    const bool instruction = hardwareBitCount();
    LineGroup group = shared;
    uint32_t transitions = 0;
    constexpr size_t kPiece = 2048;
    uint32_t values[kPiece];
    size_t filled = 0, sinceStopPoll = 0;
    auto send = [&] {
        transitions += sendValues(group, values, filled, instruction);
        sinceStopPoll += filled;
        filled = 0;
    };
    for (size_t r = 0; r < stream.runCount(); ++r) {
        uint32_t index = stream.runs()[r].start;
        for (size_t left = stream.runEnd(r) - stream.runs()[r].first; left != 0;) {
            const size_t n = std::min(left, kPiece - filled);
            for (size_t k = 0; k < n; ++k)
                values[filled + k] = index + static_cast<uint32_t>(k);
            index += static_cast<uint32_t>(n);
            filled += n;
            left -= n;
            if (filled == kPiece) send();
        }
        if (sinceStopPoll >= kChunk) {
            if (stopRequested(stop)) return false;
            sinceStopPoll = 0;
        }
    }
    send();
    shared = group;
    sum = transitions;
    return true;
}

// Accesses per run, at least, for replaying runs instead of accesses to pay: a run costs a
// replay about what two accesses do.
constexpr size_t kAccessesPerRun = 2;

// Accesses a thread should have to replay at least for starting it to pay: a thread costs about
// a tenth of a millisecond of processor time (its start, and the caches and streams it reads
// afresh); with half a million accesses each a sweep's counting takes about as long as with
// twice the threads, and a tenth less processor time.
constexpr size_t kAccessesPerThread = size_t{1} << 19;

// A round of tasks: run(0 .. count-1).
struct Round {
    size_t count;
    std::function<void(size_t)> run;
};

// Runs the rounds' tasks one round after the other (a round may use what those before it
// left), on up to `threads` threads, the caller's among them, and no more than `accesses` (the
// work of the largest round) makes worth it: starting a thread costs tens of microseconds, so
// every round shares one set of threads.
void forEachTaskInRounds(std::span<const Round> rounds, unsigned threads, size_t accesses) {
    size_t most = 1;
    for (const Round& r : rounds)
        most = std::max(most, r.count);
    const size_t used =
        std::min({size_t{threads}, std::max<size_t>(1, accesses / kAccessesPerThread), most});
    std::vector<std::atomic<size_t>> next(rounds.size());
    std::barrier between(static_cast<std::ptrdiff_t>(used));
    auto work = [&] {
        for (size_t r = 0; r < rounds.size(); ++r) {
            if (r > 0) between.arrive_and_wait();
            for (size_t t = next[r]++; t < rounds[r].count; t = next[r]++)
                rounds[r].run(t);
        }
    };
    std::vector<std::thread> pool;
    for (size_t h = 1; h < used; ++h)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

} // namespace

StreamCounters::StreamCounters(std::span<const Configuration> configs)
    : index_(configs), models_(index_) {
    for (const ModelIndex::GroupKey& key : index_.memKeys)
        memCombos_.push_back({std::countr_zero(uint32_t(key[0])) - 2, key[1]});
    imisses_.resize(index_.ishapes.size());
    dmisses_.resize(index_.dshapes.size());
    memCounts_.assign(index_.pairs.size() * memCombos_.size(), 0);
    // Data caches of one line size share its line runs; a line size that only one data cache
    // has is not worth keeping runs for. (Fetches are kept as runs already: every instruction
    // cache works out its lines from them as it goes.)
    druns_.assign(models_.dcaches.size(), -1);
    for (size_t c = 0; c < models_.dcaches.size(); ++c) {
        if (druns_[c] >= 0) continue;
        for (size_t o = c + 1; o < models_.dcaches.size(); ++o) {
            if (models_.dcaches[o].lineSize != models_.dcaches[c].lineSize) continue;
            if (druns_[c] < 0) {
                druns_[c] = static_cast<int>(shared_.size());
                shared_.push_back({models_.dcaches[c].lineSize, nullptr, 0});
            }
            druns_[o] = druns_[c];
        }
    }
    const size_t ni = models_.icaches.size(), caches = ni + models_.dcaches.size();
    sources_.resize(caches);
    for (size_t t = 0; t < caches; ++t) {
        const Cache& c = cacheAt(t);
        for (size_t o = t < ni ? 0 : ni; o < (t < ni ? ni : caches); ++o) {
            const Cache& smaller = cacheAt(o);
            if (c.assoc == 1 && smaller.assoc == 1 && smaller.lineSize == c.lineSize &&
                smaller.size < c.size)
                sources_[t].push_back(static_cast<uint32_t>(o));
        }
        std::sort(sources_[t].begin(), sources_[t].end(),
                  [this](uint32_t a, uint32_t b) { return cacheAt(a).size > cacheAt(b).size; });
        replayOrder_.push_back(static_cast<uint32_t>(t));
    }
    std::stable_sort(replayOrder_.begin(), replayOrder_.end(),
                     [this](uint32_t a, uint32_t b) { return cacheAt(a).size < cacheAt(b).size; });
    keptEveryLine_ = std::make_unique<std::atomic<bool>[]>(caches);
}

Cache& StreamCounters::cacheAt(size_t t) {
    const size_t ni = models_.icaches.size();
    return t < ni ? models_.icaches[t] : models_.dcaches[t - ni];
}

MissStream& StreamCounters::missesAt(size_t t) {
    const size_t ni = imisses_.size();
    return t < ni ? imisses_[t] : dmisses_[t - ni];
}

// The smaller caches are looked at as they are when their replay ends (the release below): a
// cache still replaying is passed over.
void StreamCounters::replayOrSpread(size_t t, const AccessStream& stream,
                                    const std::atomic<bool>* stop) {
    for (const uint32_t s : sources_[t]) {
        if (!keptEveryLine_[s].load(std::memory_order_acquire)) continue;
        Cache larger = cacheAt(t);
        if (!cacheAt(s).spreadInto(larger)) continue;
        missesAt(t) = missesAt(s); // the same misses, in the same order
        cacheAt(t) = std::move(larger);
        keptEveryLine_[t].store(true, std::memory_order_release);
        return;
    }
    const size_t ni = models_.icaches.size();
    if (t < ni)
        replayInstructionCache(t, stream, stop);
    else
        replayDataCache(t - ni, stream, stop);
    if (!stopped_.load() && cacheAt(t).keptEveryLine())
        keptEveryLine_[t].store(true, std::memory_order_release);
}

namespace {

// Replays accesses through a copy of `model`, moved back when done (threads replaying
// neighbouring caches would otherwise share the cache lines of their counters), keeping the
// misses; the misses then get their memory-bus figures. `replay(cache, misses)` does the
// accesses and returns false on a stop, as this does.
template <class Replay>
bool replayCache(Cache& model, MissStream& kept, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop, Replay&& replay) {
    Cache cache = model;
    MissStream misses;
    misses.lineWords = cache.lineSize / 4;
    if (!replay(cache, misses) || !computeRest(misses, combos, stop)) return false;
    model = std::move(cache);
    kept = std::move(misses);
    return true;
}

// The fetch runs replayed between polls of the stop flag.
constexpr size_t kFetchRunChunk = size_t{1} << 13;

// The fetches, a line at a time (forEachFetchLine). A fetch's position in the run, in an order
// that puts each fetch before its data accesses, is its number times two.
bool replayFetches(Cache& cache, MissStream& misses, const AccessStream& stream,
                   const std::atomic<bool>* stop) {
    const uint32_t lineShift = static_cast<uint32_t>(std::countr_zero(cache.lineSize));
    for (size_t begin = 0; begin < stream.runCount(); begin += kFetchRunChunk) {
        if (stopRequested(stop)) return false;
        const size_t end = std::min(stream.runCount(), begin + kFetchRunChunk);
        forEachFetchLine(
            stream, begin, end, lineShift, [&](uint32_t index, size_t number, uint32_t count) {
                if (const uint32_t moved = cache.accessLine(index * 4, count, 0, false))
                    misses.events.push_back(
                        {uint64_t{AccessStream::tagOf(number, 0)}, index, moved});
            });
    }
    return true;
}

// The data accesses, a line run at a time when `runs` are given (`runCount` of them, shared
// with the caches of the same line size), else an access at a time: finding the runs costs
// about what replaying the accesses does, so runs pay only when caches share them. A data
// access's position is its fetch's number times two plus one or more: after its fetch, and
// before the next.
bool replayData(Cache& cache, MissStream& misses, const AccessStream& stream, const LineRun* runs,
                size_t runCount, const std::atomic<bool>* stop) {
    const uint32_t* addresses = stream.addresses();
    const uint32_t* tags = stream.tags();
    const size_t count = runs ? runCount : stream.dataCount();
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t end = std::min(count, begin + kChunk);
        if (runs) {
            for (size_t r = begin; r < end; ++r) {
                const uint32_t first = runs[r].first, tag = tags[first];
                const uint32_t moved = cache.accessLine(addresses[first], runs[r + 1].first - first,
                                                        runs[r].writes, tag & 1);
                if (moved) misses.events.push_back({uint64_t{tag | 1}, addresses[first], moved});
            }
        } else {
            for (size_t k = begin; k < end; ++k) {
                const uint32_t address = addresses[k];
                const uint32_t moved = tags[k] & 1 ? cache.write(address) : cache.read(address);
                if (moved) misses.events.push_back({uint64_t{tags[k] | 1}, address, moved});
            }
        }
    }
    return true;
}

} // namespace

bool StreamCounters::buildRuns(SharedRuns& s, const AccessStream& stream,
                               const std::atomic<bool>* stop) {
    const uint32_t lineShift = static_cast<uint32_t>(std::countr_zero(s.lineSize));
    const size_t count = stream.dataCount();
    // Room for one run per access, touched only as far as the runs go; given up on (null) as
    // soon as the runs are too many to pay, so that a stream of short runs costs a chunk.
    s.runs.reset(new LineRun[count + 1]);
    s.count = 0;
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t end = std::min(count, begin + kChunk);
        s.count += dataLineRuns(stream.addresses(), stream.tags(), begin, end, lineShift,
                                s.runs.get() + s.count);
        if (s.count * kAccessesPerRun > end) {
            s.runs.reset();
            return true;
        }
    }
    return true;
}

const StreamCounters::SharedRuns* StreamCounters::runsOf(int shared) const {
    return shared >= 0 && shared_[size_t(shared)].runs ? &shared_[size_t(shared)] : nullptr;
}

void StreamCounters::replayInstructionCache(size_t c, const AccessStream& stream,
                                            const std::atomic<bool>* stop) {
    if (!replayCache(models_.icaches[c], imisses_[c], memCombos_, stop,
                     [&](Cache& cache, MissStream& misses) {
                         return replayFetches(cache, misses, stream, stop);
                     }))
        stopped_.store(true);
}

void StreamCounters::replayDataCache(size_t c, const AccessStream& stream,
                                     const std::atomic<bool>* stop) {
    const SharedRuns* s = runsOf(druns_[c]);
    if (!replayCache(models_.dcaches[c], dmisses_[c], memCombos_, stop,
                     [&](Cache& cache, MissStream& misses) {
                         return replayData(cache, misses, stream, s ? s->runs.get() : nullptr,
                                           s ? s->count : 0, stop);
                     }))
        stopped_.store(true);
}

bool StreamCounters::count(const AccessStream& stream, unsigned threads,
                           const std::atomic<bool>* stop) {
    const size_t ni = models_.icaches.size(), nd = models_.dcaches.size();
    const size_t nci = models_.ciGroups.size(), ncd = models_.cdGroups.size();
    const size_t nc = memCombos_.size();
    const size_t data = stream.dataCount();
    // First the processor buses (the longest tasks, so they start first) and the runs the data
    // caches share, then every cache, then every pair's memory bus from its caches' misses.
    auto busesAndRuns = [&](size_t t) {
        const bool ok = t < nci
                            ? sendFetches(models_.ciGroups[t], stream, stop, models_.ciCounts[t])
                        : t < nci + ncd ? sendStream(models_.cdGroups[t - nci], stream.addresses(),
                                                     data, stop, models_.cdCounts[t - nci])
                                        : buildRuns(shared_[t - nci - ncd], stream, stop);
        if (!ok) stopped_.store(true);
    };
    auto cache = [&](size_t t) {
        if (!stopped_.load()) replayOrSpread(replayOrder_[t], stream, stop);
    };
    auto memoryBus = [&](size_t p) {
        if (stopped_.load() || stopRequested(stop)) return stopped_.store(true);
        uint32_t transitions[12];
        if (!mergeMemoryBus(imisses_[index_.pairs[p][0]], dmisses_[index_.pairs[p][1]], memCombos_,
                            transitions, stop))
            return stopped_.store(true);
        std::copy(transitions, transitions + nc, &memCounts_[p * nc]);
    };
    const Round rounds[] = {{nci + ncd + shared_.size(), busesAndRuns},
                            {ni + nd, cache},
                            {index_.pairs.size(), memoryBus}};
    // Counted per access, as the threads' cost was measured against (an instruction cache's
    // replay now steps once per line of a fetch run, but counting its fetches keeps the
    // threads that a sweep of many caches uses to finish sooner).
    forEachTaskInRounds(rounds, threads, (ni + nci) * stream.fetchCount() + (nd + ncd) * data);
    return !stopped_.load() && !stopRequested(stop);
}

RunSummary StreamCounters::summaryOf(size_t k, double weightedRecords) const {
    const ModelIndex::Uses& u = index_.uses[k];
    const size_t base = size_t{u.pair} * memCombos_.size();
    return models_.summaryOf(u, weightedRecords,
                             {uint32_t(index_.memKeys[u.memData][0]),
                              uint32_t(index_.memKeys[u.memAddr][0]), memCounts_[base + u.memData],
                              memCounts_[base + u.memAddr]});
}

} // namespace corvida

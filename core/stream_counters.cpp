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

// The transitions of sending `count` values through the group, as 32-bit sums; false on a stop.
bool sendStream(LineGroup& shared, const uint32_t* values, size_t count,
                const std::atomic<bool>* stop, uint32_t& sum) {
    const bool instruction = hardwareBitCount();
    LineGroup group = shared; // a copy, as the caches are (see replayCache)
    uint32_t transitions = 0;
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t n = std::min(kChunk, count - begin);
        transitions += instruction ? sendEachWithInstruction(group, values + begin, n)
                                   : group.sendEach<false>(values + begin, n);
    }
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
    // A line size that only one cache of its kind has is not worth keeping runs for.
    auto share = [this](const std::vector<Cache>& caches, bool data, std::vector<int>& runsOf) {
        runsOf.assign(caches.size(), -1);
        for (size_t c = 0; c < caches.size(); ++c) {
            if (runsOf[c] >= 0) continue;
            for (size_t o = c + 1; o < caches.size(); ++o) {
                if (caches[o].lineSize != caches[c].lineSize) continue;
                if (runsOf[c] < 0) {
                    runsOf[c] = static_cast<int>(shared_.size());
                    shared_.push_back({data, caches[c].lineSize, nullptr, 0});
                }
                runsOf[o] = runsOf[c];
            }
        }
    };
    share(models_.icaches, false, iruns_);
    share(models_.dcaches, true, druns_);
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

// A kind of cache's accesses, as line runs.
struct FetchKind {
    const uint32_t* fetches;
    size_t runs(size_t begin, size_t end, uint32_t lineShift, LineRun* out) const {
        return fetchLineRuns(fetches, begin, end, lineShift, out);
    }
    // A fetch's position in the run, in an order that puts each fetch before its data accesses.
    void accessOne(Cache& cache, size_t k, MissStream& misses) const {
        if (const uint32_t moved = cache.read(fetches[k] * 4))
            misses.events.push_back({uint64_t{AccessStream::tagOf(k, 0)}, fetches[k], moved});
    }
    void access(Cache& cache, const LineRun* run, MissStream& misses) const {
        const uint32_t first = run[0].first;
        const uint32_t moved = cache.accessLine(fetches[first] * 4, run[1].first - first, 0, false);
        if (moved)
            misses.events.push_back(
                {uint64_t{AccessStream::tagOf(first, 0)}, fetches[first], moved});
    }
};

// A data access's position is its fetch's number times two plus one or more: after its fetch,
// and before the next.
struct DataKind {
    const uint32_t* addresses;
    const uint32_t* tags;
    size_t runs(size_t begin, size_t end, uint32_t lineShift, LineRun* out) const {
        return dataLineRuns(addresses, tags, begin, end, lineShift, out);
    }
    void accessOne(Cache& cache, size_t k, MissStream& misses) const {
        const uint32_t address = addresses[k];
        const uint32_t moved = tags[k] & 1 ? cache.write(address) : cache.read(address);
        if (moved) misses.events.push_back({uint64_t{tags[k] | 1}, address, moved});
    }
    void access(Cache& cache, const LineRun* run, MissStream& misses) const {
        const uint32_t first = run[0].first;
        const uint32_t tag = tags[first];
        const uint32_t moved =
            cache.accessLine(addresses[first], run[1].first - first, run[0].writes, tag & 1);
        if (moved) misses.events.push_back({uint64_t{tag | 1}, addresses[first], moved});
    }
};

// Replays `count` accesses through a copy of `model`, moved back when done (threads replaying
// neighbouring caches would otherwise share the cache lines of their counters), keeping the
// misses; the misses then get their memory-bus figures. With `shared` runs given (`sharedCount`
// of them) it replays them a run at a time, else an access at a time: finding the runs costs
// about what replaying the accesses does, so runs pay only when caches share them. False on a
// stop.
template <class Kind>
bool replayCache(const Kind& kind, Cache& model, MissStream& kept, size_t count,
                 const LineRun* shared, size_t sharedCount, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop) {
    Cache cache = model;
    MissStream misses;
    misses.lineWords = cache.lineSize / 4;
    if (shared) {
        for (size_t begin = 0; begin < sharedCount; begin += kChunk) {
            if (stopRequested(stop)) return false;
            const size_t end = std::min(sharedCount, begin + kChunk);
            for (size_t r = begin; r < end; ++r)
                kind.access(cache, shared + r, misses);
        }
    } else {
        for (size_t begin = 0; begin < count; begin += kChunk) {
            if (stopRequested(stop)) return false;
            const size_t end = std::min(count, begin + kChunk);
            for (size_t k = begin; k < end; ++k)
                kind.accessOne(cache, k, misses);
        }
    }
    if (!computeRest(misses, combos, stop)) return false;
    model = std::move(cache);
    kept = std::move(misses);
    return true;
}

// The runs of `count` accesses of `kind` in lines of 2^lineShift bytes into `shared`. False on a
// stop.
template <class Kind>
bool buildRunsOf(const Kind& kind, size_t count, uint32_t lineShift,
                 std::unique_ptr<LineRun[]>& shared, size_t& sharedCount,
                 const std::atomic<bool>* stop) {
    // Room for one run per access, touched only as far as the runs go; given up on (null) as
    // soon as the runs are too many to pay, so that a stream of short runs costs a chunk.
    shared.reset(new LineRun[count + 1]);
    sharedCount = 0;
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t end = std::min(count, begin + kChunk);
        sharedCount += kind.runs(begin, end, lineShift, shared.get() + sharedCount);
        if (sharedCount * kAccessesPerRun > end) {
            shared.reset();
            return true;
        }
    }
    return true;
}

} // namespace

bool StreamCounters::buildRuns(SharedRuns& s, const AccessStream& stream,
                               const std::atomic<bool>* stop) {
    const uint32_t lineShift = static_cast<uint32_t>(std::countr_zero(s.lineSize));
    const size_t accesses = s.data ? stream.dataCount() : stream.fetchCount();
    return s.data ? buildRunsOf(DataKind{stream.addresses(), stream.tags()}, accesses, lineShift,
                                s.runs, s.count, stop)
                  : buildRunsOf(FetchKind{stream.fetches()}, accesses, lineShift, s.runs, s.count,
                                stop);
}

const StreamCounters::SharedRuns* StreamCounters::runsOf(int shared) const {
    return shared >= 0 && shared_[size_t(shared)].runs ? &shared_[size_t(shared)] : nullptr;
}

void StreamCounters::replayInstructionCache(size_t c, const AccessStream& stream,
                                            const std::atomic<bool>* stop) {
    const SharedRuns* s = runsOf(iruns_[c]);
    if (!replayCache(FetchKind{stream.fetches()}, models_.icaches[c], imisses_[c],
                     stream.fetchCount(), s ? s->runs.get() : nullptr, s ? s->count : 0, memCombos_,
                     stop))
        stopped_.store(true);
}

void StreamCounters::replayDataCache(size_t c, const AccessStream& stream,
                                     const std::atomic<bool>* stop) {
    const SharedRuns* s = runsOf(druns_[c]);
    if (!replayCache(DataKind{stream.addresses(), stream.tags()}, models_.dcaches[c], dmisses_[c],
                     stream.dataCount(), s ? s->runs.get() : nullptr, s ? s->count : 0, memCombos_,
                     stop))
        stopped_.store(true);
}

bool StreamCounters::count(const AccessStream& stream, unsigned threads,
                           const std::atomic<bool>* stop) {
    const size_t ni = models_.icaches.size(), nd = models_.dcaches.size();
    const size_t nci = models_.ciGroups.size(), ncd = models_.cdGroups.size();
    const size_t nc = memCombos_.size();
    const size_t fetches = stream.fetchCount(), data = stream.dataCount();
    // First the processor buses (the longest tasks, so they start first) and the runs the caches
    // share, then every cache, then every pair's memory bus from its caches' misses.
    auto busesAndRuns = [&](size_t t) {
        const bool ok = t < nci ? sendStream(models_.ciGroups[t], stream.fetches(), fetches, stop,
                                             models_.ciCounts[t])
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
    forEachTaskInRounds(rounds, threads, (ni + nci) * fetches + (nd + ncd) * data);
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

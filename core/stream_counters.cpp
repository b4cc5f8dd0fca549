#include "stream_counters.h"

#include "mipsvm/hardware_bit_count.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <functional>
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

// Accesses a thread should have to replay at least for starting it to pay.
constexpr size_t kAccessesPerThread = size_t{1} << 18;

// Runs first(0 .. firstCount-1), then second(0 .. secondCount-1) (which may use what the
// first ones left), on up to `threads` threads, the caller's among them, and no more than
// `accesses` (the work of the first tasks) makes worth it: starting a thread costs tens of
// microseconds, so both rounds share one set of threads.
void forEachTaskInTwoRounds(size_t firstCount, size_t secondCount, unsigned threads,
                            size_t accesses, const std::function<void(size_t)>& first,
                            const std::function<void(size_t)>& second) {
    const size_t used =
        std::min({size_t{threads}, std::max<size_t>(1, accesses / kAccessesPerThread),
                  std::max<size_t>(1, std::max(firstCount, secondCount))});
    std::atomic<size_t> nextFirst{0}, nextSecond{0};
    std::barrier between(static_cast<std::ptrdiff_t>(used));
    auto work = [&] {
        for (size_t t = nextFirst++; t < firstCount; t = nextFirst++)
            first(t);
        between.arrive_and_wait();
        for (size_t t = nextSecond++; t < secondCount; t = nextSecond++)
            second(t);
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
}

namespace {

// Runs accesses 0 .. count-1 through a copy of `model`, moved back when done (threads replaying
// neighbouring caches would otherwise share the cache lines of their counters); `access(cache,
// misses, k)` sends the k-th and keeps its miss. The misses then get their memory-bus figures.
// False on a stop.
template <class Access>
bool replayCache(Cache& model, MissStream& kept, size_t count, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop, Access access) {
    Cache cache = model;
    MissStream misses;
    misses.lineWords = cache.lineSize / 4;
    for (size_t begin = 0; begin < count; begin += kChunk) {
        if (stopRequested(stop)) return false;
        const size_t end = std::min(count, begin + kChunk);
        for (size_t k = begin; k < end; ++k)
            access(cache, misses, k);
    }
    if (!computeRest(misses, combos, stop)) return false;
    model = std::move(cache);
    kept = std::move(misses);
    return true;
}

} // namespace

// A fetch's position in the run, in an order that puts each fetch before its data accesses.
void StreamCounters::replayInstructionCache(size_t c, const AccessStream& stream,
                                            const std::atomic<bool>* stop) {
    const uint32_t* fetches = stream.fetches();
    auto fetch = [fetches](Cache& cache, MissStream& misses, size_t k) {
        if (const uint32_t moved = cache.read(fetches[k] * 4))
            misses.events.push_back({uint64_t{AccessStream::tagOf(k, 0)}, fetches[k], moved});
    };
    if (!replayCache(models_.icaches[c], imisses_[c], stream.fetchCount(), memCombos_, stop, fetch))
        stopped_.store(true);
}

// A data access's tag is its fetch's number times two plus one or more: after its fetch, and
// before the next.
void StreamCounters::replayDataCache(size_t c, const AccessStream& stream,
                                     const std::atomic<bool>* stop) {
    const uint32_t* addresses = stream.addresses();
    const uint32_t* tags = stream.tags();
    auto data = [addresses, tags](Cache& cache, MissStream& misses, size_t k) {
        const uint32_t address = addresses[k];
        const uint32_t moved = tags[k] & 1 ? cache.write(address) : cache.read(address);
        if (moved) misses.events.push_back({uint64_t{tags[k] | 1}, address, moved});
    };
    if (!replayCache(models_.dcaches[c], dmisses_[c], stream.dataCount(), memCombos_, stop, data))
        stopped_.store(true);
}

bool StreamCounters::count(const AccessStream& stream, unsigned threads,
                           const std::atomic<bool>* stop) {
    const size_t ni = models_.icaches.size(), nd = models_.dcaches.size();
    const size_t nci = models_.ciGroups.size(), ncd = models_.cdGroups.size();
    const size_t nc = memCombos_.size();
    const size_t fetches = stream.fetchCount(), data = stream.dataCount();
    // First every model of its own, then every pair's memory bus from its caches' misses.
    auto ownModel = [&](size_t t) {
        if (t < ni) return replayInstructionCache(t, stream, stop);
        t -= ni;
        if (t < nd) return replayDataCache(t, stream, stop);
        t -= nd;
        const bool ok = t < nci ? sendStream(models_.ciGroups[t], stream.fetches(), fetches, stop,
                                             models_.ciCounts[t])
                                : sendStream(models_.cdGroups[t - nci], stream.addresses(), data,
                                             stop, models_.cdCounts[t - nci]);
        if (!ok) stopped_.store(true);
    };
    auto memoryBus = [&](size_t p) {
        if (stopped_.load() || stopRequested(stop)) return stopped_.store(true);
        uint32_t transitions[12];
        if (!mergeMemoryBus(imisses_[index_.pairs[p][0]], dmisses_[index_.pairs[p][1]], memCombos_,
                            transitions, stop))
            return stopped_.store(true);
        std::copy(transitions, transitions + nc, &memCounts_[p * nc]);
    };
    forEachTaskInTwoRounds(ni + nd + nci + ncd, index_.pairs.size(), threads,
                           (ni + nci) * fetches + (nd + ncd) * data, ownModel, memoryBus);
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

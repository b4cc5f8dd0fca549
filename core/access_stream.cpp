#include "access_stream.h"

#include "mipsvm/execute_loop.h"
#include "mipsvm/hardware_bit_count.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace corvida {
namespace {

// The run loop's models for a checked run: no caches or buses, only the comparison.
struct CheckingModels {
    const AccessStream& stream;
    std::string_view expected;
    const std::atomic<bool>* stop;
    size_t fetched = 0, accessed = 0, printed = 0;
    // The run the next fetch belongs to, the index it should fetch, and where the run ends.
    size_t run = 0;
    uint32_t expectedIndex = stream.runCount() != 0 ? stream.runs()[0].start : 0;
    size_t runEnd = stream.runCount() != 0 ? stream.runEnd(0) : 0;
    bool diverged = false;
    std::atomic<bool> halt{false};

    void diverge() {
        diverged = true;
        halt.store(true, std::memory_order_relaxed);
    }
    void fetch(uint32_t index) {
        if (fetched < stream.fetchCount() && index == expectedIndex) {
            ++expectedIndex;
            if (++fetched == runEnd && ++run < stream.runCount()) {
                expectedIndex = stream.runs()[run].start;
                runEnd = stream.runEnd(run);
            }
        } else {
            diverge();
        }
        if (stop && stop->load(std::memory_order_relaxed))
            halt.store(true, std::memory_order_relaxed);
    }
    void access(uint32_t address, uint32_t isWrite) {
        // A run that diverged at a fetch (fetched short) must not match on.
        if (!diverged && accessed < stream.dataCount() && stream.addresses()[accessed] == address &&
            stream.tags()[accessed] == AccessStream::tagOf(fetched - 1, isWrite))
            ++accessed;
        else
            diverge();
    }
    void read(uint32_t address) { access(address, 0); }
    void write(uint32_t address) { access(address, 1); }
    void output(char c) {
        if (!diverged && printed < expected.size() && expected[printed] == c)
            ++printed;
        else
            diverge();
    }
};

// What sees a run with the platform's own models besides them, when only its fetches are kept.
struct FetchKeeper {
    AccessStream& stream;
    KeptOutput& kept;
    void fetch(uint32_t index) { stream.fetch(index); }
    void read(uint32_t) {}
    void write(uint32_t) {}
    void output(char c) { kept.put(c); }
};

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
RunOutcome runOwnModelsWithInstruction(Platform& platform, FetchKeeper& keeper,
                                       const std::atomic<bool>* stop) {
    return platform.runOwnModelsWith<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(keeper, stop);
}

// A run's models when its accesses are kept.
struct RecordingModels {
    AccessStream& stream;
    KeptOutput& kept;
    void fetch(uint32_t index) { stream.fetch(index); }
    void read(uint32_t address) { stream.read(address); }
    void write(uint32_t address) { stream.write(address); }
    void output(char c) { kept.put(c); }
};

} // namespace

// One buffer kept for the process's next stream: a job's engine is new, and faulting in a
// fresh buffer's pages (and unmapping them after) costs a short run a good part of its time.
namespace {
// Runs (two words each), addresses and tags.
constexpr size_t kBufferWords = 4 * AccessStream::kLimit;
std::mutex spareMutex;
uint32_t* spareBuffer = nullptr;
} // namespace

void AccessStream::Free::operator()(uint32_t* p) const {
    {
        const std::lock_guard<std::mutex> lock(spareMutex);
        if (!spareBuffer) {
            spareBuffer = p;
            return;
        }
    }
    std::free(p);
}

void AccessStream::clear() {
    if (!buffer_) {
        // Touched only as far as a run goes. (Large pages would save the faults of a long run
        // but stall a short one while the system gathers them.)
        void* p = nullptr;
        {
            const std::lock_guard<std::mutex> lock(spareMutex);
            p = std::exchange(spareBuffer, nullptr);
        }
        if (!p) p = std::malloc(kBufferWords * sizeof(uint32_t));
        if (!p) throw std::bad_alloc();
        buffer_.reset(static_cast<uint32_t*>(p));
        runs_ = reinterpret_cast<FetchRun*>(buffer_.get());
        addresses_ = buffer_.get() + 2 * kLimit;
        tags_ = addresses_ + kLimit;
    }
    fetchCount_ = runCount_ = dataCount_ = 0;
    nextIndex_ = UINT32_MAX; // no record has that index: the first fetch starts a run
    fetchLimit_ = limit_;
    overflowed_ = false;
    dataKept_ = true;
}

void AccessStream::startRun(uint32_t index) {
    if (fetchCount_ >= limit_) {
        overflowed_ = true;
        fetchLimit_ = SIZE_MAX; // the fetches are counted on, no longer kept
        return;
    }
    runs_[runCount_++] = {index, static_cast<uint32_t>(fetchCount_)};
}

uint32_t AccessStream::fetchAt(size_t k) const {
    const FetchRun* after = std::upper_bound(
        runs_, runs_ + runCount_, k, [](size_t n, const FetchRun& r) { return n < r.first; });
    const FetchRun& run = after[-1];
    return run.start + static_cast<uint32_t>(k - run.first);
}

RunOutcome runRecorded(Platform& platform, AccessStream& stream, KeptOutput& output,
                       const std::atomic<bool>* stop) {
    stream.clear();
    RecordingModels models{stream, output};
    return platform.runWith(models, stop);
}

RunOutcome runOwnModelsKeepingFetches(Platform& platform, AccessStream& stream, KeptOutput& output,
                                      const std::atomic<bool>* stop) {
    stream.clearForFetchesOnly();
    FetchKeeper keeper{stream, output};
    if (hardwareBitCount()) return runOwnModelsWithInstruction(platform, keeper, stop);
    return platform.runOwnModelsWith<false>(keeper, stop);
}

StreamCheck runChecked(Platform& platform, const AccessStream& stream, std::string_view output,
                       const std::atomic<bool>* stop, size_t& printed) {
    const uint64_t outsideBefore = platform.outsideAccesses();
    const uint32_t firstOutsideBefore = platform.firstOutsideAddress();
    CheckingModels models{stream, output, stop};
    const RunOutcome run = platform.runWith(models, &models.halt);
    printed = models.printed;
    const bool same = !models.diverged && run == RunOutcome::Finished &&
                      models.fetched == stream.fetchCount() &&
                      models.accessed == stream.dataCount() && models.printed == output.size();
    if (same) return StreamCheck::Same;
    if (!models.diverged && run == RunOutcome::Stopped) return StreamCheck::Stopped;
    // A run cut short where it differed is no configuration's run: the processor's last run
    // is still the one before it, as far as the accesses outside the data segment go.
    platform.restoreOutsideAccesses(outsideBefore, firstOutsideBefore);
    return StreamCheck::Diverged;
}

} // namespace corvida

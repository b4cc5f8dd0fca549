#include "access_stream.h"

#include "mipsvm/execute_loop.h"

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
    bool diverged = false;
    std::atomic<bool> halt{false};

    void diverge() {
        diverged = true;
        halt.store(true, std::memory_order_relaxed);
    }
    void fetch(uint32_t index) {
        if (fetched < stream.fetchCount() && stream.fetches()[fetched] == index)
            ++fetched;
        else
            diverge();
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
        if (!p) p = std::malloc(3 * kLimit * sizeof(uint32_t));
        if (!p) throw std::bad_alloc();
        buffer_.reset(static_cast<uint32_t*>(p));
        fetches_ = buffer_.get();
        addresses_ = fetches_ + kLimit;
        tags_ = addresses_ + kLimit;
    }
    fetchCount_ = dataCount_ = 0;
    overflowed_ = false;
}

RunOutcome runRecorded(Platform& platform, AccessStream& stream, KeptOutput& output,
                       const std::atomic<bool>* stop) {
    stream.clear();
    RecordingModels models{stream, output};
    return platform.runWith(models, stop);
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

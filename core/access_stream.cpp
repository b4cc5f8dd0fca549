#include "access_stream.h"

#include "mipsvm/execute_loop.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace corvida {
namespace {

// The run loop's models for a checked run: no caches or buses, only the comparison.
struct CheckingModels {
    const uint32_t* words;
    size_t size;
    std::string_view expected;
    const std::atomic<bool>* stop;
    size_t at = 0, printed = 0;
    bool diverged = false;
    std::atomic<bool> halt{false};

    void expect(uint32_t word) {
        if (at < size && words[at] == word) {
            ++at;
        } else {
            diverged = true;
            halt.store(true, std::memory_order_relaxed);
        }
    }
    void fetch(uint32_t index) {
        expect(index);
        if (stop && stop->load(std::memory_order_relaxed))
            halt.store(true, std::memory_order_relaxed);
    }
    void read(uint32_t address) { expect(address); }
    void write(uint32_t address) { expect(address); }
    void output(char c) {
        if (!diverged && printed < expected.size() && expected[printed] == c) {
            ++printed;
        } else {
            diverged = true;
            halt.store(true, std::memory_order_relaxed);
        }
    }
};

} // namespace

void AccessStream::Free::operator()(uint32_t* p) const {
    std::free(p);
}

void AccessStream::clear() {
    if (!words_) {
        // In large pages where the system offers them: a run's first touch of each small page
        // would otherwise cost about as much as recording into it.
        constexpr size_t kBytes = kLimit * sizeof(uint32_t);
        constexpr size_t kLargePage = size_t{2} << 20;
        void* p = std::aligned_alloc(kLargePage, kBytes);
        if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        (void)madvise(p, kBytes, MADV_HUGEPAGE);
#endif
        words_.reset(static_cast<uint32_t*>(p));
    }
    size_ = 0;
    overflowed_ = false;
}

StreamCheck runChecked(Platform& platform, const AccessStream& stream, std::string_view output,
                       const std::atomic<bool>* stop, size_t& printed) {
    CheckingModels models{stream.data(), stream.size(), output, stop};
    const RunOutcome run = platform.runWith(models, &models.halt);
    printed = models.printed;
    if (models.diverged) return StreamCheck::Diverged;
    if (run == RunOutcome::Finished)
        return models.at == models.size && models.printed == output.size() ? StreamCheck::Same
                                                                           : StreamCheck::Diverged;
    if (run == RunOutcome::Stopped) return StreamCheck::Stopped;
    return StreamCheck::Diverged; // ran off its code where the recorded run finished
}

} // namespace corvida

#include "access_stream.h"

#include "mipsvm/execute_loop.h"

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
    void read(uint32_t address) {
        expect(AccessStream::kRead);
        expect(address);
    }
    void write(uint32_t address) {
        expect(AccessStream::kWrite);
        expect(address);
    }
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

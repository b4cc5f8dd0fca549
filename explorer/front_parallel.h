#pragma once
// Work items shared out over worker threads, each with a platform of its own.

#include "mipsvm/platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvida {

// A platform for a worker thread: the same image as another, a data segment of its own, its
// program output discarded.
class PlatformCopy {
  public:
    explicit PlatformCopy(const Platform& image);
    Platform& platform() { return *platform_; }

  private:
    struct Discard final : OutputSink {
        void putOutputChar(char) override {}
    } discard_;
    std::vector<uint8_t> data_;
    std::unique_ptr<Platform> platform_;
};

// Calls work(worker, item) for every item in [0, count), each exactly once, on `threads` threads
// (worker 0 is the calling thread); items are handed out in increasing order as workers become
// free. `threads` 0 means one per core; never more threads than items.
void forEachOnThreads(unsigned threads, uint64_t count,
                      const std::function<void(unsigned worker, uint64_t item)>& work);

// The threads a job uses for `jobs` (0: one per core).
unsigned threadsFor(unsigned jobs);

} // namespace corvida

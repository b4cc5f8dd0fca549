#pragma once
// What one run showed its models, in order: every fetched record index and every data read
// and write address (the output bytes are kept by the bank). Another run checked against it
// access by access, and ending where it ended, showed every model exactly the same, so any
// configuration's counters from the first run are those of the second.

#include "mipsvm/platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace corvida {

class AccessStream {
  public:
    // Words kept; a longer run is not kept (overflowed) and cannot be checked against.
    static constexpr size_t kLimit = size_t{8} << 20;

    void clear();
    // Keeps at most `words` (up to kLimit) from the next clear on: for tests.
    void setLimit(size_t words) { limit_ = words < kLimit ? words : kLimit; }
    // Only the address of a data access is kept: with the same records fetched in the same
    // order, which accesses each one makes follows from its type.
    void fetch(uint32_t index) { put(index); }
    void access(uint32_t address) { put(address); }
    bool overflowed() const { return overflowed_; }
    const uint32_t* data() const { return words_.get(); }
    size_t size() const { return size_; }

  private:
    void put(uint32_t word) {
        if (size_ < limit_)
            words_[size_++] = word;
        else
            overflowed_ = true;
    }
    struct Free {
        void operator()(uint32_t* p) const;
    };
    std::unique_ptr<uint32_t[], Free> words_;
    size_t size_ = 0;
    size_t limit_ = kLimit;
    bool overflowed_ = false;
};

// How a run checked against a recorded one ended.
enum class StreamCheck {
    Same,     // every access and output byte as recorded, and finished where it finished
    Diverged, // it differed (the run was cut short there)
    Stopped,  // the stop flag ended it while it was still the same
};

// Runs the platform's program from its current state with no models, checking each access and
// output byte against `stream` and `output`, and cutting the run short at the first
// difference. `printed` receives how many output bytes the run printed (all as recorded).
StreamCheck runChecked(Platform& platform, const AccessStream& stream, std::string_view output,
                       const std::atomic<bool>* stop, size_t& printed);

} // namespace corvida

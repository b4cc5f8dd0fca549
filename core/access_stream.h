#pragma once
// What one run showed its models, in order: every fetched record index, and every data read
// and write address with the fetch it belongs to (the output bytes are kept apart). Another
// run checked against it access by access, and ending where it ended, showed every model
// exactly the same, so any configuration's counters from the first run are those of the
// second; and the models can be driven from it without running the program again.

#include "mipsvm/platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvida {

// Fetches are kept as runs of consecutive record indices: a run's records follow one another
// until a branch, jump or call goes elsewhere, every few records, so a run costs a store where
// each fetch would, and the instruction caches replay a line per step (line_runs.h).
struct FetchRun {
    uint32_t start = 0; // the record index fetched first
    uint32_t first = 0; // the number of that fetch in the run (0 for the run's first fetch)
};

class AccessStream {
  public:
    // Fetches, and data accesses, kept at most; a longer run is not kept (overflowed) and
    // cannot be checked against or counted from.
    static constexpr size_t kLimit = size_t{8} << 20;

    void clear();
    // clear, for a run whose fetches alone are kept (dataKept false).
    void clearForFetchesOnly() {
        clear();
        dataKept_ = false;
    }
    // Keeps at most `entries` (up to kLimit) of each from the next clear on: for tests.
    void setLimit(size_t entries) { limit_ = entries < kLimit ? entries : kLimit; }

    void fetch(uint32_t index) {
        if (index != nextIndex_ || fetchCount_ == fetchLimit_) [[unlikely]]
            startRun(index);
        nextIndex_ = index + 1;
        ++fetchCount_;
    }
    void read(uint32_t address) { data(address, 0); }
    void write(uint32_t address) { data(address, 1); }

    bool overflowed() const { return overflowed_; }
    // False when only the fetches were kept (runOwnModelsKeepingFetches): the data accesses are
    // unknown, not absent.
    bool dataKept() const { return dataKept_; }
    size_t fetchCount() const { return fetchCount_; }
    size_t runCount() const { return runCount_; }
    const FetchRun* runs() const { return runs_; }
    // The number of the fetch after run r's last.
    size_t runEnd(size_t r) const { return r + 1 < runCount_ ? runs_[r + 1].first : fetchCount_; }
    // Fetch k's record index (a search over the runs: for tests and tools).
    uint32_t fetchAt(size_t k) const;
    size_t dataCount() const { return dataCount_; }
    const uint32_t* addresses() const { return addresses_; }
    // Per data access: the number of the fetch it belongs to times two, plus one for a write.
    const uint32_t* tags() const { return tags_; }
    static uint32_t tagOf(size_t fetchNumber, uint32_t isWrite) {
        return static_cast<uint32_t>(fetchNumber << 1) | isWrite;
    }

  private:
    void startRun(uint32_t index);
    void data(uint32_t address, uint32_t isWrite) {
        if (dataCount_ < limit_ && fetchCount_ != 0) {
            addresses_[dataCount_] = address;
            tags_[dataCount_++] = tagOf(fetchCount_ - 1, isWrite);
        } else {
            overflowed_ = true;
        }
    }
    struct Free {
        void operator()(uint32_t* p) const;
    };
    std::unique_ptr<uint32_t[], Free> buffer_; // runs, then addresses and tags: kLimit each
    FetchRun* runs_ = nullptr;
    uint32_t* addresses_ = nullptr;
    uint32_t* tags_ = nullptr;
    size_t fetchCount_ = 0, runCount_ = 0, dataCount_ = 0;
    uint32_t nextIndex_ = UINT32_MAX; // the index that would go on the last run (none: no run)
    size_t limit_ = kLimit;
    size_t fetchLimit_ = kLimit; // the fetch count at which the stream overflows (none after)
    bool overflowed_ = false;
    bool dataKept_ = true;
};

// The program's output of a shared run: kept (up to a limit) for the configurations that did
// not see it, and passed on as it comes when `live` is given.
struct KeptOutput {
    std::string& output;
    size_t limit;
    OutputSink* live;
    bool overflowed = false;

    void put(char c) {
        if (live) live->putOutputChar(c);
        if (output.size() < limit)
            output.push_back(c);
        else
            overflowed = true;
    }
};

// Runs the platform's program from its current state keeping its accesses in `stream` (cleared
// first) and its output in `output`, with no other models.
RunOutcome runRecorded(Platform& platform, AccessStream& stream, KeptOutput& output,
                       const std::atomic<bool>* stop);

// Runs the platform's program from its current state with the platform's own models (configure
// it first), keeping only its fetches in `stream` (cleared first, dataKept false) and its output
// in `output`: a run whose counters serve every configuration alike the configured one but for
// the voltage, and whose fetches tell what it read of the carried state.
RunOutcome runOwnModelsKeepingFetches(Platform& platform, AccessStream& stream, KeptOutput& output,
                                      const std::atomic<bool>* stop);

// How a run checked against a recorded one ended.
enum class StreamCheck {
    Same,     // every access and output byte as recorded, and finished where it finished
    Diverged, // it differed (the run was cut short there)
    Stopped,  // the stop flag ended it while it was still the same
};

// Runs the platform's program from its current state with no models, checking each access and
// output byte against `stream` and `output`, and cutting the run short at the first difference
// (against a stream whose data were not kept, at the first data access). `printed` receives how
// many output bytes the run printed (all as recorded). A run that diverged leaves the platform's
// count of accesses outside the data segment as it was.
StreamCheck runChecked(Platform& platform, const AccessStream& stream, std::string_view output,
                       const std::atomic<bool>* stop, size_t& printed);

} // namespace corvida

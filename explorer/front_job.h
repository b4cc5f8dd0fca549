#pragma once
// The "Front" job: the exact Pareto front of the loader's selection (front_search.h), written
// to the front file in the par file's layout, on a worker thread. The out file receives the
// program's output of the runs made one by one; the rep and par files are left alone, so an
// exploration's par file can be compared with the front afterwards. With the loader's CSV
// option, NAME.front.csv holds the same rows.

#include "core/loader.h"
#include "core/worker_thread.h"
#include "explorer/front_search.h"

#include <atomic>
#include <memory>
#include <vector>

namespace corvida {

class FrontJob final : public WorkerThread {
  public:
    explicit FrontJob(Loader& loader) : loader_(loader) {}
    ~FrontJob() override { StopAndWait(); }

    // Meaningful once the job is idle again.
    FrontOutcome lastOutcome() const { return outcome_.load(); }
    // Whether the front file could be written (the last run's).
    bool frontWritten() const { return written_.load(); }
    // The last finished search's front (ascending time) and statistics; read while idle.
    const std::vector<FrontPoint>& front() const { return front_; }
    const FrontStatistics& statistics() const { return stats_; }

  protected:
    void Run() override;

  private:
    Loader& loader_;
    std::atomic<FrontOutcome> outcome_{FrontOutcome::Finished};
    std::atomic<bool> written_{false};
    std::vector<FrontPoint> front_;
    FrontStatistics stats_;
};

// Writes the header, then one par-layout row per point, each line flushed whole; with a
// `csvPath`, the same rows in the par CSV layout there too. False when a file cannot be
// written.
bool writeFrontFile(const std::string& path, const std::string& csvPath,
                    const std::vector<FrontPoint>& points);

} // namespace corvida

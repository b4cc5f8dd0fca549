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
#include <string>
#include <vector>

namespace corvida {

class FrontJob final : public WorkerThread {
  public:
    explicit FrontJob(Loader& loader) : loader_(loader) {}
    ~FrontJob() override { StopAndWait(); }

    // Searches part K of N only (FrontSearch::setPart); with a `pointsPath`, a finished search
    // also writes its front there with full-precision figures (front_shard.h). Set while idle.
    void setPart(uint32_t index, uint32_t count, std::string pointsPath) {
        partIndex_ = index, partCount_ = count, pointsPath_ = std::move(pointsPath);
    }

    // Meaningful once the job is idle again.
    FrontOutcome lastOutcome() const { return outcome_.load(); }
    // Configurations per step of the loader's progress counters: 1, or more when the
    // selection's size exceeds what the 32-bit counters hold (Progress::setUnit shows them).
    static uint64_t progressUnit(const SelectedValues& selected);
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
    uint32_t partIndex_ = 1, partCount_ = 1;
    std::string pointsPath_;
    std::vector<FrontPoint> front_;
    FrontStatistics stats_;
};

// The front file's text: the par header, then one par-layout row per point; and the same rows in
// the par CSV layout.
std::string frontFileText(const std::vector<FrontPoint>& points);
std::string frontCsvText(const std::vector<FrontPoint>& points);

// Writes frontFileText, each line flushed whole; with a `csvPath`, frontCsvText there too.
// False when a file cannot be written.
bool writeFrontFile(const std::string& path, const std::string& csvPath,
                    const std::vector<FrontPoint>& points);

} // namespace corvida

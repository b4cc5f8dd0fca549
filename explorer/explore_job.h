#pragma once
// The "Explore" job: one Explorer, kept for the job's whole life, run on a worker thread.

#include "core/worker_thread.h"
#include "explorer/explorer.h"

#include <atomic>

namespace corvida {

class ExploreJob final : public WorkerThread {
  public:
    // Sets the loader's progress counters to 0.
    explicit ExploreJob(Loader& loader) : explorer_(loader) {}
    explicit ExploreJob(ExplorerHost& host) : explorer_(host) {}
    ~ExploreJob() override { StopAndWait(); }

    // For setting the internal-error sink while the job is idle. The sink is called on the
    // job's thread.
    Explorer& explorer() { return explorer_; }

    // How the last exploration ended; meaningful once the job is idle again.
    ExploreOutcome lastOutcome() const { return outcome_.load(); }

  protected:
    void Run() override { outcome_.store(explorer_.Explore(&stopFlag())); }

  private:
    Explorer explorer_;
    std::atomic<ExploreOutcome> outcome_{ExploreOutcome::Finished};
};

} // namespace corvida

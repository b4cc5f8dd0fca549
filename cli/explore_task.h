#pragma once
// The exploration as a stoppable job of the command line.

#include "core/worker_thread.h"
#include "explorer/explorer.h"

#include <atomic>

namespace corvida::cli {

class ExploreTask final : public WorkerThread {
  public:
    explicit ExploreTask(Loader& loader) : explorer_(loader) {}
    ~ExploreTask() override { StopAndWait(); }

    ExploreOutcome lastOutcome() const { return outcome_.load(); }

  protected:
    void Run() override { outcome_.store(explorer_.Explore(&stopFlag())); }

  private:
    Explorer explorer_;
    std::atomic<ExploreOutcome> outcome_{ExploreOutcome::Finished};
};

} // namespace corvida::cli

#pragma once
// The "Simulate" job: the exhaustive simulation driver on a worker thread.

#include "simultr.h"
#include "worker_thread.h"

#include <atomic>

namespace corvida {

class SimulateJob final : public WorkerThread {
  public:
    explicit SimulateJob(Loader& loader) : driver_(loader) {}
    ~SimulateJob() override { StopAndWait(); }

    // How the last run ended; meaningful once the job is idle again.
    DriverOutcome lastOutcome() const { return outcome_.load(); }
    // Limits the next runs to a range of the sweep; set while the job is idle.
    void setRange(std::optional<EnumerationRange> range) { driver_.setRange(range); }

  protected:
    void Run() override { outcome_.store(driver_.run(&stopFlag())); }

  private:
    SimulationDriver driver_;
    std::atomic<DriverOutcome> outcome_{DriverOutcome::Completed};
};

} // namespace corvida

#pragma once
// The exhaustive simulation driver: runs the loaded program on every configuration of the
// selected cross product and writes one rep line per accepted configuration.

#include "evaluation_engine.h"
#include "shard_plan.h"

#include <atomic>
#include <optional>

namespace corvida {

class Loader;

// How a driver run ended.
enum class DriverOutcome {
    Completed, // every configuration was visited
    Stopped,   // the stop flag ended the run; no line describes the interrupted simulation
    LeftCode,  // the program ran off its code segment; the run ended there, without a line
    // Only for a run limited to a range: a run before the range ran off the code segment, so a
    // sweep of the whole selection would have ended before the range. Nothing was written.
    LeftCodeBeforeRange,
};

class SimulationDriver {
  public:
    // Configurations handed to the engine at once: enough for the sweeps that share most.
    static constexpr size_t kBlock = 8192;

    // Sets the loader's progress counters to 0.
    explicit SimulationDriver(Loader& loader);

    // Visits the configurations with parameter 0 outermost and the voltage innermost, each in
    // ascending value order. `done` counts every visited configuration, refused ones too.
    // `stop` is polled before each configuration and handed to every simulator run.
    DriverOutcome run(const std::atomic<bool>* stop = nullptr);

    // Limits the next runs to a range of the enumeration order (clamped to the selection), with
    // the state that the runs before the range would have left (see carried_state.h). `total`
    // and `done` then count the range's configurations.
    void setRange(std::optional<EnumerationRange> range) { range_ = range; }

    // Evaluates one configuration at a time (the reference path) instead of through the engine.
    void setOneByOne(bool on) { oneByOne_ = on; }

  private:
    Loader& loader_;
    EvaluationEngine engine_;
    bool oneByOne_ = false;
    std::optional<EnumerationRange> range_;
};

} // namespace corvida

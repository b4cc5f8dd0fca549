#pragma once
// The exhaustive simulation driver: runs the loaded program on every configuration of the
// selected cross product and writes one rep line per accepted configuration.

#include <atomic>

namespace corvida {

class Loader;

// How a driver run ended.
enum class DriverOutcome {
    Completed, // every configuration was visited
    Stopped,   // the stop flag ended the run; no line describes the interrupted simulation
    LeftCode,  // the program ran off its code segment; the run ended there, without a line
};

class SimulationDriver {
  public:
    // Sets the loader's progress counters to 0.
    explicit SimulationDriver(Loader& loader);

    // Visits the configurations with parameter 0 outermost and the voltage innermost, each in
    // ascending value order. `done` counts every visited configuration, refused ones too.
    // `stop` is polled before each configuration and handed to every simulator run.
    DriverOutcome run(const std::atomic<bool>* stop = nullptr);

  private:
    Loader& loader_;
};

} // namespace corvida

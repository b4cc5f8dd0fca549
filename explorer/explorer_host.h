#pragma once
// What an exploration needs of the workbench: the selection, the platform (through one
// evaluation at a time), the progress counters and the result files. The Loader provides it in
// the workbench and the command line (loader_host.h).

#include "core/configuration.h"
#include "core/evaluation.h"
#include "core/selection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvida {

// Accepted: time and power are valid and the rep row is written. Refused, Stopped, LeftCode:
// nothing was written.

struct Evaluation {
    EvaluationOutcome outcome = EvaluationOutcome::Refused;
    double time = 0;  // seconds
    double power = 0; // watts
};

class ExplorerHost {
  public:
    virtual ~ExplorerHost() = default;

    virtual const SelectionGrid& selectionGrid() const = 0;
    // Truncates the out, rep and par files and writes their headers.
    virtual void openReports() = 0;

    virtual uint32_t total() const = 0;
    virtual void setTotal(uint32_t value) = 0;
    virtual uint32_t done() const = 0;
    virtual void setDone(uint32_t value) = 0;

    // Configures the platform; when it accepts, runs the program and writes the rep row of a
    // run that finished.
    virtual Evaluation evaluate(const Configuration& config, const std::atomic<bool>* stop) = 0;
    // Evaluates the configurations in order as evaluate does, appending each one's evaluation to
    // `results`, and calls `started(i)` as configuration i begins. Ends after a Stopped or
    // LeftCode result, or without a result when `stop` is raised before a configuration. This
    // default evaluates one at a time; a host may evaluate the batch at once.
    virtual void evaluateBatch(std::span<const Configuration> configs,
                               const std::atomic<bool>* stop,
                               const std::function<void(size_t)>& started,
                               std::vector<Evaluation>& results);
    virtual void writeParetoRow(const Configuration& config, double power, double time) = 0;
};

} // namespace corvida

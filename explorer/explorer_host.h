#pragma once
// What an exploration needs of the workbench: the selection, the platform (through one
// evaluation at a time), the progress counters and the result files. The Loader provides it in
// the workbench and the command line (loader_host.h).

#include "core/configuration.h"
#include "core/selection.h"

#include <atomic>
#include <cstdint>

namespace corvida {

enum class EvaluationOutcome {
    Accepted, // the program ran to its end; time and power are valid and the rep row is written
    Refused,  // the platform cannot be built that way; nothing ran, nothing was written
    Stopped,  // the stop flag cut the run short; nothing was written
    LeftCode, // the program ran off its code; nothing was written
};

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
    virtual void writeParetoRow(const Configuration& config, double power, double time) = 0;
};

} // namespace corvida

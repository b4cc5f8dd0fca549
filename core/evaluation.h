#pragma once
// What evaluating one configuration yields, for every caller: its outcome and, when the
// program ran to its end, its record: the counters of the run (cheap to keep and combine) and
// the figures the power and timing model derives from them.

#include "mipsvm/run_summary.h"

#include <cstddef>
#include <string_view>

namespace corvida {

enum class EvaluationOutcome {
    Accepted, // the program ran to its end; the record is valid
    Refused,  // the platform cannot be built that way; nothing ran
    Stopped,  // the stop flag cut the run short
    LeftCode, // the program ran off its code
};

struct ConfigurationRecord {
    RunSummary counters;
    RunStatistics figures;
};

// How a whole batch ended.
enum class BatchOutcome {
    Completed, // every configuration has its result
    Stopped,   // the stop flag ended it; later configurations have none
    LeftCode,  // the program ran off its code; later configurations have none
};

// Receives a batch's results, on the caller's thread, strictly in the batch's order.
class EvaluationReceiver {
  public:
    // Configuration `index` has begun (progress); once per configuration, before its output
    // and result. A stop before a configuration begins leaves it without any call.
    virtual void started(size_t index) = 0;
    // Bytes the program printed in the run of the configuration begun last.
    virtual void output(std::string_view bytes) = 0;
    // Its result; `record` is non-null exactly when the outcome is Accepted.
    virtual void finished(size_t index, EvaluationOutcome outcome,
                          const ConfigurationRecord* record) = 0;
    // The results handed over between these two calls were all complete before the first of
    // them was: a receiver that writes them may write them out together at the end.
    virtual void readyResultsBegin() {}
    virtual void readyResultsEnd() {}

  protected:
    ~EvaluationReceiver() = default;
};

} // namespace corvida

// The platform's own run: the run loop with its own caches and buses, then the statistics.
#include "execute_loop.h"

namespace corvida {

RunOutcome Platform::run(const std::atomic<bool>* stop) {
    static const std::atomic<bool> never{false};
    regs_[0] = 0;
    fregs_[0] = 0;
    OwnModels own{*this};
    const RunOutcome outcome = execute(own, stop != nullptr ? *stop : never);
    if (outcome == RunOutcome::Finished) computeStatistics();
    return outcome;
}

} // namespace corvida

// The platform's own run: the run loop with its own caches and buses, then the statistics.
#include "execute_loop.h"
#include "hardware_bit_count.h"

namespace corvida {

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
RunOutcome Platform::executeWithBitCountInstruction(const std::atomic<bool>& stop) {
    OwnModels<CORVIDA_HAS_BIT_COUNT_VARIANT != 0> own{*this};
    return execute(own, stop);
}

RunOutcome Platform::run(const std::atomic<bool>* stop) {
    static const std::atomic<bool> never{false};
    clearForRun();
    const std::atomic<bool>& stopFlag = stop != nullptr ? *stop : never;
    OwnModels<false> own{*this};
    const RunOutcome outcome =
        hardwareBitCount() ? executeWithBitCountInstruction(stopFlag) : execute(own, stopFlag);
    if (outcome == RunOutcome::Finished) computeStatistics();
    if (loader_) loader_->endOfRun();
    return outcome;
}

} // namespace corvida

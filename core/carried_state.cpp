/*
 * Repeats a program under one configuration, with its output discarded, for at most the requested
 * number of runs.
 */
#include "carried_state.h"

#include "loader.h"

namespace corvida {

RunOutcome replayRuns(Loader& loader, const Configuration& config, uint64_t runs,
                      const std::atomic<bool>* stop) {
    Platform& platform = loader.platform();
    loader.setOutputDiscarded(true);
    RunOutcome outcome = RunOutcome::Finished;
    for (uint64_t r = 0; r < runs; ++r) {
        const CarriedState before = platform.carriedState();
        configurePlatform(platform, config);
        outcome = platform.run(stop);
        // Once a run leaves the carried state as it found it, further runs would only repeat it,
        // so a large count ends early.
        if (outcome != RunOutcome::Finished || platform.carriedState() == before) break;
    }
    loader.setOutputDiscarded(false);
    return outcome;
}

} // namespace corvida

#include "simultr.h"

#include "configuration.h"
#include "loader.h"
#include "loader_receiver.h"
#include "selection.h"

#include <vector>

namespace corvida {

SimulationDriver::SimulationDriver(Loader& loader) : loader_(loader), engine_(loader.platform()) {
    loader_.total.store(0, std::memory_order_relaxed);
    loader_.done.store(0, std::memory_order_relaxed);
}

DriverOutcome SimulationDriver::run(const std::atomic<bool>* stop) {
    const SelectedValues selected = decodeSelection(loader_.grid());
    loader_.done.store(0, std::memory_order_relaxed);
    loader_.total.store(spaceSize(selected), std::memory_order_relaxed);
    loader_.openReports();
    engine_.reset();
    engine_.setJobs(loader_.jobs());
    if (spaceSize64(selected) == 0) return DriverOutcome::Completed;

    // The 19 nested loops as one odometer: the last parameter turns fastest. It fills blocks
    // of configurations in that order for the engine.
    uint32_t position[kParameterCount] = {};
    Configuration config;
    for (int p = 0; p < kParameterCount; ++p)
        config[p] = selected[p].values[0];

    std::vector<Configuration> block;
    block.reserve(kBlock);
    uint32_t visited = 0;
    for (bool more = true; more;) {
        block.clear();
        while (more && block.size() < kBlock) {
            block.push_back(config);
            int p = kParameterCount - 1;
            for (; p >= 0; --p) {
                if (++position[p] < selected[p].count) {
                    config[p] = selected[p].values[position[p]];
                    break;
                }
                position[p] = 0;
                config[p] = selected[p].values[0];
            }
            more = p >= 0;
        }
        LoaderReceiver receiver(loader_, block, visited);
        const BatchOutcome outcome =
            oneByOne_
                ? EvaluationEngine::evaluateOneByOne(loader_.platform(), block, stop, receiver)
                : engine_.evaluate(block, stop, receiver);
        switch (outcome) {
        case BatchOutcome::Completed: break;
        case BatchOutcome::Stopped: return DriverOutcome::Stopped;
        case BatchOutcome::LeftCode: return DriverOutcome::LeftCode;
        }
        visited += static_cast<uint32_t>(block.size());
    }
    return DriverOutcome::Completed;
}

} // namespace corvida

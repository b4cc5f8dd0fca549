/*
 * Steps through the selected cross product in enumeration order, evaluating it a block at a time.
 * A run clamps its range, resets the progress counters and the engine, and opens the reports; if
 * accepted configurations precede the range, it replays their runs first. It then alternates
 * between filling a block and evaluating it with a receiver tied to the loader, until the range
 * ends or an outcome other than completion returns early.
 */
#include "simultr.h"

#include "carried_state.h"
#include "configuration.h"
#include "loader.h"
#include "loader_receiver.h"
#include "selection.h"

#include <algorithm>
#include <vector>

namespace corvida {

SimulationDriver::SimulationDriver(Loader& loader) : loader_(loader), engine_(loader.platform()) {
    loader_.total.store(0, std::memory_order_relaxed);
    loader_.done.store(0, std::memory_order_relaxed);
}

DriverOutcome SimulationDriver::run(const std::atomic<bool>* stop) {
    const SelectedValues selected = decodeSelection(loader_.grid());
    const uint64_t size = spaceSize64(selected);
    EnumerationRange range{0, size};
    if (range_) {
        // The end is clamped first and the begin against it, so begin never passes end: of 100
        // configurations, 90..120 becomes 90..100 and 150..200 becomes the empty 100..100.
        range.end = std::min(range_->end, size);
        range.begin = std::min(range_->begin, range.end);
    }
    loader_.done.store(0, std::memory_order_relaxed);
    loader_.total.store(static_cast<uint32_t>(range.size()), std::memory_order_relaxed);
    loader_.openReports();
    engine_.reset();
    engine_.setJobs(loader_.jobs());
    if (range.size() == 0) return DriverOutcome::Completed;

    // A range that starts inside the sweep starts from the state the runs before it leave.
    Configuration accepted;
    // Refused configurations before the range don't count, so a range preceded only by those needs
    // no replay.
    if (const uint64_t runsBefore = acceptedBefore(selected, range.begin);
        runsBefore > 0 && firstAccepted(selected, accepted)) {
        switch (replayRuns(loader_, accepted, runsBefore, stop)) {
        case RunOutcome::Finished: break;
        case RunOutcome::Stopped: return DriverOutcome::Stopped;
        case RunOutcome::LeftCode: return DriverOutcome::LeftCodeBeforeRange;
        }
    }

    // The 19 nested loops as one odometer: the last parameter turns fastest. It fills blocks
    // of configurations in that order for the engine.
    uint32_t position[kParameterCount] = {};
    // Splits the index into mixed-radix digits, last parameter first: if the last two counts are 3
    // and 4, index 7 gives positions 1 and 3.
    uint64_t rest = range.begin;
    for (int p = kParameterCount - 1; p >= 0; --p) {
        position[p] = static_cast<uint32_t>(rest % selected[p].count);
        rest /= selected[p].count;
    }
    Configuration config = configurationAt(selected, range.begin);

    std::vector<Configuration> block;
    block.reserve(static_cast<size_t>(std::min<uint64_t>(kBlock, range.size())));
    uint32_t visited = 0;
    for (uint64_t index = range.begin; index < range.end;) {
        block.clear();
        for (; index < range.end && block.size() < kBlock; ++index) {
            block.push_back(config);
            // A digit that reaches its count returns to its first value and carries to the
            // parameter before it: 1, 3 becomes 2, 0. Position and config change together and
            // persist across blocks.
            for (int p = kParameterCount - 1; p >= 0; --p) {
                if (++position[p] < selected[p].count) {
                    config[p] = selected[p].values[position[p]];
                    break;
                }
                position[p] = 0;
                config[p] = selected[p].values[0];
            }
        }
        // The receiver starts from the configurations of earlier blocks, counted from the range's
        // begin: for 10000, the second block gets 8192.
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

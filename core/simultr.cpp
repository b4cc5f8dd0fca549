#include "simultr.h"

#include "configuration.h"
#include "loader.h"
#include "selection.h"

namespace corvida {

SimulationDriver::SimulationDriver(Loader& loader) : loader_(loader) {
    loader_.total.store(0, std::memory_order_relaxed);
    loader_.done.store(0, std::memory_order_relaxed);
}

DriverOutcome SimulationDriver::run(const std::atomic<bool>* stop) {
    const SelectedValues selected = decodeSelection(loader_.grid());
    loader_.done.store(0, std::memory_order_relaxed);
    loader_.total.store(spaceSize(selected), std::memory_order_relaxed);
    loader_.openReports();
    if (spaceSize64(selected) == 0) return DriverOutcome::Completed;

    // The 19 nested loops as one odometer: the last parameter turns fastest.
    uint32_t position[kParameterCount] = {};
    Configuration config;
    for (int p = 0; p < kParameterCount; ++p)
        config[p] = selected[p].values[0];

    Platform& platform = loader_.platform();
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) return DriverOutcome::Stopped;
        loader_.done.fetch_add(1, std::memory_order_relaxed);
        if (configurePlatform(platform, config)) {
            switch (platform.run(stop)) {
            case RunOutcome::Finished: loader_.writeReportRow(); break;
            case RunOutcome::Stopped:
                // The interrupted configuration was not evaluated: it does not count as done.
                loader_.done.fetch_sub(1, std::memory_order_relaxed);
                return DriverOutcome::Stopped;
            case RunOutcome::LeftCode: return DriverOutcome::LeftCode;
            }
        }
        int p = kParameterCount - 1;
        for (; p >= 0; --p) {
            if (++position[p] < selected[p].count) {
                config[p] = selected[p].values[position[p]];
                break;
            }
            position[p] = 0;
            config[p] = selected[p].values[0];
        }
        if (p < 0) return DriverOutcome::Completed;
    }
}

} // namespace corvida

#include "explorer/loader_host.h"

#include "explorer/explorer.h"

namespace corvida {

Evaluation LoaderHost::evaluate(const Configuration& config, const std::atomic<bool>* stop) {
    Platform& platform = loader_.platform();
    if (!configurePlatform(platform, config)) return {EvaluationOutcome::Refused};
    switch (platform.run(stop)) {
    case RunOutcome::Finished:
        loader_.writeReportRow();
        return {EvaluationOutcome::Accepted, platform.time, platform.totalPower};
    case RunOutcome::Stopped: return {EvaluationOutcome::Stopped};
    case RunOutcome::LeftCode: return {EvaluationOutcome::LeftCode};
    }
    return {EvaluationOutcome::Stopped};
}

// Defined here so that an explorer over another host does not pull in the Loader.
Explorer::Explorer(Loader& loader) : Explorer(std::make_unique<LoaderHost>(loader)) {}

} // namespace corvida

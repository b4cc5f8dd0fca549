/*
 * Evaluates configurations on a Loader's platform and passes what comes back to the Loader's files
 * and the caller's list. evaluateBatch wraps the Loader in a receiver, and either the engine or
 * the one-by-one path reports through that receiver's callbacks. A single evaluation is a batch of
 * one, so it takes the same route.
 */
#include "explorer/loader_host.h"

#include "core/report_format.h"
#include "explorer/explorer.h"

namespace corvida {
namespace {

// Writes the out and rep files as results come and keeps each configuration's evaluation.
class HostReceiver final : public EvaluationReceiver {
  public:
    // Holds references and a span, not copies, so the receiver must not outlive the evaluateBatch
    // call that builds it.
    HostReceiver(Loader& loader, std::span<const Configuration> configs,
                 const std::function<void(size_t)>& started, std::vector<Evaluation>& results)
        : loader_(loader), configs_(configs), started_(started), results_(results) {}

    void started(size_t index) override { started_(index); }
    void output(std::string_view bytes) override { loader_.writeOutput(bytes); }
    // Appends one result per call, in the order of the calls; index only selects the configuration
    // for the report row.
    void finished(size_t index, EvaluationOutcome outcome,
                  const ConfigurationRecord* record) override {
        loader_.endOfRun(); // however the configuration ended, its output is written out
        if (outcome != EvaluationOutcome::Accepted) {
            // The record is read only past this return, so a null one does no harm unless the
            // outcome is Accepted.
            results_.push_back({outcome});
            return;
        }
        loader_.writeReportRow(figuresOf(configs_[index], *record));
        results_.push_back({outcome, record->figures.time, record->figures.totalPower});
    }
    void readyResultsBegin() override { loader_.holdResultWrites(); }
    void readyResultsEnd() override { loader_.writeHeldResults(); }

  private:
    Loader& loader_;
    std::span<const Configuration> configs_;
    const std::function<void(size_t)>& started_;
    std::vector<Evaluation>& results_;
};

} // namespace

Evaluation LoaderHost::evaluate(const Configuration& config, const std::atomic<bool>* stop) {
    std::vector<Evaluation> results;
    const std::function<void(size_t)> ignore = [](size_t) {};
    LoaderHost::evaluateBatch(std::span<const Configuration>(&config, 1), stop, ignore, results);
    // An empty list means that the configuration never finished, which counts as Stopped.
    return results.empty() ? Evaluation{EvaluationOutcome::Stopped} : results.front();
}

void LoaderHost::evaluateBatch(std::span<const Configuration> configs,
                               const std::atomic<bool>* stop,
                               const std::function<void(size_t)>& started,
                               std::vector<Evaluation>& results) {
    HostReceiver receiver(loader_, configs, started, results);
    if (oneByOne_)
        EvaluationEngine::evaluateOneByOne(loader_.platform(), configs, stop, receiver);
    else
        engine_.evaluate(configs, stop, receiver);
}

// Defined here so that an explorer over another host does not pull in the Loader.
Explorer::Explorer(Loader& loader) : Explorer(std::make_unique<LoaderHost>(loader)) {}

} // namespace corvida

#pragma once
// Delivers a batch's results to the Loader's result files and progress counter: the program
// output of every run to the out file, a rep row for every accepted configuration, and `done`
// counting every configuration begun (refused ones too), from `doneBefore` on.

#include "evaluation.h"
#include "loader.h"
#include "report_format.h"

#include <span>

namespace corvida {

class LoaderReceiver : public EvaluationReceiver {
  public:
    LoaderReceiver(Loader& loader, std::span<const Configuration> batch, uint32_t doneBefore)
        : loader_(loader), batch_(batch), doneBefore_(doneBefore) {}

    void started(size_t index) override {
        loader_.done.store(doneBefore_ + static_cast<uint32_t>(index) + 1,
                           std::memory_order_relaxed);
    }
    void output(std::string_view bytes) override { loader_.writeOutput(bytes); }
    void finished(size_t index, EvaluationOutcome outcome,
                  const ConfigurationRecord* record) override {
        loader_.endOfRun(); // however the configuration ended, its output is written out
        // The interrupted configuration was not evaluated: it does not count as done.
        if (outcome == EvaluationOutcome::Stopped)
            loader_.done.store(doneBefore_ + static_cast<uint32_t>(index),
                               std::memory_order_relaxed);
        if (outcome == EvaluationOutcome::Accepted)
            loader_.writeReportRow(figuresOf(batch_[index], *record));
    }
    void readyResultsBegin() override { loader_.holdResultWrites(); }
    void readyResultsEnd() override { loader_.writeHeldResults(); }

  private:
    Loader& loader_;
    std::span<const Configuration> batch_;
    uint32_t doneBefore_;
};

} // namespace corvida

#pragma once
// The Loader as the explorer sees it: its grid, counters and result files, and its platform
// evaluating batches of configurations through the evaluation engine.

#include "core/evaluation_engine.h"
#include "core/loader.h"
#include "explorer/explorer_host.h"

namespace corvida {

class LoaderHost final : public ExplorerHost {
  public:
    explicit LoaderHost(Loader& loader) : loader_(loader), engine_(loader.platform()) {}

    const SelectionGrid& selectionGrid() const override { return loader_.grid(); }
    // Also starts a new job for the engine.
    void openReports() override {
        loader_.openReports();
        engine_.reset();
        engine_.setJobs(loader_.jobs());
    }
    uint32_t total() const override { return loader_.total.load(std::memory_order_relaxed); }
    void setTotal(uint32_t value) override {
        loader_.total.store(value, std::memory_order_relaxed);
    }
    uint32_t done() const override { return loader_.done.load(std::memory_order_relaxed); }
    void setDone(uint32_t value) override { loader_.done.store(value, std::memory_order_relaxed); }
    Evaluation evaluate(const Configuration& config, const std::atomic<bool>* stop) override;
    void evaluateBatch(std::span<const Configuration> configs, const std::atomic<bool>* stop,
                       const std::function<void(size_t)>& started,
                       std::vector<Evaluation>& results) override;
    void writeParetoRow(const Configuration& config, double power, double time) override {
        loader_.writeParetoRow(config, power, time);
    }

    // Evaluates one configuration at a time (the reference path) instead of through the engine.
    void setOneByOne(bool on) { oneByOne_ = on; }

  private:
    Loader& loader_;
    EvaluationEngine engine_;
    bool oneByOne_ = false;
};

} // namespace corvida

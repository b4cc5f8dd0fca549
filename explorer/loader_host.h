#pragma once
// The Loader as the explorer sees it: its grid, counters and result files, and its platform
// configured, run and reported for one configuration at a time.

#include "core/loader.h"
#include "explorer/explorer_host.h"

namespace corvida {

class LoaderHost final : public ExplorerHost {
  public:
    explicit LoaderHost(Loader& loader) : loader_(loader) {}

    const SelectionGrid& selectionGrid() const override { return loader_.grid(); }
    void openReports() override { loader_.openReports(); }
    uint32_t total() const override { return loader_.total.load(std::memory_order_relaxed); }
    void setTotal(uint32_t value) override {
        loader_.total.store(value, std::memory_order_relaxed);
    }
    uint32_t done() const override { return loader_.done.load(std::memory_order_relaxed); }
    void setDone(uint32_t value) override { loader_.done.store(value, std::memory_order_relaxed); }
    Evaluation evaluate(const Configuration& config, const std::atomic<bool>* stop) override;
    void writeParetoRow(const Configuration& config, double power, double time) override {
        loader_.writeParetoRow(config, power, time);
    }

  private:
    Loader& loader_;
};

} // namespace corvida

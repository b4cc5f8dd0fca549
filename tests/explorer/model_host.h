#pragma once
// An explorer host whose "platform" is a closed formula of the configuration: it refuses the
// cache shapes the real platform refuses, gives every accepted configuration a time and a power
// at once, and records what the explorer wrote. It lets a test choose which points dominate
// which, and raise a stop or a run off the code at an exact evaluation.

#include "core/selection.h"
#include "explorer/explorer_host.h"

#include <atomic>
#include <functional>
#include <vector>

namespace corvida::test {

struct Measured {
    double time;
    double power;
};

// Larger caches and lines run faster and draw more; a higher voltage runs faster and draws
// more; wider buses draw more; bus codes change power only.
Measured defaultMeasure(const Configuration& c);

struct ParRow {
    Configuration config;
    double power;
    double time;
};

class ModelHost final : public ExplorerHost {
  public:
    SelectionGrid grid;
    std::function<Measured(const Configuration&)> measure = defaultMeasure;

    int openReportsCalls = 0;
    std::vector<Configuration> handed;  // every configuration evaluated, refused ones too
    std::vector<Configuration> repRows; // accepted runs, in order
    std::vector<ParRow> parRows;
    std::vector<uint32_t> totalSteps; // every value `total` was set to

    // During evaluation number `stopAt` (1-based) raise `stopFlag` and cut that run short, as
    // an abort from another thread would.
    std::atomic<bool>* stopFlag = nullptr;
    size_t stopAt = 0;
    // Evaluation number `leftCodeAt` runs off the code.
    size_t leftCodeAt = 0;

    const SelectionGrid& selectionGrid() const override { return grid; }
    void openReports() override;
    uint32_t total() const override { return total_; }
    void setTotal(uint32_t value) override;
    uint32_t done() const override { return done_; }
    void setDone(uint32_t value) override { done_ = value; }
    Evaluation evaluate(const Configuration& config, const std::atomic<bool>* stop) override;
    void writeParetoRow(const Configuration& config, double power, double time) override {
        parRows.push_back({config, power, time});
    }

  private:
    uint32_t total_ = 0;
    uint32_t done_ = 0;
};

// Grid with the default selection except that parameter p selects exactly `indices`.
void selectOnly(SelectionGrid& grid, int p, std::initializer_list<int> indices);

} // namespace corvida::test

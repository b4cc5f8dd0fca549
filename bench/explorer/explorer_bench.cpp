// The explorer's own cost: everything an exploration does besides the simulations themselves.
// The host answers every configuration at once from a formula, so the figures are the
// explorer's overhead per evaluation and the cost of filtering a point set.

#include "explorer/explorer.h"
#include "explorer/pareto.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace corvida;

class InstantHost final : public ExplorerHost {
  public:
    SelectionGrid grid;
    const SelectionGrid& selectionGrid() const override { return grid; }
    void openReports() override {}
    uint32_t total() const override { return total_; }
    void setTotal(uint32_t v) override { total_ = v; }
    uint32_t done() const override { return done_; }
    void setDone(uint32_t v) override { done_ = v; }
    Evaluation evaluate(const Configuration& c, const std::atomic<bool>*) override {
        if (!isRealisable(c)) return {EvaluationOutcome::Refused};
        const double volts = c.volts();
        const double cycles = 1e4 + 1e7 / c[ICacheSize] + 1e7 / c[DCacheSize] +
                              1e4 / c[ICacheLine] + 1e4 / c[DCacheLine];
        double load = 1 + std::log2(c[ICacheSize]) + std::log2(c[DCacheSize]) + c[ICacheAssoc] +
                      c[DCacheAssoc];
        for (int p = CpuIBusWidth; p <= MemBusAddrCode; p += 2)
            load += c[p] / 32.0 + 0.1 * c[p + 1];
        return {EvaluationOutcome::Accepted, cycles / (volts * 1e6), volts * volts * load};
    }
    void writeParetoRow(const Configuration&, double, double) override {}

  private:
    uint32_t total_ = 0;
    uint32_t done_ = 0;
};

// Every value of every cache parameter and of the voltage, the buses at their defaults.
void BM_ExploreOverheadPerEvaluation(benchmark::State& state) {
    InstantHost host;
    for (int p : {ICacheSize, ICacheLine, ICacheAssoc, DCacheSize, DCacheLine, DCacheAssoc,
                  CpuIBusCode, MemBusWidth, SupplyVoltage})
        host.grid.selectAll(p);
    Explorer explorer(host);
    uint64_t evaluations = 0;
    for (auto _ : state) {
        explorer.Explore();
        evaluations += host.done();
    }
    state.counters["evaluations"] = static_cast<double>(host.done());
    state.SetItemsProcessed(static_cast<int64_t>(evaluations));
}
BENCHMARK(BM_ExploreOverheadPerEvaluation)->Unit(benchmark::kMillisecond);

void BM_ParetoFilter(benchmark::State& state) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::list<Point> points;
    for (int64_t i = 0; i < state.range(0); ++i)
        points.push_back(Point{value(random), value(random), {}});
    for (auto _ : state) {
        state.PauseTiming();
        std::list<Point> copy = points;
        state.ResumeTiming();
        paretoFilter(copy);
        benchmark::DoNotOptimize(copy.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParetoFilter)->Arg(64)->Arg(4096);

} // namespace

#include "explorer/explore_job.h"
#include "model_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace corvida;
using namespace std::chrono_literals;

namespace {

// Waits for a condition for a generous while; a job that misses it is stuck, not slow.
template <typename Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A host whose program never ends: every accepted run spins until the stop flag is raised,
// as the simulator's run loop does for a program that never returns to its first record.
class EndlessHost final : public ExplorerHost {
  public:
    SelectionGrid grid;
    std::atomic<int> runsStarted{0};
    std::atomic<int> rowsWritten{0};

    const SelectionGrid& selectionGrid() const override { return grid; }
    void openReports() override {}
    uint32_t total() const override { return total_; }
    void setTotal(uint32_t v) override { total_ = v; }
    uint32_t done() const override { return done_; }
    void setDone(uint32_t v) override { done_ = v; }
    Evaluation evaluate(const Configuration&, const std::atomic<bool>* stop) override {
        ++runsStarted;
        while (!stop || !stop->load(std::memory_order_relaxed))
            std::this_thread::yield();
        return {EvaluationOutcome::Stopped};
    }
    void writeParetoRow(const Configuration&, double, double) override { ++rowsWritten; }

  private:
    uint32_t total_ = 0;
    uint32_t done_ = 0;
};

} // namespace

TEST(ExploreJob, RunsAnExplorationToItsEndAndCanBeStartedAgain) {
    test::ModelHost host;
    ExploreJob job(host);
    EXPECT_FALSE(job.IsRunning());
    job.Stop(); // stopping an idle job changes nothing
    EXPECT_FALSE(job.IsRunning());

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(eventually([&] { return !job.IsRunning(); }));
        EXPECT_EQ(job.lastOutcome(), ExploreOutcome::Finished);
        EXPECT_EQ(host.done(), 17u);
        EXPECT_EQ(host.total(), 17u);
        EXPECT_EQ(host.parRows.size(), 1u);
    }
}

TEST(ExploreJob, StopEndsAProgramThatNeverEndsAndWritesNoParRow) {
    EndlessHost host;
    ExploreJob job(host);
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(eventually([&] { return host.runsStarted.load() == 1; }));
    EXPECT_TRUE(job.Start()) << "a running job stays running and starts no second thread";
    EXPECT_TRUE(job.IsRunning());

    job.Stop();
    ASSERT_TRUE(eventually([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.lastOutcome(), ExploreOutcome::Stopped);
    EXPECT_EQ(host.runsStarted.load(), 1);
    EXPECT_EQ(host.rowsWritten.load(), 0);
    EXPECT_EQ(host.done(), 0u); // the cut run is not counted as done
}

TEST(ExploreJob, DestroyingARunningJobStopsAndJoinsIt) {
    EndlessHost host;
    {
        ExploreJob job(host);
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(eventually([&] { return host.runsStarted.load() == 1; }));
    }
    EXPECT_EQ(host.runsStarted.load(), 1);
    EXPECT_EQ(host.rowsWritten.load(), 0);
}

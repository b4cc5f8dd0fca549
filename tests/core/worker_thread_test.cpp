/*
 * Checks the worker thread's start, stop and priority rules through a small job whose Run records
 * what it saw in atomics. A test starts the job, waits until it has begun or gone idle, and then
 * compares those records. niceInRun is stored before runs goes up, so a test that has seen runs
 * change can read it.
 */
#include "core/worker_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvida {
namespace {

using namespace std::chrono_literals;

// Running is tested before the deadline, so a job that ends during the last sleep still counts as
// idle.
bool waitUntilIdle(const WorkerThread& job, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (job.IsRunning())
        if (std::chrono::steady_clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

// Spins until stopped (or, with `endless` false, returns at once).
class SpinJob final : public WorkerThread {
  public:
    explicit SpinJob(bool endless) : endless_(endless) {}
    // The thread must be joined here: after this destructor the atomics and this Run are gone, and
    // a running worker would still be using them.
    ~SpinJob() override { StopAndWait(); }

    std::atomic<int> runs{0};
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
    // -100 lies outside the nice range of -20 to 19, so it cannot pass for a real reading.
    std::atomic<int> niceInRun{-100};
    std::atomic<bool> sawStop{false};

  protected:
    void Run() override {
        // Linux keeps niceness per thread, so the thread id gives the worker's own value and not
        // the caller's.
        niceInRun = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        ++runs;
        int now = ++concurrent;
        if (now > maxConcurrent) maxConcurrent = now;
        while (endless_ && !stopRequested()) {
        }
        sawStop = stopRequested();
        --concurrent;
    }

  private:
    bool endless_;
};

TEST(WorkerThread, WorkThatReturnsAtOnceLeavesTheJobIdle) {
    SpinJob job(false);
    EXPECT_FALSE(job.IsRunning());
    job.Stop(); // stopping an idle job changes nothing
    EXPECT_TRUE(job.Start());
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    EXPECT_EQ(job.runs, 1);
    // The Stop made before Start must not reach this run.
    EXPECT_FALSE(job.sawStop);
    // A job can be started again, with a fresh stop flag.
    EXPECT_TRUE(job.Start());
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    EXPECT_EQ(job.runs, 2);
}

TEST(WorkerThread, KeepsTheCallersPriorityUnlessAskedToLowerIt) {
    const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    SpinJob job(false);
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    EXPECT_EQ(job.niceInRun.load(), callerNice);
}

TEST(WorkerThread, RunsBelowTheCallersPriorityWhenAskedAndNeverTwice) {
    SpinJob job(true);
    job.setLowPriority(true);
    const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_TRUE(job.Start());
    EXPECT_TRUE(job.Start()); // already running: unchanged
    while (job.runs == 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(job.IsRunning());
    // 19 is the lowest priority there is. A caller at 0 needs a worker above 0; a caller already
    // at 19 leaves no room, so 19 > 18 is accepted.
    EXPECT_GT(job.niceInRun.load(), callerNice < 19 ? callerNice : 18);
    job.Stop();
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    EXPECT_TRUE(job.sawStop);
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(job.maxConcurrent, 1);
    // The caller's own priority is untouched.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerNice);
}

TEST(WorkerThread, DestroyingARunningJobStopsIt) {
    auto job = std::make_unique<SpinJob>(true);
    ASSERT_TRUE(job->Start());
    // Waits until Run has begun, so that the destructor meets a loop that is really spinning.
    while (job->runs == 0)
        std::this_thread::sleep_for(1ms);
    job.reset(); // must return: the destructor stops and joins
    SUCCEED();
}

} // namespace
} // namespace corvida

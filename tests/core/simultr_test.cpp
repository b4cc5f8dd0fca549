/*
 * Drives the simulation end to end: a small assembly program is loaded, cache, bus and voltage
 * values are selected in a grid, and run visits their combinations while writing the rep, out and
 * par files. The tests then read those files back and compare them with the total and done
 * counters. The loader is the shared state, since grid, counters, file paths and platform are all
 * reached through it; a test loads first, then selects, then runs. The last two tests do the same
 * work on a SimulateJob thread and stop it from outside.
 */
#include "core/loader.h"
#include "core/report_format.h"
#include "core/simulate_job.h"
#include "core/simultr.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace corvida {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::readLines;

// gtest builds a new fixture for each test, so selections, counters and register values do not
// carry over from one test to the next.
class DriverTest : public ::testing::Test {
  protected:
    void load(const char* program, const std::string& name = "prog.s") {
        const std::string source = dir_ / name;
        testing::writeFile(source, program);
        std::string message;
        // ASSERT_TRUE needs a void function, so load has no return value to check; the error
        // file's text goes into the failure message.
        ASSERT_TRUE(loader_.loadAssembly(source, message)) << readFile(loader_.errorPath());
    }
    void selectOnly(int p, std::initializer_list<int> indices) {
        // select adds to what the row already holds, so the row is emptied first. Rows not named
        // in the call keep their current selection.
        loader_.grid().clearRow(p);
        for (int j : indices)
            loader_.grid().select(p, j);
    }
    std::vector<std::string> repRows() {
        std::vector<std::string> lines = readLines(loader_.repPath());
        // A function that returns a value cannot use ASSERT, so an empty file is only recorded
        // here, and the guard below keeps front and erase off an empty vector.
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), repHeader());
            lines.erase(lines.begin());
        }
        return lines;
    }
    // Field `column` (0-based) of a row, spaces removed.
    static std::string column(const std::string& row, int column) {
        // The field must hold something other than spaces: on a blank one find_first_not_of gives
        // npos and substr throws.
        std::string f = row.substr(column * kFieldWidth, kFieldWidth);
        return f.substr(f.find_first_not_of(' '));
    }

    // Declaration order matters: the loader is built on the folder and the driver on the loader.
    // Destruction runs backwards, so the folder is removed only after both are gone.
    testing::ScratchFolder dir_;
    Loader loader_{dir_.path().string()};
    SimulationDriver driver_{loader_};
};

TEST_F(DriverTest, DefaultSelectionRunsOnceAndCollectsTheOutput) {
    load(testing::kHelloProgram);
    EXPECT_EQ(driver_.run(), DriverOutcome::Completed);
    EXPECT_EQ(loader_.total.load(), 1u);
    EXPECT_EQ(loader_.done.load(), 1u);
    const std::vector<std::string> rows = repRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(column(rows[0], 0), "32768");
    EXPECT_EQ(column(rows[0], 9), "2.8");
    EXPECT_EQ(readFile(loader_.outPath()), "hi");
    EXPECT_EQ(readFile(loader_.parPath()), std::string(parHeader()) + "\n");
    // The platform still holds the registers the run ended with, so they can be read after run
    // returns.
    EXPECT_EQ(loader_.platform().reg(2), 7u);
}

TEST_F(DriverTest, StartUpConfigurationGivesTheExactRow) {
    load(testing::kStubProgram);
    // Index 7 is 16384 bytes (128 doubled seven times) and voltage index 23 is 3.3 (1.0 plus 23
    // steps of 0.1); both appear in the expected row.
    selectOnly(ICacheSize, {7});
    selectOnly(DCacheSize, {7});
    selectOnly(SupplyVoltage, {23});
    ASSERT_EQ(driver_.run(), DriverOutcome::Completed);
    const std::string expected =
        "         16384            16             1         16384            16             1"
        "   32(0)/32(0)   32(0)/32(0)   32(0)/32(0)           3.3       0.02437       0.01046"
        "             0      0.004062             0      0.004062         0.013             7"
        "             2             0             0             0             0             8"
        "             0         189.4            65       0.05595    3.432e-007     1.92e-008"
        "     6.59e-015";
    EXPECT_EQ(readFile(loader_.repPath()), std::string(repHeader()) + "\n" + expected + "\n");
}

TEST_F(DriverTest, EmptyRowOpensTheFilesAndVisitsNothing) {
    load(testing::kHelloProgram);
    selectOnly(SupplyVoltage, {0, 1, 2});
    // One empty row makes the number of combinations zero, whatever the three voltages.
    loader_.grid().clearRow(MemBusAddrCode);
    loader_.done = 99; // a previous job's counters
    EXPECT_EQ(driver_.run(), DriverOutcome::Completed);
    EXPECT_EQ(loader_.total.load(), 0u);
    EXPECT_EQ(loader_.done.load(), 0u);
    EXPECT_TRUE(repRows().empty());
    EXPECT_EQ(readFile(loader_.outPath()), "");
    EXPECT_EQ(readFile(loader_.parPath()), std::string(parHeader()) + "\n");
}

TEST_F(DriverTest, RefusedCachesAreCountedButNotReported) {
    load(testing::kStubProgram);
    selectOnly(ICacheSize, {0, 1}); // 128 and 256 bytes
    selectOnly(ICacheLine, {4});    // 64-byte lines
    selectOnly(ICacheAssoc, {3});   // 8 ways: 512 bytes needed
    EXPECT_EQ(driver_.run(), DriverOutcome::Completed);
    EXPECT_EQ(loader_.total.load(), 2u);
    EXPECT_EQ(loader_.done.load(), 2u);
    EXPECT_TRUE(repRows().empty());

    selectOnly(ICacheAssoc, {2}); // 4 ways: the 256-byte cache fits
    EXPECT_EQ(driver_.run(), DriverOutcome::Completed);
    // 64 * 4 = 256 bytes, so the 128-byte cache is still refused: two counted, one row. The count
    // is 2 and not 4 because run starts the counters again.
    EXPECT_EQ(loader_.done.load(), 2u);
    const std::vector<std::string> rows = repRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(column(rows[0], 0), "256");
    EXPECT_EQ(column(rows[0], 1), "64");
    EXPECT_EQ(column(rows[0], 2), "4");
}

TEST_F(DriverTest, VoltageTurnsFastest) {
    load(testing::kHelloProgram);
    selectOnly(DCacheSize, {0, 9});
    selectOnly(SupplyVoltage, {0, 31});
    EXPECT_EQ(driver_.run(), DriverOutcome::Completed);
    EXPECT_EQ(loader_.total.load(), 4u);
    const std::vector<std::string> rows = repRows();
    ASSERT_EQ(rows.size(), 4u);
    // The grid turns like a counter whose last digit moves fastest: both voltages pass before the
    // data cache size changes.
    const std::pair<const char*, const char*> order[] = {
        {"128", "1"}, {"128", "4.1"}, {"65536", "1"}, {"65536", "4.1"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(column(rows[i], 3), order[i].first) << i;
        EXPECT_EQ(column(rows[i], 9), order[i].second) << i;
    }
    // Every run starts afresh and prints its whole output.
    EXPECT_EQ(readFile(loader_.outPath()), "hihihihi");
}

TEST_F(DriverTest, ProgramLeavingItsCodeEndsTheRunWithoutARow) {
    load(testing::kRunawayProgram);
    selectOnly(SupplyVoltage, {0, 1, 2});
    EXPECT_EQ(driver_.run(), DriverOutcome::LeftCode);
    EXPECT_EQ(loader_.total.load(), 3u);
    // The configuration that left its code is counted; the other two of the three are then not
    // visited.
    EXPECT_EQ(loader_.done.load(), 1u);
    EXPECT_TRUE(repRows().empty());
}

TEST_F(DriverTest, RaisedStopVisitsNothing) {
    load(testing::kHelloProgram);
    const std::atomic<bool> stop{true};
    EXPECT_EQ(driver_.run(&stop), DriverOutcome::Stopped);
    EXPECT_EQ(loader_.done.load(), 0u);
    // Even a job stopped before its first configuration writes the rep header, which repRows
    // checks.
    EXPECT_TRUE(repRows().empty());
}

bool waitUntilIdle(const WorkerThread& job, std::chrono::milliseconds limit) {
    // steady_clock cannot be set back or forward, so a change of the system time does not distort
    // the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (job.IsRunning()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(DriverTest, StoppingAnEndlessProgramReturnsPromptly) {
    load(testing::kEndlessProgram);
    SimulateJob job(loader_);
    ASSERT_TRUE(job.Start());
    while (loader_.done.load() == 0)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms); // well inside the endless run
    const auto before = std::chrono::steady_clock::now();
    job.Stop();
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    const auto elapsed = std::chrono::steady_clock::now() - before;
    // The stop is polled after every record, so it lands in well under 100 ms on an idle
    // machine; the bound here only catches a stop that is not seen at all, without failing on
    // a loaded test machine where the low-priority worker waits for a core.
    RecordProperty(
        "stopLatencyMicroseconds",
        static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    EXPECT_LT(elapsed, 1s);
    EXPECT_EQ(job.lastOutcome(), DriverOutcome::Stopped);
    EXPECT_TRUE(repRows().empty());
}

TEST_F(DriverTest, StoppingMidJobLeavesOnlyWholeLines) {
    // Runs that share nothing, so that the job takes long enough to be stopped half-way.
    load(testing::kHelloCountingRuns);
    for (int p : {ICacheSize, DCacheSize, SupplyVoltage})
        loader_.grid().selectAll(p);
    SimulateJob job(loader_);
    ASSERT_TRUE(job.Start());
    while (loader_.done.load() < 20)
        std::this_thread::sleep_for(1ms);
    job.Stop();
    ASSERT_TRUE(waitUntilIdle(job, 2s));
    EXPECT_EQ(job.lastOutcome(), DriverOutcome::Stopped);
    // Read only once the worker is idle, so the count can no longer move while it is compared with
    // the files.
    const uint32_t done = loader_.done.load();
    EXPECT_LT(done, loader_.total.load());

    const std::string rep = readFile(loader_.repPath());
    ASSERT_FALSE(rep.empty());
    EXPECT_EQ(rep.back(), '\n');
    const std::vector<std::string> rows = repRows();
    // At least 20 configurations were counted before the stop; 19 leaves room for one that was
    // counted but has no row.
    EXPECT_GE(rows.size(), 19u);
    EXPECT_LE(rows.size(), done);
    // A full row is 31 fields of 14 characters, 434 in all, so a row cut off in the middle would
    // be shorter.
    for (const std::string& row : rows)
        EXPECT_EQ(row.size(), 434u);
    // The out file holds the output of every reported run, and at most the start of the run
    // that the stop cut short.
    std::string whole;
    for (size_t i = 0; i < rows.size(); ++i)
        whole += "hi";
    const std::string out = readFile(loader_.outPath());
    EXPECT_EQ(out.substr(0, whole.size()), whole);
    // The interrupted run can add no more than its own two characters: with 20 rows the file holds
    // 40 to 42.
    EXPECT_LE(out.size(), whole.size() + 2);
}

} // namespace
} // namespace corvida

// Explorations of small assembly programs through the real Loader, assembler and simulator,
// checked in the result files they leave.

#include "core/loader.h"
#include "explorer/explore_job.h"
#include "explorer/explorer.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvida;
namespace fs = std::filesystem;

namespace {

// Prints one 'A', counts a register down from 40 and returns.
const char* const kCountdown = ".text\n"
                               "__initialize__:\n"
                               "j $31\n"
                               "main:\n"
                               "la $9,-1\n"
                               "la $10,65\n"
                               "sb $10,0($9)\n"
                               "la $8,40\n"
                               "L.1:\n"
                               "subu $8,$8,1\n"
                               "bne $8,$0,L.1\n"
                               "move $2,$0\n"
                               "j $31\n";

// kCountdown that also counts its runs in a register it never resets: no two runs start from
// alike registers, so none can share another's run and every evaluation takes its own time.
const char* const kCountdownCountingRuns = ".text\n"
                                           "__initialize__:\n"
                                           "j $31\n"
                                           "main:\n"
                                           "addu $20,$20,1\n"
                                           "la $9,-1\n"
                                           "la $10,65\n"
                                           "sb $10,0($9)\n"
                                           "la $8,40\n"
                                           "L.1:\n"
                                           "subu $8,$8,1\n"
                                           "bne $8,$0,L.1\n"
                                           "move $2,$0\n"
                                           "j $31\n";

// A loader in a scratch folder with `program` assembled.
struct Workbench {
    // Must stay ahead of the loader: members are built in declaration order and the loader's
    // initialiser already needs the folder's path. Destruction runs the other way, so the loader
    // goes before its folder.
    corvida::testing::ScratchFolder dir;
    Loader loader{dir.path().string()};
    // A program that fails to assemble is reported with the assembler's message but does not end
    // the test, because gtest's fatal assertions cannot be used in a constructor.
    explicit Workbench(const char* program) {
        const fs::path source = dir.write("prog.s", program);
        std::string message;
        EXPECT_TRUE(loader.loadAssembly(source.string(), message)) << message;
    }
    std::vector<std::string> rep() const { return corvida::testing::readLines(loader.repPath()); }
    std::vector<std::string> par() const { return corvida::testing::readLines(loader.parPath()); }
};

// Waits for a condition for a generous while; one that never comes means a stuck job.
template <typename Condition> bool eventually(Condition condition) {
    // The steady clock keeps the ten seconds immune to changes of the system time. The condition
    // is tested before the deadline, so one that already holds returns without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Full widths of the two kinds of line: 31 fields make 434 characters, 14 fields make 196.
constexpr size_t kRepLine = 31 * 14;
constexpr size_t kParLine = 14 * 14;

// The 14-character field `index` (0-based) of a result line, spaces trimmed.
std::string field(const std::string& line, int index) {
    // Field 6, for example, starts at character 84. The field must hold something other than
    // spaces, since substr throws when the search for a first character finds none.
    std::string f = line.substr(static_cast<size_t>(index) * 14, 14);
    return f.substr(f.find_first_not_of(' '));
}

} // namespace

TEST(ExploreEndToEnd, DefaultSelectionWritesSeventeenRepRowsAndOneParRow) {
    Workbench wb(kCountdown);
    Explorer explorer(wb.loader);
    EXPECT_EQ(explorer.Explore(), ExploreOutcome::Finished);
    // With one value per parameter, each of the nine clusters costs one evaluation and so does
    // each of the eight merges: 9 + 8 = 17.
    EXPECT_EQ(wb.loader.done.load(), 17u);
    EXPECT_EQ(wb.loader.total.load(), 17u);

    const std::vector<std::string> rep = wb.rep();
    ASSERT_EQ(rep.size(), 1u + 17u);
    for (size_t i = 1; i < rep.size(); ++i) {
        EXPECT_EQ(rep[i].size(), kRepLine);
        EXPECT_EQ(rep[i], rep[1]) << "every row describes the same configuration and run";
    }
    const std::vector<std::string> par = wb.par();
    ASSERT_EQ(par.size(), 2u);
    EXPECT_EQ(par[1].size(), kParLine);
    EXPECT_EQ(field(par[1], 0), "32768");
    EXPECT_EQ(field(par[1], 6), "32(0)/32(0)");
    EXPECT_EQ(field(par[1], 9), "2.8");
    // The par row carries the run's own power and time.
    EXPECT_EQ(field(par[1], 10), field(rep[1], 27));
    EXPECT_EQ(field(par[1], 11), field(rep[1], 28));
    // The program printed once per run.
    std::ifstream out(wb.loader.outPath());
    std::stringstream printed;
    printed << out.rdbuf();
    EXPECT_EQ(printed.str(), std::string(17, 'A'));
}

TEST(ExploreEndToEnd, VoltageOnlySelectionEvaluatesThirteenPlusMPlusThreeP) {
    Workbench wb(kCountdown);
    // The row starts with a default selection, which would otherwise add a fifth voltage to the
    // four chosen here.
    wb.loader.grid().clearRow(SupplyVoltage);
    const int tenths[] = {12, 20, 33, 41};
    // Column 0 stands for 1.0 V, so 12 tenths becomes column 2 and 41 becomes column 31.
    for (int t : tenths)
        wb.loader.grid().select(SupplyVoltage, t - 10);
    Explorer explorer(wb.loader);
    EXPECT_EQ(explorer.Explore(), ExploreOutcome::Finished);

    const std::vector<std::string> par = wb.par();
    const uint32_t m = 4;
    // The number of surviving voltages depends on the simulated power and time, so it is taken
    // from the par rows, less the header.
    const uint32_t p = static_cast<uint32_t>(par.size() - 1);
    ASSERT_GE(p, 1u);
    // The eight clusters without the voltage and the five merges that do not involve it cost one
    // evaluation each, giving 13. The voltage cluster costs m, and each of the three merges that
    // carry the voltage costs p. With one survivor that is 13 + 4 + 3 = 20.
    EXPECT_EQ(wb.loader.done.load(), 13 + m + 3 * p);
    EXPECT_EQ(wb.loader.total.load(), wb.loader.done.load());
    EXPECT_EQ(wb.rep().size(), 1 + 13 + m + 3 * p);
    for (size_t i = 2; i < par.size(); ++i) {
        EXPECT_LE(std::stod(field(par[i - 1], 11)), std::stod(field(par[i], 11)));
        EXPECT_GT(std::stod(field(par[i - 1], 10)), std::stod(field(par[i], 10)));
    }
}

TEST(ExploreEndToEnd, UnrealisableFirstInstructionCacheLeavesTheParHeaderOnly) {
    Workbench wb(kCountdown);
    SelectionGrid& g = wb.loader.grid();
    // A line of 64 bytes in 4 ways needs 256 bytes, so size 128 cannot be built and 256 just can.
    // Since 128 is the first selected size, every cluster other than the instruction cache's own
    // is tried with the impossible one.
    g.clearRow(ICacheSize);
    g.select(ICacheSize, 0); // 128
    g.select(ICacheSize, 1); // 256
    g.clearRow(ICacheLine);
    g.select(ICacheLine, 4); // 64
    g.clearRow(ICacheAssoc);
    g.select(ICacheAssoc, 2); // 4
    Explorer explorer(wb.loader);
    int internalErrors = 0;
    explorer.setFailedCheckSink([&](const char*) { ++internalErrors; });
    EXPECT_EQ(explorer.Explore(), ExploreOutcome::Finished);
    EXPECT_EQ(wb.par().size(), 1u);
    EXPECT_EQ(wb.rep().size(), 2u); // only 256 x 64 x 4 runs
    // Refused configurations count as done although they write no rep row, so the counters still
    // meet.
    EXPECT_EQ(wb.loader.done.load(), wb.loader.total.load());
    EXPECT_GT(internalErrors, 0);
}

TEST(ExploreEndToEnd, AnEmptyRowReopensTheFilesWithHeadersOnly) {
    Workbench wb(kCountdown);
    Explorer explorer(wb.loader);
    // A complete run first fills all the files and counters, so that the later checks prove they
    // were emptied and not merely never written.
    ASSERT_EQ(explorer.Explore(), ExploreOutcome::Finished);
    wb.loader.grid().clearRow(DCacheLine);
    EXPECT_EQ(explorer.Explore(), ExploreOutcome::EmptySelection);
    EXPECT_EQ(wb.rep().size(), 1u);
    EXPECT_EQ(wb.par().size(), 1u);
    // Unlike rep and par, the program's output has no header, so reopening leaves it with no bytes
    // at all.
    EXPECT_TRUE(fs::is_empty(wb.loader.outPath()));
    EXPECT_EQ(wb.loader.done.load(), 0u);
    EXPECT_EQ(wb.loader.total.load(), 0u);
}

TEST(ExploreEndToEnd, AProgramRunningOffItsCodeEndsTheExploration) {
    Workbench wb(corvida::testing::kRunawayProgram);
    Explorer explorer(wb.loader);
    EXPECT_EQ(explorer.Explore(), ExploreOutcome::LeftCode);
    // The run that left the code still counts as done but writes no row, whereas a run cut by a
    // stop is taken off the count again.
    EXPECT_EQ(wb.loader.done.load(), 1u);
    EXPECT_EQ(wb.rep().size(), 1u);
    EXPECT_EQ(wb.par().size(), 1u);
}

TEST(ExploreEndToEnd, AbortingAnEndlessProgramLeavesNoRowAndTheNextRunStartsAfresh) {
    Workbench wb(corvida::testing::kEndlessProgram);
    ExploreJob job(wb.loader);
    ASSERT_TRUE(job.Start());
    // Let the endless run get well under way, then abort it.
    ASSERT_TRUE(eventually([&] { return wb.loader.done.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    job.Stop();
    // The outcome and the files are looked at only once the job is idle, because until then the
    // exploration may still be writing them.
    ASSERT_TRUE(eventually([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.lastOutcome(), ExploreOutcome::Stopped);
    EXPECT_EQ(wb.loader.done.load(), 0u); // the cut run is not counted as done
    EXPECT_EQ(wb.rep().size(), 1u);
    EXPECT_EQ(wb.par().size(), 1u);

    // The same job on a program that ends gives what a fresh explorer gives.
    const fs::path source = wb.dir.path() / "prog.s";
    // The stream is a temporary that is destroyed at the end of this statement, so the new program
    // is flushed and closed before the loader reads it.
    std::ofstream(source) << kCountdown;
    std::string message;
    ASSERT_TRUE(wb.loader.loadAssembly(source.string(), message)) << message;
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(eventually([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.lastOutcome(), ExploreOutcome::Finished);
    EXPECT_EQ(wb.loader.done.load(), 17u);
    EXPECT_EQ(wb.rep().size(), 18u);
    EXPECT_EQ(wb.par().size(), 2u);
}

TEST(ExploreEndToEnd, AbortingMidExplorationLeavesOnlyWholeRepLinesAndNoParRow) {
    Workbench wb(kCountdownCountingRuns);
    // Selecting these four rows completely gives an exploration far longer than the twenty
    // evaluations awaited below, which leaves room for the stop to land before the end.
    for (int p : {ICacheSize, ICacheLine, ICacheAssoc, SupplyVoltage})
        wb.loader.grid().selectAll(p);
    ExploreJob job(wb.loader);
    ASSERT_TRUE(job.Start());
    // Compares with >= because the counter can jump past 20 between two polls.
    ASSERT_TRUE(eventually([&] { return wb.loader.done.load() >= 20; }));
    job.Stop();
    ASSERT_TRUE(eventually([&] { return !job.IsRunning(); }));
    EXPECT_EQ(job.lastOutcome(), ExploreOutcome::Stopped);

    const uint32_t done = wb.loader.done.load();
    EXPECT_LT(done, wb.loader.total.load()) << "the stop came before the end";
    const std::vector<std::string> rep = wb.rep();
    ASSERT_GE(rep.size(), 2u);
    // There may be fewer rows than evaluations done, since unbuildable cache shapes are counted
    // without leaving a row.
    EXPECT_LE(rep.size() - 1, done);
    // The header has the same width as the rows, so all lines can be checked alike; a line cut off
    // by the stop would be shorter.
    for (const std::string& line : rep)
        EXPECT_EQ(line.size(), kRepLine);
    EXPECT_EQ(wb.par().size(), 1u);
}

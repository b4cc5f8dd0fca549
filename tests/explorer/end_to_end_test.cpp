// Explorations of small assembly programs through the real Loader, assembler and simulator,
// checked in the result files they leave.

#include "core/loader.h"
#include "explorer/explorer.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
    EXPECT_EQ(corvida::testing::readFile(wb.loader.outPath()), std::string(17, 'A'));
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

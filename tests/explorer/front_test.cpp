// The exact front against the Pareto filter applied to every configuration's figures, evaluated
// one by one on a platform of its own, as the simulate job evaluates them.

#include "core/loader.h"
#include "core/report_format.h"
#include "explorer/explore_job.h"
#include "explorer/front_compare.h"
#include "explorer/front_job.h"
#include "explorer/front_search.h"
#include "explorer/pareto.h"
#include "mipsasm/mips_assembler.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <list>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace corvida;
using corvida::testing::ScratchFolder;

namespace {

// Loads and stores over a 1 KiB array with a stride of 12 bytes, then a second, shorter pass.
const char* const kArrayWalk = ".data\n"
                               "arr:\n"
                               ".space 1024\n"
                               ".text\n"
                               "__initialize__:\n"
                               "j $31\n"
                               "main:\n"
                               "la $8,arr\n"
                               "la $9,80\n"
                               "L.1:\n"
                               "lw $10,0($8)\n"
                               "addu $10,$10,$9\n"
                               "sw $10,0($8)\n"
                               "addiu $8,$8,12\n"
                               "subu $9,$9,1\n"
                               "bne $9,$0,L.1\n"
                               "la $8,arr\n"
                               "la $9,20\n"
                               "L.2:\n"
                               "lw $10,0($8)\n"
                               "sb $10,3($8)\n"
                               "addiu $8,$8,36\n"
                               "subu $9,$9,1\n"
                               "bne $9,$0,L.2\n"
                               "la $9,-1\n"
                               "la $10,65\n"
                               "sb $10,0($9)\n"
                               "move $2,$0\n"
                               "j $31\n";

// Reads $16 before writing it: the first run walks the array 30 times, every later one 5.
const char* const kSettles = ".data\n"
                             "arr:\n"
                             ".space 256\n"
                             ".text\n"
                             "__initialize__:\n"
                             "j $31\n"
                             "main:\n"
                             "la $9,5\n"
                             "bne $16,$0,L.0\n"
                             "la $9,30\n"
                             "L.0:\n"
                             "la $16,1\n"
                             "la $8,arr\n"
                             "L.1:\n"
                             "lw $10,0($8)\n"
                             "sw $9,4($8)\n"
                             "addiu $8,$8,8\n"
                             "subu $9,$9,1\n"
                             "bne $9,$0,L.1\n"
                             "move $2,$0\n"
                             "j $31\n";

// Counts runs in $17 and loops ($17 mod 8) + 1 times: no run leaves its start state unchanged.
const char* const kDrifts = ".data\n"
                            "arr:\n"
                            ".space 128\n"
                            ".text\n"
                            "__initialize__:\n"
                            "j $31\n"
                            "main:\n"
                            "addiu $17,$17,1\n"
                            "and $9,$17,7\n"
                            "addiu $9,$9,1\n"
                            "la $8,arr\n"
                            "L.1:\n"
                            "sw $9,0($8)\n"
                            "addiu $8,$8,12\n"
                            "subu $9,$9,1\n"
                            "bne $9,$0,L.1\n"
                            "move $2,$0\n"
                            "j $31\n";

// Returns at once: few records, so many configurations tie in time and in power.
const char* const kStub = ".text\n"
                          "__initialize__:\n"
                          "j $31\n"
                          "main:\n"
                          "la $8,4\n"
                          "j $31\n";

void loadProgram(Loader& loader, const ScratchFolder& dir, const char* program) {
    const std::string source = dir.write("prog.s", program).string();
    std::string message;
    ASSERT_TRUE(loader.loadAssembly(source, message)) << message;
}

struct Reference {
    std::list<Point> front;
    double maxTime = 0, maxPower = 0;
    uint64_t accepted = 0;
};

// Every configuration in the enumeration order, configured and run on the loader's platform.
Reference referenceFront(Loader& loader) {
    const SelectedValues s = decodeSelection(loader.grid());
    Reference r;
    const uint64_t n = spaceSize64(s);
    for (uint64_t index = 0; index < n; ++index) {
        Configuration c;
        uint64_t rest = index;
        for (int p = kParameterCount - 1; p >= 0; --p) {
            c[p] = s[p].values[rest % s[p].count];
            rest /= s[p].count;
        }
        if (!configurePlatform(loader.platform(), c)) continue;
        EXPECT_EQ(loader.platform().run(), RunOutcome::Finished);
        r.front.push_back({loader.platform().time, loader.platform().totalPower, c});
        ++r.accepted;
        r.maxTime = std::max(r.maxTime, loader.platform().time);
        r.maxPower = std::max(r.maxPower, loader.platform().totalPower);
    }
    paretoFilter(r.front);
    return r;
}

// Bit for bit: the same configurations with the same doubles, in the same order.
void expectSameFront(const std::vector<FrontPoint>& front, const std::list<Point>& expected) {
    ASSERT_EQ(front.size(), expected.size());
    size_t k = 0;
    for (const Point& e : expected) {
        const FrontPoint& f = front[k++];
        EXPECT_EQ(std::memcmp(&f.time, &e.time, sizeof(double)), 0) << "point " << k;
        EXPECT_EQ(std::memcmp(&f.power, &e.power, sizeof(double)), 0) << "point " << k;
        EXPECT_TRUE(f.config == e.config) << "point " << k;
    }
}

// A selection across all 19 parameters, 1 to 3 values each (1 to 4 voltages), with small caches
// and long lines among them so that some shapes are refused.
SelectionGrid randomSelection(std::mt19937& random, uint64_t limit) {
    for (;;) {
        SelectionGrid grid;
        for (int p = 0; p < kParameterCount; ++p) {
            grid.clearRow(p);
            const int most = p == SupplyVoltage ? 4 : 3;
            const int count = 1 + static_cast<int>(random() % most);
            for (int k = 0; k < count; ++k) {
                int j = static_cast<int>(random() % valueCount(p));
                if (p == ICacheSize || p == DCacheSize) j = static_cast<int>(random() % 4);
                grid.select(p, j);
            }
        }
        if (spaceSize64(decodeSelection(grid)) <= limit) return grid;
    }
}

struct SearchResult {
    FrontOutcome outcome;
    std::vector<FrontPoint> front;
    FrontStatistics stats;
};

SearchResult search(Loader& loader, bool pruning = true, unsigned jobs = 1, uint32_t part = 1,
                    uint32_t parts = 1, bool byShape = true, uint64_t checkEvery = 256) {
    FrontSearch search(loader.platform(), decodeSelection(loader.grid()));
    search.setPruning(pruning);
    search.setJobs(jobs);
    search.setCountersByShape(byShape, checkEvery);
    search.setPart(part, parts);
    const FrontOutcome outcome = search.run(nullptr);
    return {outcome, search.front().points(), search.statistics()};
}

// The parts' fronts filtered together, as a merge of shards joins them.
SearchResult searchInParts(const char* program, const SelectionGrid& grid, uint32_t parts,
                           unsigned jobs) {
    SearchResult joined{FrontOutcome::Finished, {}, {}};
    FrontSet set;
    for (uint32_t part = 1; part <= parts; ++part) {
        ScratchFolder dir;
        Loader fresh(dir.path().string());
        loadProgram(fresh, dir, program);
        fresh.grid() = grid;
        const SearchResult got = search(fresh, true, jobs, part, parts);
        if (got.outcome != FrontOutcome::Finished) joined.outcome = got.outcome;
        for (const FrontPoint& p : got.front)
            set.insert(p);
        joined.stats.accepted += got.stats.accepted;
        joined.stats.maxTime = std::max(joined.stats.maxTime, got.stats.maxTime);
        joined.stats.maxPower = std::max(joined.stats.maxPower, got.stats.maxPower);
        joined.stats.factorised = joined.stats.factorised || got.stats.factorised;
    }
    joined.front = set.points();
    return joined;
}

// Both paths on fresh loaders: each starts from the same (zero) carried state. Returns whether
// the search used the shared counters. `rules` (optional) receives the statistics of the
// pruned one-thread search, to see which rules fired.
bool checkAgainstReference(const char* program, const SelectionGrid& grid,
                           FrontStatistics* rules = nullptr) {
    ScratchFolder dir;
    Loader reference(dir.path().string()), subject(dir.path().string());
    loadProgram(reference, dir, program);
    loadProgram(subject, dir, program);
    reference.grid() = grid;
    subject.grid() = grid;
    const Reference expected = referenceFront(reference);
    bool factorised = true;
    // One thread and several (the front must not depend on how the pairs are shared out), with
    // the rules on and off, the counters per cache shape (every pair also checked by platform
    // runs, or the default sample) or per pair by platform runs.
    struct Variant {
        bool pruning;
        unsigned jobs;
        bool byShape;
        uint64_t checkEvery;
    };
    for (const Variant& v : {Variant{true, 1, true, 256},
                             {false, 1, true, 1},
                             {true, 3, true, 1},
                             {true, 2, false, 0}}) {
        SCOPED_TRACE(std::string(v.pruning ? "pruned" : "every configuration") + ", " +
                     std::to_string(v.jobs) + " thread(s), " +
                     (v.byShape ? "per shape" : "per pair"));
        Loader fresh(dir.path().string());
        loadProgram(fresh, dir, program);
        fresh.grid() = grid;
        const SearchResult got = search(fresh, v.pruning, v.jobs, 1, 1, v.byShape, v.checkEvery);
        EXPECT_EQ(got.outcome, FrontOutcome::Finished);
        if (got.stats.factorised) {
            EXPECT_EQ(got.stats.countersByShape, v.byShape);
        }
        if (v.jobs == 1 && v.pruning) {
            factorised = got.stats.factorised;
            if (rules) *rules = got.stats;
        }
        expectSameFront(got.front, expected.front);
        EXPECT_EQ(got.stats.maxTime, expected.maxTime);
        EXPECT_EQ(got.stats.maxPower, expected.maxPower);
        EXPECT_EQ(got.stats.accepted, expected.accepted);
    }
    // Split into parts, each searched on its own from a fresh start as a shard would be, their
    // fronts filtered together.
    for (uint32_t parts : {2u, 3u, 7u}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        const SearchResult got = searchInParts(program, grid, parts, parts == 3 ? 2 : 1);
        EXPECT_EQ(got.outcome, FrontOutcome::Finished);
        expectSameFront(got.front, expected.front);
        EXPECT_EQ(got.stats.maxTime, expected.maxTime);
        EXPECT_EQ(got.stats.maxPower, expected.maxPower);
        EXPECT_EQ(got.stats.accepted, expected.accepted);
    }
    return factorised;
}

TEST(FrontSearch, EqualsTheFilterOverEveryConfigurationOnRandomSelections) {
    std::mt19937 random(20261216);
    for (const char* program : {kArrayWalk, kSettles, kStub}) {
        int factorised = 0;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            factorised += checkAgainstReference(program, randomSelection(random, 4000));
        }
        // A selection with a handful of accepted configurations may be done before a shared
        // run is worth making; most are not.
        EXPECT_GE(factorised, 2);
    }
}

TEST(FrontSearch, EveryCodeAndWidthOfEveryBusAtTwoVoltages) {
    // 12^6 * 2 would be too many to run one by one; every code and width of one bus per case,
    // the others at two combinations, across two cache pairs.
    for (int bus : {CpuIBusWidth, CpuDBusWidth, MemBusWidth}) {
        SCOPED_TRACE(parameterIdentifier(bus));
        SelectionGrid grid;
        for (int p = bus; p < bus + 4; ++p)
            grid.selectAll(p);
        grid.select(ICacheSize, 2);
        grid.select(DCacheLine, 0);
        grid.select(SupplyVoltage, 5);
        EXPECT_TRUE(checkAgainstReference(kArrayWalk, grid));
    }
}

TEST(FrontSearch, WidthAndVoltageRulesDropBlocksAndKeepTheFront) {
    // Every width of the memory bus's data group, every voltage, every pair of caches from 128
    // bytes to 1K: blocks are beaten by a block of the same pair with fewer cycles, and whole
    // voltages of the small caches' pairs by points of the others.
    SelectionGrid grid;
    for (int p : {MemBusWidth, SupplyVoltage})
        grid.selectAll(p);
    for (int p : {ICacheSize, DCacheSize}) {
        grid.clearRow(p);
        for (int j = 0; j < 4; ++j)
            grid.select(p, j);
    }
    for (const char* program : {kArrayWalk, kStub}) {
        SCOPED_TRACE(program == kStub ? "stub" : "array walk");
        FrontStatistics rules;
        EXPECT_TRUE(checkAgainstReference(program, grid, &rules));
        if (program == kArrayWalk) { // the stub's few records leave the rules little to drop
            EXPECT_GT(rules.blocksDroppedByWidth, 0u);
            EXPECT_GT(rules.voltagesSkipped, 0u);
        }
    }
}

TEST(FrontSearch, ProgramThatNeverSettlesIsRunOneByOne) {
    std::mt19937 random(7);
    SelectionGrid grid = randomSelection(random, 600);
    EXPECT_FALSE(checkAgainstReference(kDrifts, grid));
}

TEST(FrontSearch, FirstRunDiffersThenTheStateSettles) {
    // The first configuration runs six times longer than any other: its point alone has the
    // largest time, whatever its power.
    SelectionGrid grid;
    grid.selectAll(SupplyVoltage);
    grid.selectAll(MemBusCode);
    grid.select(DCacheSize, 0);
    EXPECT_TRUE(checkAgainstReference(kSettles, grid));
}

TEST(FrontSearch, EverythingRefusedLeavesAnEmptyFront) {
    ScratchFolder dir;
    Loader loader(dir.path().string());
    loadProgram(loader, dir, kArrayWalk);
    loader.grid().clearRow(ICacheSize);
    loader.grid().select(ICacheSize, 0); // 128 bytes
    loader.grid().clearRow(ICacheLine);
    loader.grid().select(ICacheLine, 4); // 64-byte lines
    loader.grid().clearRow(ICacheAssoc);
    loader.grid().select(ICacheAssoc, 2); // 4 ways
    const SearchResult got = search(loader);
    EXPECT_EQ(got.outcome, FrontOutcome::Finished);
    EXPECT_TRUE(got.front.empty());
    EXPECT_EQ(got.stats.accepted, 0u);
}

TEST(FrontJob, WritesTheFrontInTheParLayoutAndComparesAnExploration) {
    ScratchFolder dir;
    Loader loader(dir.path().string());
    loadProgram(loader, dir, kArrayWalk);
    SelectionGrid& grid = loader.grid();
    grid.selectAll(SupplyVoltage);
    grid.select(ICacheSize, 5);
    grid.select(DCacheAssoc, 1);
    grid.select(MemBusCode, 2);

    ExploreJob explore(loader);
    ASSERT_TRUE(explore.Start());
    while (explore.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FrontJob job(loader);
    ASSERT_TRUE(job.Start());
    while (job.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(job.lastOutcome(), FrontOutcome::Finished);
    ASSERT_TRUE(job.frontWritten());

    std::ifstream in(loader.frontPath());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, parHeader());
    std::vector<std::string> lines;
    for (; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), job.front().size());
    for (size_t k = 0; k < lines.size(); ++k) {
        ReportLine expected;
        formatParRow(job.front()[k].config, job.front()[k].power, job.front()[k].time, expected);
        EXPECT_EQ(lines[k], expected.view());
    }
    // The program printed 'A' once: the runs that measured the shared counters are muted.
    std::ifstream out(loader.outPath());
    std::string printed((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(printed, "A");

    std::vector<ParRow> self, explored;
    std::string error;
    ASSERT_TRUE(readParFile(loader.frontPath(), self, error)) << error;
    const FrontStatistics& stats = job.statistics();
    const FrontComparison same = compareWithFront(self, job.front(), stats.maxTime, stats.maxPower);
    EXPECT_EQ(same.rowsOnFront, job.front().size());
    EXPECT_EQ(same.missed, 0u);
    EXPECT_DOUBLE_EQ(same.volumeRatio, 1.0);

    ASSERT_TRUE(readParFile(loader.parPath(), explored, error)) << error;
    const FrontComparison c =
        compareWithFront(explored, job.front(), stats.maxTime, stats.maxPower);
    EXPECT_EQ(c.rows, explored.size());
    EXPECT_EQ(c.rowsOnFront + c.missed, c.frontPoints);
    EXPECT_LE(c.volumeRatio, 1.0 + 1e-3);
    EXPECT_GT(c.volumeRatio, 0.0);
}

TEST(FrontJob, StopsWithinAFewHundredthsOfASecondLeavingTheHeaderAlone) {
    ScratchFolder dir;
    Loader loader(dir.path().string());
    loadProgram(loader, dir, kDrifts); // one by one: the slowest path
    for (int p = 0; p < kParameterCount; ++p)
        loader.grid().selectAll(p);
    FrontJob job(loader);
    ASSERT_TRUE(job.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto asked = std::chrono::steady_clock::now();
    job.Stop();
    while (job.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));
    EXPECT_EQ(job.lastOutcome(), FrontOutcome::Stopped);
    std::ifstream in(loader.frontPath());
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, std::string(parHeader()) + "\n");
}

TEST(FrontCompare, DominatedAreaOfAStaircase) {
    // Two steps under the reference (10, 10): (2, 6) and (5, 3), plus a dominated point and
    // one beyond the reference.
    const std::vector<TimePower> points = {{5, 3}, {2, 6}, {6, 7}, {11, 1}};
    EXPECT_DOUBLE_EQ(dominatedArea(points, 10, 10), 3 * 4 + 5 * 7);
    EXPECT_DOUBLE_EQ(dominatedArea({}, 10, 10), 0);
}

TEST(FrontCompare, RejectsAFileThatIsNotAParFile) {
    ScratchFolder dir;
    const std::string path = dir / "x.par.txt";
    std::ofstream(path) << parHeader() << "\n"
                        << "not a row\n";
    std::vector<ParRow> rows;
    std::string error;
    EXPECT_FALSE(readParFile(path, rows, error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
    EXPECT_FALSE(readParFile(dir / "missing.par.txt", rows, error));
}

} // namespace

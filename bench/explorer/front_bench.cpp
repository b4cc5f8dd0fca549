// The exact front of fir.c and fft.c, timed against the paths it replaces in the same run:
//  - every bus width and code and every voltage at the default caches (about 10^8
//    configurations): the block and code rules against evaluating every configuration's
//    figures from the same counters;
//  - every voltage and cache size (3,200 configurations): the shared counters against running
//    every configuration one by one.
//  - every voltage and cache size and line (hundreds of cache pairs): --jobs 2 against --jobs 1,
//    the same search on one and on two worker threads;
//  - every cache size and line and memory-bus code (2,500 cache pairs): the counters measured
//    once per cache shape with the memory bus merged per pair, against platform runs per pair;
//  - every cache size and line, memory-bus width and voltage: the rules across a pair's blocks
//    (width and voltage rules) against the block and code rules alone.
// Each pair of fronts is checked equal, bit for bit. `--whole` adds every value of every
// parameter on two threads (minutes); `--threads` runs the thread comparison alone.

#include "core/loader.h"
#include "explorer/front_search.h"
#include "mipsasm/mips_assembler.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace corvida;

namespace {

struct Timed {
    double seconds;
    std::vector<FrontPoint> front;
    FrontStatistics stats;
};

Timed timeSearch(Loader& loader, bool pruning, bool oneByOne, unsigned jobs = 1,
                 bool byShape = true, bool pairRules = true) {
    FrontSearch search(loader.platform(), decodeSelection(loader.grid()));
    search.setPruning(pruning);
    search.setOneByOne(oneByOne);
    search.setJobs(jobs);
    search.setCountersByShape(byShape);
    search.setPairRules(pairRules);
    const auto start = std::chrono::steady_clock::now();
    if (search.run(nullptr) != FrontOutcome::Finished) std::fprintf(stderr, "search failed\n");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, search.front().points(), search.statistics()};
}

bool sameFront(const std::vector<FrontPoint>& a, const std::vector<FrontPoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k].time, &b[k].time, sizeof(double)) != 0 ||
            std::memcmp(&a[k].power, &b[k].power, sizeof(double)) != 0 ||
            !(a[k].config == b[k].config))
            return false;
    return true;
}

void report(const char* program, const char* space, const char* baseline, const Timed& base,
            const Timed& fast) {
    std::printf("%-7s %-26s %12llu configs  front %5zu  %-20s %9.3f s  front %9.3f s  "
                "ratio %7.1fx  (%llu shared runs, %llu/%llu blocks pruned)  %s\n",
                program, space, static_cast<unsigned long long>(fast.stats.configurations),
                fast.front.size(), baseline, base.seconds, fast.seconds,
                base.seconds / fast.seconds, static_cast<unsigned long long>(fast.stats.sharedRuns),
                static_cast<unsigned long long>(fast.stats.blocksPruned),
                static_cast<unsigned long long>(fast.stats.blocks),
                sameFront(base.front, fast.front) ? "identical" : "DIFFERENT");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
    // --threads: only the --jobs 2 against --jobs 1 comparison.
    const bool threadsOnly = argc > 1 && std::strcmp(argv[1], "--threads") == 0;
    const corvida::testing::TemporaryFolder scratch("front-bench");
    for (const char* program : {"fir.c", "fft.c"}) {
        Loader loader(scratch.path().string());
        loader.setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        std::string message;
        if (!loader.build(std::string(CORVIDA_EXAMPLES_DIR) + "/" + program, message)) {
            std::fprintf(stderr, "%s: %s\n", program, message.c_str());
            return 1;
        }
        SelectionGrid& grid = loader.grid();

        grid = SelectionGrid();
        for (int p : {ICacheSize, ICacheLine, DCacheSize, DCacheLine, SupplyVoltage})
            grid.selectAll(p);
        const Timed oneThread = timeSearch(loader, true, false, 1);
        const Timed twoThreads = timeSearch(loader, true, false, 2);
        report(program, "cache sizes/lines x volts", "--jobs 1 (vs 2)", oneThread, twoThreads);
        if (threadsOnly) continue;

        grid = SelectionGrid();
        for (int p = CpuIBusWidth; p <= SupplyVoltage; ++p)
            grid.selectAll(p);
        const Timed everyPoint = timeSearch(loader, false, false);
        const Timed pruned = timeSearch(loader, true, false);
        report(program, "bus widths/codes x volts", "every point", everyPoint, pruned);

        grid = SelectionGrid();
        for (int p : {ICacheSize, DCacheSize, SupplyVoltage})
            grid.selectAll(p);
        const Timed oneByOne = timeSearch(loader, true, true);
        const Timed shared = timeSearch(loader, true, false);
        report(program, "cache sizes x volts", "one by one", oneByOne, shared);

        grid = SelectionGrid();
        for (int p : {ICacheSize, ICacheLine, DCacheSize, DCacheLine, MemBusCode})
            grid.selectAll(p);
        const Timed perPair = timeSearch(loader, true, false, 1, false);
        const Timed perShape = timeSearch(loader, true, false, 1, true);
        report(program, "cache sizes/lines x codes", "runs per pair", perPair, perShape);

        grid = SelectionGrid();
        for (int p : {ICacheSize, ICacheLine, DCacheSize, DCacheLine, MemBusWidth, MemBusAddrWidth,
                      SupplyVoltage})
            grid.selectAll(p);
        const Timed blockRules = timeSearch(loader, true, false, 1, true, false);
        const Timed pairRules = timeSearch(loader, true, false, 1, true, true);
        report(program, "caches x mem widths x volts", "block rules only", blockRules, pairRules);

        if (whole) {
            for (int p = 0; p < kParameterCount; ++p)
                grid.selectAll(p);
            const Timed all = timeSearch(loader, true, false, 2);
            report(program, "whole space", "(none)", all, all);
        }
    }
    return 0;
}

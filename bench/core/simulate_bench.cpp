// Configurations per second of the exhaustive driver on a small program, against the bare
// configure-and-run cost of the same configurations: the difference is the driver's own
// overhead per configuration (counters, the rep line, flushing).
#include "core/configuration.h"
#include "core/loader.h"
#include "core/report_format.h"
#include "core/simultr.h"
#include "tests/support/temporary_folder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace corvida {
namespace {

// A short loop with data accesses and one printed character per run.
constexpr const char* kProgram = ".text\n"
                                 "__initialize__:\n"
                                 "j $31\n"
                                 "main:\n"
                                 "la $8,0\n"
                                 "la $10,buf\n"
                                 "L.1:\n"
                                 "sw $8,0($10)\n"
                                 "lw $9,0($10)\n"
                                 "addu $8,$8,1\n"
                                 "slti $11,$8,100\n"
                                 "bne $11,$0,L.1\n"
                                 "la $8,-1\n"
                                 "la $9,46\n"
                                 "sb $9,0($8)\n"
                                 "j $31\n"
                                 ".data\n"
                                 "buf:\n"
                                 ".word 0\n";

struct Workspace {
    Workspace() {
        loader = std::make_unique<Loader>(dir.path().string());
        std::string message;
        if (!loader->loadAssembly(dir.write("bench.s", kProgram).string(), message)) std::abort();
        loader->grid().selectAll(SupplyVoltage); // 32 configurations per driver run
    }
    ~Workspace() { loader.reset(); } // before its folder goes
    corvida::testing::TemporaryFolder dir{"simulate-bench"};
    std::unique_ptr<Loader> loader;
};

void BM_SimulateDriver(benchmark::State& state) {
    Workspace w;
    SimulationDriver driver(*w.loader);
    for (auto _ : state)
        driver.run();
    state.SetItemsProcessed(state.iterations() * w.loader->done.load());
    state.SetLabel("items = configurations");
}
BENCHMARK(BM_SimulateDriver)->Unit(benchmark::kMillisecond);

void BM_ConfigureAndRunOnly(benchmark::State& state) {
    Workspace w;
    Configuration c = defaultConfiguration();
    Platform& platform = w.loader->platform();
    for (auto _ : state) {
        for (int32_t tenths = 10; tenths <= 41; ++tenths) {
            c[SupplyVoltage] = tenths;
            configurePlatform(platform, c);
            benchmark::DoNotOptimize(platform.run());
        }
    }
    state.SetItemsProcessed(state.iterations() * 32);
    state.SetLabel("items = configurations");
}
BENCHMARK(BM_ConfigureAndRunOnly)->Unit(benchmark::kMillisecond);

// One rep line: reading the platform, formatting 31 fields, writing and flushing.
void BM_WriteReportRow(benchmark::State& state) {
    Workspace w;
    configurePlatform(w.loader->platform(), defaultConfiguration());
    w.loader->platform().run();
    w.loader->openReports();
    for (auto _ : state)
        w.loader->writeReportRow();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteReportRow);

// The floating fields of a row, formatted by the fast form (0), by printf (1) and by the general
// path through std::to_chars (2): a rep row holds 14 of them.
void BM_FormatReal(benchmark::State& state) {
    const int64_t form = state.range(0);
    size_t (*const format)(double, char*) = form == 0   ? formatReal
                                            : form == 1 ? formatRealByPrintf
                                                        : formatRealByCharconv;
    const double values[] = {3.3, 0.0243692, 3.432e-7, 189.393939, 1.5e12, 0.0, 123456.0, 2.5e-5};
    char out[32];
    size_t total = 0;
    for (auto _ : state)
        for (double v : values)
            total += format(v, out);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_FormatReal)->Arg(0)->Arg(1)->Arg(2)->ArgName("form");

} // namespace
} // namespace corvida

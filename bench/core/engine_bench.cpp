// The evaluation engine against the reference path (configure and run each configuration in
// turn), in the same process on the same machine, on two bundled examples: a sweep of every
// voltage, every width and code of one bus's data lines, every voltage with every cache size
// (3,200 configurations) and the exploration of that widened selection. Prints wall and
// processor seconds of each path and their ratios, and checks that both wrote the same bytes.
// The engine's job is the process's first (as one command line run is) and is then run once
// more on a fresh Loader, as a later job of a workbench session is: "later x" is the ratio
// of that job's wall and processor time.
//
//   engine_bench [--jobs N] [--only SCENARIO] [--engine-repeat R]
//   (--engine-repeat runs only the engine R times on a fresh Loader each: for a profiler)

#include "core/loader.h"
#include "core/simultr.h"
#include "explorer/explorer.h"
#include "explorer/loader_host.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace corvida {
namespace {

namespace fs = std::filesystem;

// The whole file comes back as one string, so two outputs can be compared with a single ==. A file
// that cannot be opened gives an empty string, with no error.
std::string readFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// This clock adds up the processor time of all threads in the process, so a run with several
// workers can show more processor seconds than wall seconds. Seconds and nanoseconds are joined
// into one value: 2 s and 500,000,000 ns give 2.5.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timing {
    double wall = 0, cpu = 0;
};

// The processor clock is read inside the wall-clock interval at both ends. Only the call to work
// lies between the readings, so set-up must be done before calling this and clean-up after it.
Timing timed(const std::function<void()>& work) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = processSeconds();
    work();
    Timing t;
    t.cpu = processSeconds() - c0;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    return t;
}

// One row of the table: select widens the grid of a fresh Loader, and explore sends the job to the
// Explorer instead of the SimulationDriver.
struct Scenario {
    const char* name;
    bool explore;
    std::function<void(SelectionGrid&)> select;
};

// A fresh Loader in a folder of its own, with the compiled example loaded.
std::unique_ptr<Loader> freshLoader(const fs::path& dir, const std::string& assembly) {
    fs::create_directories(dir);
    auto loader = std::make_unique<Loader>(dir.string());
    std::string message;
    if (!loader->loadAssembly(assembly, message)) {
        // Ending the process here means that callers can use the returned pointer without a check.
        std::fprintf(stderr, "engine_bench: %s\n", message.c_str());
        std::exit(1);
    }
    return loader;
}

// Both paths go through this function and differ only in setOneByOne and the job count. Selecting
// values and constructing the host, explorer or driver happen before the clocks start, so the
// figures cover Explore() or run() alone. The selection is added to whatever the grid already
// holds, which is why each job is given a new Loader.
Timing runJob(Loader& loader, const Scenario& s, bool reference, unsigned jobs) {
    loader.setJobs(jobs);
    s.select(loader.grid());
    if (s.explore) {
        LoaderHost host(loader);
        host.setOneByOne(reference);
        Explorer explorer(host);
        return timed([&] { explorer.Explore(); });
    }
    SimulationDriver driver(loader);
    driver.setOneByOne(reference);
    return timed([&] { driver.run(); });
}

} // namespace
} // namespace corvida

int main(int argc, char** argv) {
    using namespace corvida;
    unsigned jobs = 0;
    int only = -1, engineRepeat = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--jobs") == 0)
            jobs = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--only") == 0) only = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--engine-repeat") == 0) engineRepeat = std::atoi(argv[i + 1]);
    }

    const fs::path base =
        fs::temp_directory_path() / ("corvida-engine-bench-" + std::to_string(getpid()));
    const Scenario scenarios[] = {
        {"32 voltages", false, [](SelectionGrid& g) { g.selectAll(SupplyVoltage); }},
        {"12 C-D$ data width/code", false,
         [](SelectionGrid& g) {
             g.selectAll(CpuDBusWidth);
             g.selectAll(CpuDBusCode);
         }},
        {"3200: voltage x I$ x D$ size", false,
         [](SelectionGrid& g) {
             g.selectAll(SupplyVoltage);
             g.selectAll(ICacheSize);
             g.selectAll(DCacheSize);
         }},
        {"explore voltage, I$, D$ size", true,
         [](SelectionGrid& g) {
             g.selectAll(SupplyVoltage);
             g.selectAll(ICacheSize);
             g.selectAll(DCacheSize);
         }},
    };
    std::printf("%-8s %-30s %9s %9s %9s %9s %7s %7s %15s  %s\n", "program", "sweep", "ref wall",
                "ref cpu", "eng wall", "eng cpu", "wall x", "cpu x", "later x (w/cpu)",
                "same bytes");
    for (const char* example : {"fir.c", "fft.c"}) {
        Loader builder((base / "build").string());
        fs::create_directories(base / "build");
        builder.setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        std::string message;
        if (!builder.build(std::string(CORVIDA_EXAMPLES_DIR) + "/" + example, message)) {
            std::fprintf(stderr, "engine_bench: %s: %s\n", example, message.c_str());
            return 1;
        }
        const std::string assembly = (base / (std::string(example) + ".s")).string();
        fs::copy_file(builder.compiledPath(), assembly, fs::copy_options::overwrite_existing);
        int n = 0;
        for (const Scenario& s : scenarios) {
            const std::string tag = std::string(example) + "-" + std::to_string(n);
            if (only >= 0 && n++ != only) continue;
            if (only < 0) ++n;
            if (engineRepeat > 0) {
                double cpu = 0;
                for (int r = 0; r < engineRepeat; ++r) {
                    auto eng = freshLoader(base / (tag + "-eng"), assembly);
                    cpu += runJob(*eng, s, false, jobs).cpu;
                }
                std::printf("%-8s %-30s engine cpu %.3f ms per job\n", example, s.name,
                            cpu / engineRepeat * 1e3);
                continue;
            }
            auto ref = freshLoader(base / (tag + "-ref"), assembly);
            auto eng = freshLoader(base / (tag + "-eng"), assembly);
            auto later = freshLoader(base / (tag + "-later"), assembly);
            const Timing r = runJob(*ref, s, true, 1);
            const Timing e = runJob(*eng, s, false, jobs);
            const Timing l = runJob(*later, s, false, jobs);
            auto sameAsReference = [&](const Loader& other) {
                return readFile(ref->outPath()) == readFile(other.outPath()) &&
                       readFile(ref->repPath()) == readFile(other.repPath()) &&
                       readFile(ref->parPath()) == readFile(other.parPath());
            };
            const bool same = sameAsReference(*eng) && sameAsReference(*later);
            std::printf("%-8s %-30s %9.4f %9.4f %9.4f %9.4f %7.1f %7.1f %7.1f/%-7.1f  %s\n",
                        example, s.name, r.wall, r.cpu, e.wall, e.cpu, r.wall / e.wall,
                        r.cpu / e.cpu, r.wall / l.wall, r.cpu / l.cpu, same ? "yes" : "NO");
            std::fflush(stdout);
            if (!same) return 1;
        }
    }
    fs::remove_all(base);
    return 0;
}

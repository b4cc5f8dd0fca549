// Records the simulator executes for code from lcc at -O0 and at the default level: one call of
// each kernel under kernels/ (the program with REPS=2 minus the program with REPS=1, so start-up,
// set-up and printing cancel out) and each bundled example as a whole. Optionally, a third column
// from a reference file with lines "NAME COUNT" (gcc_reference.sh writes one).
#include "simulated_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using corvida::testing::buildAndSimulate;
using corvida::testing::SimulatedRun;

namespace {

bool records(const fs::path& source, const fs::path& dir, const char* level, uint64_t& count) {
    const SimulatedRun run = buildAndSimulate(source, dir, 120, {level});
    if (!run.failure.empty()) {
        std::fprintf(stderr, "%s %s: %s\n", source.c_str(), level, run.failure.c_str());
        return false;
    }
    count = run.executedRecords;
    return true;
}

// One call of a kernel: the program built with REPS=2 minus the one with REPS=1.
bool kernelRecords(const fs::path& kernel, const fs::path& dir, const char* level,
                   uint64_t& count) {
    uint64_t byReps[2] = {};
    for (int reps = 1; reps <= 2; ++reps) {
        const fs::path wrapper = dir / ("reps" + std::to_string(reps) + ".c");
        std::ofstream(wrapper) << "#define REPS " << reps << "\n#include \"" << kernel.string()
                               << "\"\n";
        if (!records(wrapper, dir, level, byReps[reps - 1])) return false;
    }
    count = byReps[1] - byReps[0];
    return true;
}

std::vector<fs::path> sources(const char* dir) {
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".c") all.push_back(e.path());
    std::sort(all.begin(), all.end());
    return all;
}

void row(const std::string& name, uint64_t o0, uint64_t o2,
         const std::map<std::string, uint64_t>& ref) {
    std::printf("%-14s %12llu %12llu %8.3f", name.c_str(), static_cast<unsigned long long>(o0),
                static_cast<unsigned long long>(o2), o0 ? static_cast<double>(o2) / o0 : 0.0);
    auto it = ref.find(name);
    if (it != ref.end() && it->second)
        std::printf(" %12llu %8.3f", static_cast<unsigned long long>(it->second),
                    static_cast<double>(o2) / it->second);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, uint64_t> reference;
    if (argc > 1) {
        // gcc_reference.sh's output as it is: a line that is not "NAME COUNT" (its title) is
        // passed over
        std::ifstream in(argv[1]);
        std::string line, name;
        uint64_t count;
        while (std::getline(in, line))
            if (std::istringstream fields(line); fields >> name >> count) reference[name] = count;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("corvida_lcc_records_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int failures = 0;
    std::printf("%-14s %12s %12s %8s %12s %8s\n", "kernel (1 call)", "-O0", "default", "ratio",
                "reference", "vs ref");
    for (const fs::path& k : sources(CORVIDA_KERNEL_DIR)) {
        uint64_t o0 = 0, o2 = 0;
        if (!kernelRecords(k, dir, "-O0", o0) || !kernelRecords(k, dir, "-O2", o2)) {
            ++failures;
            continue;
        }
        row(k.stem().string(), o0, o2, reference);
    }
    std::printf("\n%-14s %12s %12s %8s\n", "example", "-O0", "default", "ratio");
    for (const fs::path& e : sources(CORVIDA_EXAMPLE_DIR)) {
        uint64_t o0 = 0, o2 = 0;
        if (!records(e, dir, "-O0", o0) || !records(e, dir, "-O2", o2)) {
            ++failures;
            continue;
        }
        row(e.stem().string(), o0, o2, {});
    }
    fs::remove_all(dir);
    return failures ? 1 : 0;
}

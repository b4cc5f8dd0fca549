#include "commands.h"

#include "core/loader.h"
#include "core/report_format.h"
#include "core/simulate_job.h"
#include "core/source_file.h"
#include "explorer/explore_job.h"
#include "explorer/selection_checks.h"
#include "set_option.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvida::cli {
namespace {

// Raised by Ctrl-C; the handler does nothing else.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) {
    interrupted.store(true, std::memory_order_relaxed);
}

void catchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

struct Invocation {
    std::string command;
    std::string source;
    SelectionGrid grid;
};

void printUsage(std::ostream& err) {
    err << "usage: corvida simulate|explore|run SOURCE [--set NAME=VALUES]...\n"
           "  SOURCE  a C file, or an assembly file ending in .s\n"
           "  NAME    "
        << legalParameterNames()
        << "\n"
           "  VALUES  comma-separated labels as the parameter dialog shows them (1K, 16, Bi,\n"
           "          2.8), all, or none\n";
}

bool parseArguments(int argc, char** argv, Invocation& inv) {
    if (argc < 3) {
        printUsage(std::cerr);
        return false;
    }
    inv.command = argv[1];
    if (inv.command != "simulate" && inv.command != "explore" && inv.command != "run") {
        std::cerr << "corvida: unknown command '" << inv.command << "'\n";
        printUsage(std::cerr);
        return false;
    }
    inv.source = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string option;
        if (arg == "--set" && i + 1 < argc)
            option = argv[++i];
        else if (arg.rfind("--set=", 0) == 0)
            option = arg.substr(6);
        else {
            std::cerr << "corvida: unexpected argument '" << arg << "'\n";
            printUsage(std::cerr);
            return false;
        }
        std::string error;
        if (!applySetOption(inv.grid, option, error)) {
            std::cerr << "corvida: " << error << "\n";
            return false;
        }
    }
    return true;
}

bool load(Loader& loader, const std::string& source) {
    std::string message;
    const bool ok = isAssemblySource(source) ? loader.loadAssembly(source, message)
                                             : loader.build(source, message);
    if (!loader.toolchainNotice().empty())
        std::cerr << "corvida: note: " << loader.toolchainNotice() << "\n";
    if (ok) return true;
    std::cerr << "corvida: " << message << "\n";
    // The error file holds only what this build's failed stage reported.
    std::ifstream errors(loader.errorPath());
    if (errors && errors.peek() != std::ifstream::traits_type::eof()) std::cerr << errors.rdbuf();
    return false;
}

// Warns when the last run read or wrote outside the data segment (a stray pointer, or a stack
// that grew past address 0); the model lets such accesses happen.
void warnOutsideAccesses(const Platform& platform, const char* which) {
    if (platform.outsideAccesses() == 0) return;
    char first[16];
    std::snprintf(first, sizeof first, "0x%08" PRIX32, platform.firstOutsideAddress());
    std::cerr << "corvida: warning: " << which << " accessed memory outside its data segment "
              << platform.outsideAccesses() << " time"
              << (platform.outsideAccesses() == 1 ? "" : "s") << " (first at " << first
              << "); reads there gave 0 and writes were dropped, so its results may be wrong\n";
}

// Says how large the space is and which parameters have no value, before a job starts.
void announceSpace(const SelectedValues& selected, const char* command) {
    const uint64_t size = spaceSize64(selected);
    std::cerr << "corvida: the selection spans " << size << " configuration"
              << (size == 1 ? "" : "s") << "\n";
    if (size > UINT32_MAX)
        std::cerr << "corvida: warning: more than 4294967295 configurations; the progress "
                     "total shown wraps around\n";
    if (std::string_view(command) == "simulate")
        for (int p = 0; p < kParameterCount; ++p)
            if (selected[p].count == 0)
                std::cerr << "corvida: warning: " << parameterIdentifier(p)
                          << " has no selected value; nothing will be simulated\n";
}

void printProgress(const char* verb, std::chrono::steady_clock::duration elapsed,
                   const Loader& loader) {
    const uint32_t done = loader.done.load(std::memory_order_relaxed);
    const uint32_t total = loader.total.load(std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double rate = seconds > 0 ? done / seconds : 0.0;
    std::fprintf(stderr, "%s %ld sec  %" PRIu32 "/%" PRIu32 "  %.1f configurations/sec\n", verb,
                 static_cast<long>(seconds), done, total, rate);
}

// Runs a job to its end, showing progress once a second; Ctrl-C stops it.
void watch(WorkerThread& job, const Loader& loader, const char* verb) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    interrupted.store(false);
    catchInterrupt();
    if (!job.Start()) std::cerr << "corvida: could not start the job's thread\n";
    long shown = 0;
    while (job.IsRunning()) {
        std::this_thread::sleep_for(milliseconds(20));
        if (interrupted.load(std::memory_order_relaxed)) job.Stop();
        const auto elapsed = steady_clock::now() - start;
        const long seconds = duration_cast<std::chrono::seconds>(elapsed).count();
        if (seconds > shown) {
            shown = seconds;
            printProgress(verb, elapsed, loader);
        }
    }
    printProgress("Done!", steady_clock::now() - start, loader);
}

// Names every result file that could not be written, and why; false when there was one.
bool reportUnwritable(const Loader& loader) {
    const std::vector<std::string> errors = loader.resultFileErrors();
    for (const std::string& error : errors)
        std::cerr << "corvida: " << error << "\n";
    return errors.empty();
}

int simulate(Loader& loader) {
    announceSpace(decodeSelection(loader.grid()), "simulate");
    SimulateJob job(loader);
    watch(job, loader, "Simulating");
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case DriverOutcome::Completed: break;
    case DriverOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        status = kExitInterrupted;
        break;
    case DriverOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the simulation ended there\n";
        status = kExitFailed;
        break;
    }
    warnOutsideAccesses(loader.platform(), "the program's last run");
    if (!reportUnwritable(loader) && status == kExitOk) status = kExitFailed;
    std::cout << loader.outPath() << "\n" << loader.repPath() << "\n";
    return status;
}

int explore(Loader& loader) {
    announceSpace(decodeSelection(loader.grid()), "explore");
    for (const std::string& warning : explorationWarnings(loader.grid()))
        std::cerr << "corvida: warning: " << warning << "\n";
    ExploreJob job(loader);
    watch(job, loader, "Exploring");
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case ExploreOutcome::Finished:
    case ExploreOutcome::EmptySelection: break;
    case ExploreOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        status = kExitInterrupted;
        break;
    case ExploreOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the exploration ended there\n";
        status = kExitFailed;
        break;
    }
    warnOutsideAccesses(loader.platform(), "the program's last run");
    if (!reportUnwritable(loader) && status == kExitOk) status = kExitFailed;
    std::cout << loader.outPath() << "\n" << loader.repPath() << "\n" << loader.parPath() << "\n";
    return status;
}

int runOnce(Loader& loader) {
    const SelectedValues selected = decodeSelection(loader.grid());
    Configuration config;
    for (int p = 0; p < kParameterCount; ++p)
        config[p] = selected[p].values[0];
    Platform& platform = loader.platform();
    if (!configurePlatform(platform, config)) {
        std::cerr << "corvida: the configuration is not realisable: a cache is smaller than its "
                     "line size times its associativity\n";
        return kExitFailed;
    }
    interrupted.store(false);
    catchInterrupt();
    loader.setOutputEcho(stdout);
    const RunOutcome outcome = platform.run(&interrupted);
    loader.setOutputEcho(nullptr);
    const std::string echoError = loader.echoError();
    if (!echoError.empty()) {
        std::cerr << "corvida: could not write the program's output to standard output: "
                  << echoError << "\n";
        return kExitFailed;
    }
    warnOutsideAccesses(platform, "the program");
    switch (outcome) {
    case RunOutcome::Finished: break;
    case RunOutcome::Stopped: std::cerr << "corvida: stopped\n"; return kExitInterrupted;
    case RunOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code\n";
        return kExitFailed;
    }
    ReportLine line;
    formatRepRow(figuresOf(platform), line);
    const std::string_view row = line.view();
    for (int i = 0; i < kRepColumns; ++i) {
        std::string_view field = row.substr(i * kFieldWidth, kFieldWidth);
        field.remove_prefix(field.find_first_not_of(' '));
        std::fprintf(stderr, "%-12.*s %.*s\n", static_cast<int>(repTitle(i).size()),
                     repTitle(i).data(), static_cast<int>(field.size()), field.data());
    }
    std::fprintf(stderr, "exit value: %" PRId32 "\n", static_cast<int32_t>(platform.reg(2)));
    return kExitOk;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    Invocation inv;
    if (!parseArguments(argc, argv, inv)) return kExitUsage;
    if (inv.command == "run") {
        const SelectedValues selected = decodeSelection(inv.grid);
        bool single = true;
        for (int p = 0; p < kParameterCount; ++p)
            if (selected[p].count != 1) {
                std::cerr << "corvida: run needs exactly one value per parameter; "
                          << parameterIdentifier(p) << " has " << selected[p].count << "\n";
                single = false;
            }
        if (!single) return kExitUsage;
    }

    std::error_code ec;
    const std::filesystem::path directory = std::filesystem::current_path(ec);
    if (ec) {
        std::cerr << "corvida: cannot read the working directory: " << ec.message() << "\n";
        return kExitFailed;
    }
    Loader loader(directory.string());
    loader.grid() = inv.grid;
    // The result files are claimed before the build, so that a second job on the same source, a
    // planted link or an unwritable file is refused before any work is done.
    std::string refusal;
    if (!checkSourceFile(inv.source, refusal)) {
        std::cerr << "corvida: " << refusal << "\n";
        return kExitFailed;
    }
    if (inv.command != "run" && !loader.claimResultFiles(inv.source, refusal)) {
        std::cerr << "corvida: " << refusal << "\n";
        return kExitFailed;
    }
    if (!load(loader, inv.source)) return kExitFailed;

    if (inv.command == "simulate") return simulate(loader);
    if (inv.command == "explore") return explore(loader);
    return runOnce(loader);
}

} // namespace corvida::cli

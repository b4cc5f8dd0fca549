#include "commands.h"

#include "command_line.h"
#include "core/evaluation_engine.h"
#include "core/image_summary.h"
#include "core/loader.h"
#include "core/report_format.h"
#include "core/simulate_job.h"
#include "explorer/explore_job.h"
#include "explorer/selection_checks.h"
#include "progress.h"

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

bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Loads the source; on failure prints the message and the diagnostics, whose file goes away
// with the Loader's private folder.
bool load(Loader& loader, const std::string& source, bool quiet) {
    std::string message;
    const bool ok = endsWith(source, ".s") ? loader.loadAssembly(source, message)
                                           : loader.build(source, message);
    if (ok) {
        if (!quiet)
            std::cerr << imageSummary(loader, std::filesystem::path(source).filename().string())
                      << "\n";
        return true;
    }
    std::cerr << "corvida: " << message << "\n";
    if (!loader.errorPath().empty()) {
        std::ifstream errors(loader.errorPath());
        std::stringstream text;
        text << errors.rdbuf();
        std::cerr << text.str();
        if (!text.str().empty() && text.str().back() != '\n') std::cerr << "\n";
    }
    return false;
}

// Says how large the space is and which parameters have no value, before a job starts.
void announceSpace(const SelectedValues& selected, bool quiet) {
    const uint64_t size = spaceSize64(selected);
    if (!quiet)
        std::cerr << "corvida: the selection spans " << size << " configuration"
                  << (size == 1 ? "" : "s") << "\n";
    if (size > UINT32_MAX)
        std::cerr << "corvida: warning: more than 4294967295 configurations; the progress "
                     "total shown wraps around\n";
    for (int p = 0; p < kParameterCount; ++p)
        if (selected[p].count == 0)
            std::cerr << "corvida: warning: " << parameterIdentifier(p)
                      << " has no selected value; nothing will be evaluated\n";
}

// Runs a job to its end with its progress shown; Ctrl-C stops it.
void watch(WorkerThread& job, const Loader& loader, const char* verb, bool quiet) {
    Progress progress(stderr, verb, quiet);
    interrupted.store(false);
    catchInterrupt();
    if (!job.Start()) std::cerr << "corvida: could not start the job's thread\n";
    while (job.IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (interrupted.load(std::memory_order_relaxed)) job.Stop();
        progress.tick(loader.done.load(std::memory_order_relaxed),
                      loader.total.load(std::memory_order_relaxed));
    }
    progress.finish(loader.done.load(std::memory_order_relaxed),
                    loader.total.load(std::memory_order_relaxed));
}

// Names every result file that could not be written; false when there was one.
bool reportUnwritable(const Loader& loader, bool withPar) {
    const std::pair<bool, const std::string*> files[] = {
        {loader.outFailed(), &loader.outPath()},
        {loader.repFailed(), &loader.repPath()},
        {withPar && loader.parFailed(), &loader.parPath()},
        {loader.repCsvFailed(), &loader.repCsvPath()},
        {withPar && loader.parCsvFailed(), &loader.parCsvPath()}};
    bool ok = true;
    for (const auto& [failed, path] : files)
        if (failed) {
            std::cerr << "corvida: could not write " << *path << "\n";
            ok = false;
        }
    return ok;
}

void printResultPaths(const Loader& loader, bool withPar) {
    std::cout << loader.outPath() << "\n" << loader.repPath() << "\n";
    if (withPar) std::cout << loader.parPath() << "\n";
    if (loader.csv()) {
        std::cout << loader.repCsvPath() << "\n";
        if (withPar) std::cout << loader.parCsvPath() << "\n";
    }
}

// The status of a job that ran to its end: unwritable files fail it; a job that wrote no rep
// row had nothing to evaluate.
int finishedStatus(const Loader& loader, bool withPar, bool emptySelection) {
    if (!reportUnwritable(loader, withPar)) return kExitFailed;
    if (emptySelection) {
        std::cerr << "corvida: nothing to evaluate: a parameter has no selected value\n";
        return kExitNothingToEvaluate;
    }
    if (loader.reportRows() == 0) {
        std::cerr << "corvida: nothing to evaluate: every configuration was refused (a cache "
                     "smaller than its line size times its associativity)\n";
        return kExitNothingToEvaluate;
    }
    return kExitOk;
}

int simulate(Loader& loader, bool quiet) {
    const SelectedValues selected = decodeSelection(loader.grid());
    announceSpace(selected, quiet);
    SimulateJob job(loader);
    watch(job, loader, "Simulating", quiet);
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case DriverOutcome::Completed:
        status = finishedStatus(loader, false, spaceSize64(selected) == 0);
        break;
    case DriverOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        reportUnwritable(loader, false);
        status = kExitInterrupted;
        break;
    case DriverOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the simulation ended there\n";
        reportUnwritable(loader, false);
        status = kExitFailed;
        break;
    }
    printResultPaths(loader, false);
    return status;
}

int explore(Loader& loader, bool quiet) {
    announceSpace(decodeSelection(loader.grid()), quiet);
    for (const std::string& warning : explorationWarnings(loader.grid()))
        std::cerr << "corvida: warning: " << warning << "\n";
    ExploreJob job(loader);
    // Called on the job's thread.
    std::atomic<int> internalErrors{0};
    job.explorer().setInternalErrorSink([&internalErrors](const char* condition) {
        reportInternalErrorToStderr(condition);
        internalErrors.fetch_add(1, std::memory_order_relaxed);
    });
    watch(job, loader, "Exploring", quiet);
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case ExploreOutcome::Finished:
    case ExploreOutcome::EmptySelection:
        status = finishedStatus(loader, true, job.lastOutcome() == ExploreOutcome::EmptySelection);
        if (status == kExitOk && internalErrors.load() > 0) {
            std::cerr << "corvida: the exploration failed an internal check; its front may be "
                         "incomplete\n";
            status = kExitFailed;
        }
        break;
    case ExploreOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        reportUnwritable(loader, true);
        status = kExitInterrupted;
        break;
    case ExploreOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the exploration ended there\n";
        reportUnwritable(loader, true);
        status = kExitFailed;
        break;
    }
    printResultPaths(loader, true);
    return status;
}

// Receives run's single result: the program output to stdout, the record kept.
class RunReceiver final : public EvaluationReceiver {
  public:
    explicit RunReceiver(Loader& loader) : loader_(loader) {}
    void started(size_t) override {}
    void output(std::string_view bytes) override { loader_.writeOutput(bytes); }
    void finished(size_t, EvaluationOutcome outcome, const ConfigurationRecord* r) override {
        if (outcome == EvaluationOutcome::Accepted) record = *r;
    }
    ConfigurationRecord record{};

  private:
    Loader& loader_;
};

int runOnce(Loader& loader, bool quiet) {
    const SelectedValues selected = decodeSelection(loader.grid());
    Configuration config;
    for (int p = 0; p < kParameterCount; ++p)
        config[p] = selected[p].values[0];
    if (!isAccepted(config)) {
        std::cerr << "corvida: nothing to evaluate: the configuration is refused (a cache is "
                     "smaller than its line size times its associativity)\n";
        return kExitNothingToEvaluate;
    }
    interrupted.store(false);
    catchInterrupt();
    loader.setOutputEcho(stdout);
    EvaluationEngine engine(loader.platform());
    engine.setJobs(loader.jobs());
    RunReceiver receiver(loader);
    const BatchOutcome outcome =
        engine.evaluate(std::span<const Configuration>(&config, 1), &interrupted, receiver);
    loader.setOutputEcho(nullptr);
    std::fflush(stdout);
    switch (outcome) {
    case BatchOutcome::Completed: break;
    case BatchOutcome::Stopped: std::cerr << "corvida: stopped\n"; return kExitInterrupted;
    case BatchOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code\n";
        return kExitFailed;
    }
    if (!quiet) {
        ReportLine line;
        formatRepRow(figuresOf(config, receiver.record), line);
        const std::string_view row = line.view();
        for (int i = 0; i < kRepColumns; ++i) {
            std::string_view field = row.substr(i * kFieldWidth, kFieldWidth);
            field.remove_prefix(field.find_first_not_of(' '));
            std::fprintf(stderr, "%-12.*s %.*s\n", static_cast<int>(repTitle(i).size()),
                         repTitle(i).data(), static_cast<int>(field.size()), field.data());
        }
    }
    std::fprintf(stderr, "exit value: %" PRId32 "\n",
                 static_cast<int32_t>(loader.platform().reg(2)));
    return kExitOk;
}

// Every parameter of a run needs exactly one value.
bool singleConfiguration(const SelectionGrid& grid) {
    const SelectedValues selected = decodeSelection(grid);
    bool single = true;
    for (int p = 0; p < kParameterCount; ++p)
        if (selected[p].count != 1) {
            std::cerr << "corvida: run needs exactly one value per parameter; "
                      << parameterIdentifier(p) << " has " << selected[p].count << "\n";
            single = false;
        }
    return single;
}

// The result folder as an absolute path, made when missing; empty on failure (said why).
std::string prepareOutputDirectory(const std::filesystem::path& workingDirectory,
                                   const std::string& requested) {
    const std::filesystem::path dir =
        (workingDirectory / std::filesystem::path(requested)).lexically_normal();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::cerr << "corvida: cannot use " << requested << " as the output folder"
                  << (ec ? ": " + ec.message() : std::string()) << "\n";
        return {};
    }
    std::string text = dir.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    Invocation inv;
    const int parsed = parseCommandLine(argc, argv, inv, std::cout, std::cerr);
    if (parsed != kRunJob) return parsed;
    if (inv.sources.size() > 1) {
        std::cerr << "corvida: one SOURCE at a time for now; building a program from several "
                     "files is not supported yet\n";
        return kExitUsage;
    }
    if (inv.command == "run" && !singleConfiguration(inv.grid)) return kExitUsage;

    std::error_code ec;
    const std::filesystem::path directory = std::filesystem::current_path(ec);
    if (ec) {
        std::cerr << "corvida: cannot read the working directory: " << ec.message() << "\n";
        return kExitFailed;
    }
    Loader loader(directory.string());
    if (!inv.outputDirectory.empty()) {
        const std::string results = prepareOutputDirectory(directory, inv.outputDirectory);
        if (results.empty()) return kExitFailed;
        loader.setResultDirectory(results);
    }
    loader.setCsv(inv.csv);
    loader.grid() = inv.grid;
    loader.setJobs(inv.jobs);
    if (!load(loader, inv.sources.front(), inv.quiet)) return kExitFailed;

    if (inv.command == "simulate") return simulate(loader, inv.quiet);
    if (inv.command == "explore") return explore(loader, inv.quiet);
    return runOnce(loader, inv.quiet);
}

} // namespace corvida::cli

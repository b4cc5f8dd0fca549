/*
 * Carries one corvida command from its parsed arguments to its exit status. The entry point
 * settles the result folder and catches stop signals; for all commands but merge it then sets up a
 * Loader, loads the program and hands over to the command's function. simulate, explore and front
 * run as jobs that watch polls, passing on a stop request from a shared atomic flag, while run
 * gives that flag to the evaluation engine directly. Each outcome becomes messages on stderr and a
 * status; result paths go to stdout.
 */
#include "commands.h"

#include "command_line.h"
#include "core/evaluation_engine.h"
#include "core/image_summary.h"
#include "core/loader.h"
#include "core/report_format.h"
#include "core/selection_checks.h"
#include "core/shard_merge.h"
#include "core/shard_run.h"
#include "core/simulate_job.h"
#include "core/source_file.h"
#include "explorer/explore_job.h"
#include "explorer/front_compare.h"
#include "explorer/front_job.h"
#include "explorer/front_search.h"
#include "explorer/front_shard.h"
#include "progress.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvida::cli {
namespace {

// Raised by Ctrl-C, SIGTERM or SIGHUP, which all stop the job the same way; the handler only
// notes which signal came.
std::atomic<bool> interrupted{false};
// Stays 0 until a signal arrives; interruptedStatus relies on no signal having that number.
std::atomic<int> stopSignal{0};
// A signal handler may touch only lock-free atomics: a lock could be held by the very thread it
// interrupted, which would then never release it.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
    // A further signal overwrites the number, so the last one to arrive decides the exit status.
    stopSignal.store(signal, std::memory_order_relaxed);
    interrupted.store(true, std::memory_order_relaxed);
}

void catchStopSignals() {
    // The zeroed flags leave out SA_RESTART, so a blocking system call may return early with EINTR
    // when one of these signals arrives.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// 128 plus the number of the signal that stopped the job, as a shell reports it.
int interruptedStatus() {
    const int signal = stopSignal.load(std::memory_order_relaxed);
    // SIGINT, number 2, gives 130 and SIGTERM, number 15, gives 143; kExitInterrupted covers a
    // stop with no recorded number.
    return signal > 0 ? 128 + signal : kExitInterrupted;
}

// Warns when the last run read or wrote outside the data segment (a stray pointer, or a stack
// that grew past address 0); the model lets such accesses happen.
void warnOutsideAccesses(const Platform& platform, const char* which) {
    const uint64_t count = platform.outsideAccesses();
    if (count == 0) return;
    // The text takes 11 bytes: the prefix 0x, eight hexadecimal digits and the terminating zero.
    char first[16];
    std::snprintf(first, sizeof first, "0x%08" PRIX32, platform.firstOutsideAddress());
    std::cerr << "corvida: warning: " << which << " accessed memory outside its data segment "
              << count << " time" << (count == 1 ? "" : "s") << " (first at " << first
              << "); reads there gave 0 and writes were dropped, so its results may be wrong\n";
}

// Loads the source; on failure prints the message and the diagnostics, whose file goes away
// with the Loader's private folder.
bool load(Loader& loader, const std::vector<std::string>& sources, bool quiet) {
    // The first source alone chooses between assembling and building; runCommandLine has put the
    // whole list to severalSourcesRefusal before.
    const std::string& source = sources.front();
    std::string message;
    const bool ok = isAssemblySource(source) ? loader.loadAssembly(source, message)
                                             : loader.build(sources, message);
    // Shown whether or not the load succeeded, and also with --quiet.
    if (!loader.toolchainNotice().empty())
        std::cerr << "corvida: note: " << loader.toolchainNotice() << "\n";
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
        // The empty test has to come first, as back() on an empty string is undefined; a missing
        // or empty diagnostics file leaves text empty.
        if (!text.str().empty() && text.str().back() != '\n') std::cerr << "\n";
    }
    return false;
}

// Says how large the space is, and what the workbench would warn about, before a job starts.
void announceSpace(const SelectionGrid& grid, JobKind job, bool quiet) {
    const uint64_t size = spaceSize64(decodeSelection(grid));
    if (!quiet)
        std::cerr << "corvida: the selection spans " << size << " configuration"
                  << (size == 1 ? "" : "s") << "\n";
    // Unlike the size, the warnings ignore --quiet, as the option's help text promises.
    for (const std::string& warning : selectionWarnings(grid, job))
        std::cerr << "corvida: warning: " << warning << "\n";
}

// Runs a job to its end with its progress shown; Ctrl-C, SIGTERM and SIGHUP stop it.
void watch(WorkerThread& job, const Loader& loader, const char* verb, bool quiet,
           uint64_t unit = 1) {
    // The unit stays 1 for simulate and explore; front passes the one that fits its own way of
    // counting.
    Progress progress(stderr, verb, quiet);
    progress.setUnit(unit, spaceSize64(decodeSelection(loader.grid())));
    if (!job.Start()) std::cerr << "corvida: could not start the job's thread\n";
    // The signal handler can only set a flag, so the request reaches the job here, within about 20
    // ms, and is repeated each round. The loop ends only when the job no longer runs, which lets
    // the callers read its outcome and statistics afterwards.
    while (job.IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (interrupted.load(std::memory_order_relaxed)) job.Stop();
        // The two counters are read one after the other and may briefly disagree; they serve only
        // the display.
        progress.tick(loader.done.load(std::memory_order_relaxed),
                      loader.total.load(std::memory_order_relaxed));
    }
    progress.finish(loader.done.load(std::memory_order_relaxed),
                    loader.total.load(std::memory_order_relaxed),
                    interrupted.load(std::memory_order_relaxed));
}

// Names every result file that could not be written, and why; false when there was one.
bool reportUnwritable(const Loader& loader) {
    const std::vector<std::string> errors = loader.resultFileErrors();
    for (const std::string& error : errors)
        std::cerr << "corvida: " << error << "\n";
    return errors.empty();
}

// simulate passes false for withPar, since only explore has a par file to name; front prints its
// own paths.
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
int finishedStatus(const Loader& loader, bool emptySelection) {
    // The order of the checks ranks the results: an unwritable file outweighs an empty selection,
    // and that outweighs a report without rows.
    warnOutsideAccesses(loader.platform(), "the program's last run");
    if (!reportUnwritable(loader)) return kExitFailed;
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

// Tests the same kind of failure as reportUnwritable but prints nothing; it decides whether a
// shard may have its manifest.
bool allWritten(const Loader& loader) {
    return !loader.outFailed() && !loader.repFailed() && !loader.parFailed() &&
           !loader.repCsvFailed() && !loader.parCsvFailed();
}

// A shard with no row of its own has something to evaluate when another part of the sweep does.
int shardStatus(const Loader& loader, int status) {
    // Only the return value of firstAccepted matters here; the configuration it finds is not used.
    Configuration accepted;
    // Only "nothing to evaluate" can be overridden, and only without rows. If part 3 of 4 holds
    // nothing but refused configurations while part 1 has an accepted one, part 3 succeeds. A
    // write failure passes through unchanged.
    if (status != kExitNothingToEvaluate || loader.reportRows() > 0 ||
        !firstAccepted(decodeSelection(loader.grid()), accepted))
        return status;
    return kExitOk;
}

int simulate(Loader& loader, bool quiet, ShardRun* shard) {
    const SelectedValues selected = decodeSelection(loader.grid());
    announceSpace(loader.grid(), JobKind::Simulate, quiet);
    SimulateJob job(loader);
    if (shard) {
        // The range counts from 0 and excludes its end, so the message adds 1 to begin alone: 0 to
        // 100 is shown as configurations 1 to 100.
        const EnumerationRange range = shard->range();
        job.setRange(range);
        if (!quiet)
            std::cerr << "corvida: this shard simulates configurations " << range.begin + 1
                      << " to " << range.end << " of the enumeration (" << range.size() << ")\n";
    }
    watch(job, loader, "Simulating", quiet);
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case DriverOutcome::Completed:
        // Emptiness is judged by the whole selection, not by the shard's range; shardStatus then
        // takes a second look at a shard without rows.
        status = finishedStatus(loader, spaceSize64(selected) == 0);
        if (shard) status = shardStatus(loader, status);
        break;
    case DriverOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        reportUnwritable(loader);
        status = interruptedStatus();
        break;
    case DriverOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the simulation ended there\n";
        reportUnwritable(loader);
        status = kExitFailed;
        break;
    case DriverOutcome::LeftCodeBeforeRange:
        std::cerr << "corvida: the program jumped outside its code before this shard's part; "
                     "the whole sweep ends in an earlier shard\n";
        reportUnwritable(loader);
        status = kExitFailed;
        break;
    }
    // Reached after every outcome, a stopped job included, so the paths may name files that hold
    // only part of the sweep.
    printResultPaths(loader, false);
    // A sweep that left the program's code still gets its manifest, with that outcome recorded,
    // because merge has to report it. A stopped sweep or one with an unwritten file gets none.
    if (shard && job.lastOutcome() != DriverOutcome::Stopped && allWritten(loader)) {
        // The manifest comes last: its presence tells a merge that the shard's files are whole.
        std::string error;
        if (!shard->finish(job.lastOutcome(), error)) {
            std::cerr << "corvida: " << error << "\n";
            // An earlier failure keeps its own status; the manifest can only spoil a success.
            if (status == kExitOk) status = kExitFailed;
        } else {
            std::cout << shard->manifestPath() << "\n";
        }
    }
    return status;
}

// Joins the shards of SOURCE in the result folder into the files one simulation writes.
int merge(const std::string& folder, const std::string& source, bool quiet) {
    // Shards are looked up by file name alone: for src/fir.c the name is fir.c, whatever folder
    // the source lies in.
    const std::string name = std::filesystem::path(source).filename().string();
    const FrontPointsJoiner frontJoiner;
    // With the joiner passed in, one call handles the shards of front as well as those of
    // simulate.
    const MergeResult result = mergeShards(folder, name, &frontJoiner);
    if (!result.written) {
        std::cerr << "corvida: merge refused: " << result.error << "\n";
        return kExitFailed;
    }
    if (!quiet)
        std::cerr << "corvida: merged " << result.shardCount << " shard"
                  << (result.shardCount == 1 ? "" : "s") << " of " << name << "\n";
    for (const std::string& path : result.paths)
        std::cout << path << "\n";
    // Checked after the paths are printed: the merged files exist and are listed, and only the
    // message and the status tell that the sweep ended early.
    if (result.outcome == ShardOutcome::LeftCode) {
        std::cerr << "corvida: the program jumped outside its code; the simulation ended there\n";
        return kExitFailed;
    }
    return kExitOk;
}

int explore(Loader& loader, bool quiet) {
    announceSpace(loader.grid(), JobKind::Explore, quiet);
    ExploreJob job(loader);
    // Called on the job's thread.
    std::atomic<int> internalErrors{0};
    // The sink captures a local by reference, which holds because watch returns only after the job
    // has ended. The counter is atomic since the job's thread raises it.
    job.explorer().setFailedCheckSink([&internalErrors](const char* condition) {
        reportFailedCheckToStderr(condition);
        internalErrors.fetch_add(1, std::memory_order_relaxed);
    });
    watch(job, loader, "Exploring", quiet);
    int status = kExitOk;
    switch (job.lastOutcome()) {
    case ExploreOutcome::Finished:
    case ExploreOutcome::EmptySelection:
        status = finishedStatus(loader, job.lastOutcome() == ExploreOutcome::EmptySelection);
        // A failed internal check turns only a success into a failure; a status that already says
        // more is kept.
        if (status == kExitOk && internalErrors.load() > 0) {
            std::cerr << "corvida: the exploration failed an internal check; its front may be "
                         "incomplete\n";
            status = kExitFailed;
        }
        break;
    case ExploreOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        reportUnwritable(loader);
        status = interruptedStatus();
        break;
    case ExploreOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the exploration ended there\n";
        reportUnwritable(loader);
        status = kExitFailed;
        break;
    }
    printResultPaths(loader, true);
    return status;
}

void printComparison(const FrontComparison& c, const std::string& parPath) {
    std::fprintf(stderr,
                 "%s: %zu row%s, %zu on the exact front; the exact front has %zu point%s, %zu "
                 "missed; hypervolume ratio %.6f\n",
                 parPath.c_str(), c.rows, c.rows == 1 ? "" : "s", c.rowsOnFront, c.frontPoints,
                 c.frontPoints == 1 ? "" : "s", c.missed, c.volumeRatio);
}

// NAME.shard-K-of-N.front-points.txt beside the shard's front file.
std::string frontPointsPath(const Loader& loader) {
    std::string path = loader.frontPath();
    // Replaces the last four characters whatever they are, so the path has to end in an extension
    // of that length.
    return path.replace(path.size() - 4, 4, "-points.txt"); // .front.txt -> .front-points.txt
}

int front(Loader& loader, const std::string& compareWith, bool quiet, ShardRun* shard) {
    // The par file is read first: a bad one is a usage error, found before any work.
    std::vector<ParRow> rows;
    if (!compareWith.empty()) {
        std::string error;
        if (!readParFile(compareWith, rows, error)) {
            std::cerr << "corvida: " << error << "\n";
            return kExitUsage;
        }
    }
    const SelectedValues selected = decodeSelection(loader.grid());
    announceSpace(loader.grid(), JobKind::Front, quiet);
    FrontJob job(loader);
    // Part 1 of 1 is the whole selection, which gives part a valid value without a shard; a shard
    // replaces it and later passes its range to finishFront.
    FrontPart part = frontPart(selected, 1, 1);
    if (shard) {
        part = frontPart(selected, shard->spec().index, shard->spec().count);
        job.setPart(shard->spec().index, shard->spec().count, frontPointsPath(loader));
        if (!quiet)
            std::cerr << "corvida: this shard searches cache pairs " << part.pairBegin + 1 << " to "
                      << part.pairEnd << " (configurations " << part.begin + 1 << " to " << part.end
                      << " of the enumeration)\n";
    }
    // front counts progress in its own unit, so watch needs it to relate the counters to the size
    // of the selection.
    watch(job, loader, "Searching", quiet, FrontJob::progressUnit(selected));
    int status = kExitOk;
    // A reference into the job, read only after watch has returned and the job has stopped
    // changing it.
    const FrontStatistics& stats = job.statistics();
    switch (job.lastOutcome()) {
    case FrontOutcome::Finished:
        // A shard with nothing of its own is done when another part has something.
        if (stats.accepted == 0 && !(shard && frontPart(selected, 1, 1).pairEnd > 0)) {
            // The size tells the two causes apart: zero means a parameter without a value,
            // anything else means that every configuration was refused. A shard gets here only
            // when the whole selection has no cache pairs.
            std::cerr << "corvida: nothing to evaluate: "
                      << (spaceSize64(selected) == 0
                              ? "a parameter has no selected value\n"
                              : "every configuration was refused (a cache smaller than its "
                                "line size times its associativity)\n");
            status = kExitNothingToEvaluate;
        }
        break;
    case FrontOutcome::Stopped:
        std::cerr << "corvida: stopped\n";
        status = interruptedStatus();
        break;
    case FrontOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code; the search ended there\n";
        status = kExitFailed;
        break;
    }
    // Only a finished search has an exact front, so a stopped one prints neither figures nor a
    // comparison.
    if (job.lastOutcome() == FrontOutcome::Finished) {
        if (!quiet)
            std::fprintf(stderr,
                         "corvida: %zu point%s on the exact front of %" PRIu64
                         " accepted configurations (%" PRIu64 " run one by one, %" PRIu64
                         " shared runs; %" PRIu64 " of %" PRIu64 " blocks pruned, %" PRIu64
                         " of them by the width rule and %" PRIu64 " by the voltage rule)\n",
                         job.front().size(), job.front().size() == 1 ? "" : "s", stats.accepted,
                         stats.individualRuns, stats.sharedRuns, stats.blocksPruned, stats.blocks,
                         stats.blocksDroppedByWidth, stats.blocksCutByVoltage);
        // The comparison appears even with --quiet. The largest time and power seen by the search
        // are the reference for the hypervolumes.
        if (!compareWith.empty())
            printComparison(compareWithFront(rows, job.front(), stats.maxTime, stats.maxPower),
                            compareWith);
    }
    if (loader.outFailed()) {
        std::cerr << "corvida: could not write " << loader.outPath() << "\n";
        // Here and below, a stopped or failed search keeps the status it already has.
        if (status == kExitOk) status = kExitFailed;
    }
    if (!job.frontWritten()) {
        std::cerr << "corvida: could not write " << loader.frontPath() << "\n";
        if (status == kExitOk) status = kExitFailed;
    }
    std::cout << loader.outPath() << "\n" << loader.frontPath() << "\n";
    if (loader.csv()) {
        const std::string& text = loader.frontPath();
        // Swaps the extension: NAME.front.txt becomes NAME.front.csv.
        std::cout << text.substr(0, text.size() - 4) << ".csv\n";
    }
    // Stricter than simulate, which also writes a manifest when the program left its code: here
    // only a finished search with both files written counts.
    if (shard && job.lastOutcome() == FrontOutcome::Finished && job.frontWritten() &&
        !loader.outFailed()) {
        // The manifest comes last: its presence tells a merge that the shard's files are whole.
        std::string error;
        if (!shard->finishFront({part.begin, part.end}, frontPointsPath(loader), error)) {
            std::cerr << "corvida: " << error << "\n";
            if (status == kExitOk) status = kExitFailed;
        } else {
            std::cout << shard->manifestPath() << "\n";
        }
    }
    return status;
}
// Receives run's single result: the program output to stdout, the record kept.
class RunReceiver final : public EvaluationReceiver {
  public:
    // Keeps a reference, so the Loader has to outlive the receiver.
    explicit RunReceiver(Loader& loader) : loader_(loader) {}
    void started(size_t) override {}
    void output(std::string_view bytes) override { loader_.writeOutput(bytes); }
    void finished(size_t, EvaluationOutcome outcome, const ConfigurationRecord* r) override {
        // r is read only for an accepted configuration; otherwise record keeps its initial value.
        if (outcome == EvaluationOutcome::Accepted) record = *r;
    }
    ConfigurationRecord record{};

  private:
    Loader& loader_;
};

int runOnce(Loader& loader, bool quiet) {
    const SelectedValues selected = decodeSelection(loader.grid());
    Configuration config;
    // Taking the first value is enough because runCommandLine has let singleConfiguration confirm
    // that each parameter has exactly one.
    for (int p = 0; p < kParameterCount; ++p)
        config[p] = selected[p].values[0];
    if (!isAccepted(config)) {
        std::cerr << "corvida: nothing to evaluate: the configuration is refused (a cache is "
                     "smaller than its line size times its associativity)\n";
        return kExitNothingToEvaluate;
    }
    // The echo is on only while the engine runs; it is switched off again before any return that
    // follows.
    loader.setOutputEcho(stdout);
    EvaluationEngine engine(loader.platform());
    engine.setJobs(loader.jobs());
    RunReceiver receiver(loader);
    // No watch loop runs here, so the engine gets the stop flag itself. The span covers the one
    // local configuration, which lives until the call returns.
    const BatchOutcome outcome =
        engine.evaluate(std::span<const Configuration>(&config, 1), &interrupted, receiver);
    loader.setOutputEcho(nullptr);
    const std::string echoError = loader.echoError();
    // Tested before the outcome: if the program's output could not be delivered, for instance to a
    // full disk, the run fails even though the program completed.
    if (!echoError.empty()) {
        std::cerr << "corvida: could not write the program's output to standard output: "
                  << echoError << "\n";
        return kExitFailed;
    }
    warnOutsideAccesses(loader.platform(), "the program");
    switch (outcome) {
    case BatchOutcome::Completed: break;
    case BatchOutcome::Stopped: std::cerr << "corvida: stopped\n"; return interruptedStatus();
    case BatchOutcome::LeftCode:
        std::cerr << "corvida: the program jumped outside its code\n";
        return kExitFailed;
    }
    if (!quiet) {
        ReportLine line;
        formatRepRow(figuresOf(config, receiver.record), line);
        const std::string_view row = line.view();
        for (int i = 0; i < kRepColumns; ++i) {
            // The row is cut by position: column i starts at i * kFieldWidth, so no separator has
            // to be searched for.
            std::string_view field = row.substr(i * kFieldWidth, kFieldWidth);
            // Each field must hold a character other than a space; for a blank one the search
            // would return npos, which remove_prefix must not be given.
            field.remove_prefix(field.find_first_not_of(' '));
            // The precisions bound the output, because a string_view need not end in a zero byte.
            std::fprintf(stderr, "%-12.*s %.*s\n", static_cast<int>(repTitle(i).size()),
                         repTitle(i).data(), static_cast<int>(field.size()), field.data());
        }
    }
    // Register 2 is v0, where the MIPS calling convention leaves a function's result; the cast
    // shows it as signed. It is printed even with --quiet and does not become the exit status of
    // corvida.
    std::fprintf(stderr, "exit value: %" PRId32 "\n",
                 static_cast<int32_t>(loader.platform().reg(2)));
    return kExitOk;
}

// Every parameter of a run needs exactly one value.
bool singleConfiguration(const SelectionGrid& grid) {
    const SelectedValues selected = decodeSelection(grid);
    // The loop goes on after a mismatch, so one attempt names every parameter that needs
    // attention.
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
    // Joining with an absolute path yields that path alone, so both relative and absolute folders
    // work. Normalising removes "." and ".." from the text without looking at the disk.
    const std::filesystem::path dir =
        (workingDirectory / std::filesystem::path(requested)).lexically_normal();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The second test covers an existing path that is not a folder, however create_directories
    // reports it.
    if (ec || !std::filesystem::is_directory(dir)) {
        std::cerr << "corvida: cannot use " << requested << " as the output folder"
                  << (ec ? ": " + ec.message() : std::string()) << "\n";
        return {};
    }
    std::string text = dir.string();
    // A request such as "results/" keeps its slash when normalised; it is dropped here, while the
    // length test preserves the root "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    Invocation inv;
    const int parsed = parseCommandLine(argc, argv, inv, std::cout, std::cerr);
    // kRunJob is negative and so cannot be mistaken for the statuses returned for help or a usage
    // error.
    if (parsed != kRunJob) return parsed;
    if (inv.command != "merge") {
        const std::string refusal = severalSourcesRefusal(inv.sources);
        if (!refusal.empty()) {
            std::cerr << "corvida: " << refusal << "\n";
            return kExitUsage;
        }
    }
    // Checked before the signals are caught or a folder is made, so a usage error leaves nothing
    // behind.
    if (inv.command == "run" && !singleConfiguration(inv.grid)) return kExitUsage;

    std::error_code ec;
    const std::filesystem::path directory = std::filesystem::current_path(ec);
    if (ec) {
        std::cerr << "corvida: cannot read the working directory: " << ec.message() << "\n";
        return kExitFailed;
    }
    // Without --output-dir the results go to the working directory.
    std::string results = directory.string();
    // From here on a stop signal ends the work in order, so that the private folder is removed,
    // and the exit status says which signal it was.
    catchStopSignals();
    if (!inv.outputDirectory.empty()) {
        results = prepareOutputDirectory(directory, inv.outputDirectory);
        if (results.empty()) return kExitFailed;
    }
    // merge works on files that the shards have already written, so it returns before a Loader is
    // made and nothing is built.
    if (inv.command == "merge") return merge(results, inv.sources.front(), inv.quiet);
    Loader loader(directory.string());
    loader.setResultDirectory(results);
    loader.setCsv(inv.csv);
    loader.setCompilerFlags(inv.compilerFlags);
    loader.grid() = inv.grid;
    // From here on a stop signal ends the build's programs, or the job, and the exit status
    // says which signal it was.
    loader.setStopFlag(&interrupted);
    const std::string& source = inv.sources.front();
    std::string refusal;
    // All sources are checked before any file is claimed; the first one refused ends the command.
    for (const std::string& each : inv.sources)
        if (!checkSourceFile(each, refusal)) {
            std::cerr << "corvida: " << refusal << "\n";
            return kExitFailed;
        }
    std::optional<ShardRun> shard;
    // The optional stays empty without --shard; simulate and front then receive a null pointer and
    // take the whole selection.
    if (inv.shard) {
        shard.emplace(loader, *inv.shard, inv.sources, results);
        if (!shard->prepare(refusal)) {
            std::cerr << "corvida: " << refusal << "\n";
            return kExitFailed;
        }
    }
    loader.setJobs(inv.jobs);
    // The result files are claimed before the build, so that a second job on the same source, a
    // planted link or an unwritable file is refused before any work is done. front claims its
    // out file alone, when it starts.
    if (inv.command != "run" && inv.command != "front" &&
        !loader.claimResultFiles(source, refusal)) {
        std::cerr << "corvida: " << refusal << "\n";
        return kExitFailed;
    }
    if (!load(loader, inv.sources, inv.quiet)) {
        // A signal also makes load fail, by ending the build's programs. The flag tells this from
        // a real build error, so SIGTERM during the build gives 143 and not kExitFailed.
        if (!interrupted.load(std::memory_order_relaxed)) return kExitFailed;
        std::cerr << "corvida: stopped\n";
        return interruptedStatus();
    }

    if (inv.command == "simulate") return simulate(loader, inv.quiet, shard ? &*shard : nullptr);
    if (inv.command == "explore") return explore(loader, inv.quiet);
    if (inv.command == "front")
        return front(loader, inv.compareWith, inv.quiet, shard ? &*shard : nullptr);
    // Only run is left here: merge returned earlier, and parseCommandLine yields kRunJob only for
    // a known command.
    return runOnce(loader, inv.quiet);
}

} // namespace corvida::cli

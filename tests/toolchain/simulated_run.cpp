/*
 * Builds a C program by running the preprocessor once for each source and the compiler once over
 * all the results, then assembles the output in this process and runs the image on a Platform.
 * Each stage reads what the one before it left in the work folder, and the first stage to fail
 * fills `failure` and ends the function. The run is bounded by a watchdog thread that shares one
 * atomic stop flag with the platform.
 */
#include "simulated_run.h"

#include "captured_run.h"
#include "core/configuration.h"
#include "mips_assembler.h"
#include "mipsvm/platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvida::testing {

namespace {

constexpr uint32_t kDataSegBytes = 1048575;
constexpr uint32_t kCodeSegRecords = 32767;

class CollectingSink : public OutputSink {
  public:
    void putOutputChar(char c) override { text.push_back(c); }
    std::string text;
};

// Raises `stop` when the time is up, unless finished first.
class Watchdog {
  public:
    Watchdog(std::atomic<bool>& stop, int seconds)
        : thread_([this, &stop, seconds] {
              std::unique_lock lock(mutex_);
              // The predicate form returns the value of `done_`, so a spurious wake-up does not
              // raise `stop`, and a `done_` set before the wait began ends it at once.
              if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }))
                  stop.store(true, std::memory_order_relaxed);
          }) {}
    ~Watchdog() {
        {
            // Set under the mutex: otherwise the change could fall between the thread's test of
            // `done_` and its sleep, and the join below would last until the time is up.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    // Declared last, because members are initialised in this order and the thread uses the other
    // three as soon as it starts.
    std::thread thread_;
};

} // namespace

SimulatedRun buildAndSimulate(const std::filesystem::path& source,
                              const std::filesystem::path& workDir, int secondsAllowed,
                              const std::vector<std::string>& compilerFlags) {
    SimulatedRun result;
    const auto compiled = workDir / "lcc.o";
    const auto errors = workDir / "error.txt";

    // A folder is one program of several files, compiled on their own and linked.
    std::vector<std::filesystem::path> sources;
    if (std::filesystem::is_directory(source)) {
        for (const auto& entry : std::filesystem::directory_iterator(source))
            if (entry.path().extension() == ".c") sources.push_back(entry.path());
        // The directory iterator gives no fixed order; sorting makes the compiler's argument list
        // the same on each run.
        std::sort(sources.begin(), sources.end());
    } else {
        sources.push_back(source);
    }
    std::vector<std::string> lccArguments = {"-target=mips-ultrix"};
    lccArguments.insert(lccArguments.end(), compilerFlags.begin(), compilerFlags.end());
    lccArguments.push_back("-errout=" + errors.string());
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto preprocessed = workDir / ("cpp" + std::to_string(i + 1) + ".o");
        CapturedRun cpp =
            runCaptured(CORVIDA_CPP_EXECUTABLE, {sources[i].string(), preprocessed.string()},
                        workDir / "cpp.stdout");
        if (cpp.status != 0) {
            result.failure = "cpp failed with status " + std::to_string(cpp.status);
            return result;
        }
        lccArguments.push_back(preprocessed.string());
    }
    lccArguments.push_back(compiled.string());
    CapturedRun lcc = runCaptured(CORVIDA_LCC_EXECUTABLE, lccArguments, workDir / "lcc.stdout");
    if (lcc.status != 0) {
        result.failure =
            "lcc failed with status " + std::to_string(lcc.status) + ":\n" + readFile(errors);
        return result;
    }

    auto assembler = std::make_unique<MipsAssembler>(kDataSegBytes, kCodeSegRecords);
    if (!assembler->assemble(compiled, errors)) {
        result.failure = "the assembler failed:" + readFile(errors);
        return result;
    }

    // Declared before the platform, so it is destroyed after the platform that holds its address.
    CollectingSink sink;
    auto platform = std::make_unique<Platform>(assembler->szDataSeg(), assembler->szCodeSeg(),
                                               assembler->dataSeg(), assembler->copyOfDataSeg(),
                                               assembler->codeSeg(), &sink);
    if (!configurePlatform(*platform, defaultConfiguration())) {
        result.failure = "the default configuration was refused";
        return result;
    }
    std::atomic<bool> stop{false};
    RunOutcome outcome;
    {
        // The inner scope joins the watchdog as soon as the run returns, so a program that ends
        // early does not wait out its time.
        Watchdog watchdog(stop, secondsAllowed);
        outcome = platform->run(&stop);
    }
    result.output = sink.text;
    if (outcome == RunOutcome::Stopped)
        result.failure = "the run did not end within " + std::to_string(secondsAllowed) + " s";
    else if (outcome == RunOutcome::LeftCode)
        result.failure = "control left the code segment";
    // Adds up in 64 bits, since the sum of 32-bit counts can pass 4294967295.
    for (uint32_t count : platform->execCount)
        result.executedRecords += count;
    return result;
}

} // namespace corvida::testing

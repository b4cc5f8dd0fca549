#pragma once
// The one way configurations are evaluated. A batch (a simulate sweep's block, an explorer
// cluster or merge, run's single configuration) goes in; per configuration, in order, comes
// its outcome, its program output and its record.
//
// A run's behaviour depends only on the image and on the state the previous run left in the
// processor (the data segment is restored, the registers are not; see CarriedState), never on
// the configuration, which only decides what the caches and buses count. So the engine runs
// the program once for many configurations:
//  - The shared run keeps its accesses (AccessStream), and every distinct cache shape and bus
//    line group of the configurations it serves counts from them once, spread over worker
//    threads (StreamCounters); the memory bus of each cache pair comes from the pair's misses.
//    When the configurations differ in the voltage alone, the run goes with the platform's own
//    models instead, configured for the first, and keeps only its fetches: its counters are
//    every configuration's, and the fetches still tell what it read of the carried state
//    (what it did to the spare bytes past the segment they cannot tell, nor check a next run).
//  - From a state that a run is known to leave unchanged (a fixpoint), it serves all.
//  - From any other state its first configuration counts. When it ends in a state alike the
//    one it started from, that is a fixpoint and all count. When the state it ended in agrees
//    with its start wherever it read the carried state before writing it (carriedReads), the
//    next run would do exactly the same and end there too: all count. Otherwise (its data
//    accesses kept) the next configuration's run, from the new state, goes with no models and
//    is checked access by access against the kept ones; when they agree it counts for that one
//    too, and when that run leaves the state unchanged, for all. When a shared run serves fewer
//    than all (at most kSpeculations times per job), the configurations run one at a time, as
//    the reference does.
//  - Runs too long to keep their accesses run with the models attached instead (ModelBank),
//    split over threads that each run the program from the same state with a share of the
//    models, and are shared only from the state a run of this job left, unchecked.
// The results are those of configuring and running each configuration in turn, to the byte;
// evaluateOneByOne does exactly that and is the reference the tests compare with.

#include "access_stream.h"
#include "configuration.h"
#include "evaluation.h"
#include "mipsvm/platform.h"

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace corvida {

class EvaluationEngine {
  public:
    static constexpr int kSpeculations = 3;
    // Program output kept for replay per shared run; a run printing more is not shared.
    static constexpr size_t kReplayLimit = size_t{64} << 20;

    // Runs on `platform` (its image and carried state), which must outlive the engine.
    explicit EvaluationEngine(Platform& platform);
    ~EvaluationEngine();
    EvaluationEngine(const EvaluationEngine&) = delete;
    EvaluationEngine& operator=(const EvaluationEngine&) = delete;

    // Threads a shared run may use; 0 (the default) means one per core.
    void setJobs(unsigned jobs) { jobs_ = jobs; }
    unsigned jobs() const;

    // Evaluates the batch in order. `stop` is polled before each configuration and inside
    // every run; results already delivered stay valid.
    BatchOutcome evaluate(std::span<const Configuration> batch, const std::atomic<bool>* stop,
                          EvaluationReceiver& receiver);

    // How many words of a run's accesses are kept for checking (AccessStream::kLimit by
    // default); tests make it small to meet runs too long to keep.
    void setStreamLimit(size_t words) { stream_.setLimit(words); }

    // Forgets what it learnt about carried states; call when the image changes.
    void reset();

    // The reference: configures and runs the platform for each configuration in turn.
    static BatchOutcome evaluateOneByOne(Platform& platform, std::span<const Configuration> batch,
                                         const std::atomic<bool>* stop,
                                         EvaluationReceiver& receiver);

  private:
    struct Worker;
    struct Pass;
    void runPass(Pass& pass, const std::atomic<bool>* stop, OutputSink& live);
    void runStreamPass(Pass& pass, const std::atomic<bool>* stop, OutputSink& live);
    void runOwnModelsPass(Pass& pass, const std::atomic<bool>* stop, OutputSink& live);

    Platform& platform_;
    unsigned jobs_ = 0;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::optional<CarriedState> fixpoint_; // a run from a state alike it ends in it
    std::optional<CarriedState> lastEnd_;  // the state the engine's last run ended in
    int speculationsLeft_ = kSpeculations;
    AccessStream stream_;      // the accesses of the last shared run not known to be a fixpoint
    bool runsTooLong_ = false; // a run of this image did not fit in stream_
};

// Whether the platform accepts the configuration (configurePlatform would return true).
bool isAccepted(const Configuration& c);

} // namespace corvida

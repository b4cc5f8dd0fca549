#include "evaluation_engine.h"

#include "carried_reads.h"
#include "model_bank.h"
#include "stream_counters.h"

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

namespace corvida {
namespace {

bool stopRequested(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Passes the output port's bytes to the receiver one at a time, as they are printed.
struct ReceiverOutput final : OutputSink {
    explicit ReceiverOutput(EvaluationReceiver& r) : receiver(r) {}
    void putOutputChar(char c) override { receiver.output({&c, 1}); }
    EvaluationReceiver& receiver;
};

EvaluationOutcome outcomeOf(RunOutcome run) {
    switch (run) {
    case RunOutcome::Finished: return EvaluationOutcome::Accepted;
    case RunOutcome::Stopped: return EvaluationOutcome::Stopped;
    case RunOutcome::LeftCode: return EvaluationOutcome::LeftCode;
    }
    return EvaluationOutcome::Stopped;
}

// Marks the results handed over in its lifetime as complete together (when `together`).
class ReadyResults {
  public:
    ReadyResults(EvaluationReceiver& receiver, bool together)
        : receiver_(together ? &receiver : nullptr) {
        if (receiver_) receiver_->readyResultsBegin();
    }
    ~ReadyResults() {
        if (receiver_) receiver_->readyResultsEnd();
    }
    ReadyResults(const ReadyResults&) = delete;
    ReadyResults& operator=(const ReadyResults&) = delete;

  private:
    EvaluationReceiver* receiver_;
};

BatchOutcome batchOutcomeOf(RunOutcome run) {
    return run == RunOutcome::LeftCode ? BatchOutcome::LeftCode : BatchOutcome::Stopped;
}

// Splits the served configurations into at most `groups` groups by the model key with the most
// distinct values, so that each group's share of the models is small. The first
// configuration's key comes first, so it lands in group 0. Returns the group of each.
std::vector<uint32_t> splitByModels(std::span<const Configuration> served, unsigned groups) {
    using Key = std::array<int32_t, 3>;
    auto keyOf = [](const Configuration& c, int kind) -> Key {
        if (kind == 0) return {c[ICacheSize], c[ICacheLine], c[ICacheAssoc]};
        if (kind == 1) return {c[DCacheSize], c[DCacheLine], c[DCacheAssoc]};
        const int p = CpuIBusWidth + 2 * (kind - 2); // a line group: width and code
        return {c[p], c[p + 1], 0};
    };
    int bestKind = 0;
    std::vector<Key> bestKeys;
    for (int kind = 0; kind < 8; ++kind) {
        std::vector<Key> keys;
        for (const Configuration& c : served)
            if (std::find(keys.begin(), keys.end(), keyOf(c, kind)) == keys.end())
                keys.push_back(keyOf(c, kind));
        if (keys.size() > bestKeys.size()) {
            bestKind = kind;
            bestKeys = std::move(keys);
        }
    }
    std::vector<uint32_t> group(served.size(), 0);
    if (bestKeys.size() < 2 || groups < 2) return group;
    for (size_t k = 0; k < served.size(); ++k) {
        const auto at = std::find(bestKeys.begin(), bestKeys.end(), keyOf(served[k], bestKind));
        group[k] = static_cast<uint32_t>(at - bestKeys.begin()) % groups;
    }
    return group;
}

// Whether every configuration counts what the first does: they differ in the voltage alone.
bool countAlike(std::span<const Configuration> served) {
    for (const Configuration& c : served)
        for (int p = 0; p < kParameterCount; ++p)
            if (p != SupplyVoltage && c[p] != served[0][p]) return false;
    return true;
}

} // namespace

// A platform of its own for a worker thread: the same image, another data segment.
struct EvaluationEngine::Worker {
    explicit Worker(const Platform& image)
        : data(image.szDataSeg() + 4), platform(image.szDataSeg(), image.szCodeSeg(), data.data(),
                                                image.copyOfDataSeg(), image.codeSeg(), &discard) {}
    struct Discard final : OutputSink {
        void putOutputChar(char) override {}
    } discard;
    std::vector<uint8_t> data;
    Platform platform;
};

// One run of the program shared by `served`, split into groups each with its own bank.
struct EvaluationEngine::Pass {
    std::span<const Configuration> served;
    std::vector<uint32_t> groupOf;      // per served configuration
    std::vector<uint32_t> indexInGroup; // its position in its group's bank
    std::vector<std::vector<Configuration>> groups;
    std::vector<std::unique_ptr<ModelBank>> banks; // or, when counted from the run's stream:
    std::unique_ptr<StreamCounters> counters;
    std::optional<RunSummary> own; // or, when every configuration counts alike, the run's own
    bool outputOverflowed = false;
    std::vector<std::string> outputs;
    std::vector<RunOutcome> outcomes;
    std::vector<double> weighted;
    std::vector<CarriedState> ends;

    RunOutcome outcome() const {
        for (RunOutcome o : outcomes)
            if (o == RunOutcome::LeftCode) return o;
        for (RunOutcome o : outcomes)
            if (o != RunOutcome::Finished) return o;
        return RunOutcome::Finished;
    }
    ConfigurationRecord recordOf(size_t k) const {
        if (own) {
            RunSummary summary = *own;
            summary.voltage = served[k].volts();
            return {summary, statisticsOf(summary)};
        }
        if (counters) {
            const RunSummary summary = counters->summaryOf(k, weighted[0]);
            return {summary, statisticsOf(summary)};
        }
        const uint32_t g = groupOf[k];
        const RunSummary counters = banks[g]->summaryOf(indexInGroup[k], weighted[g]);
        return {counters, statisticsOf(counters)};
    }
};

EvaluationEngine::EvaluationEngine(Platform& platform) : platform_(platform) {}
EvaluationEngine::~EvaluationEngine() = default;

unsigned EvaluationEngine::jobs() const {
    if (jobs_ != 0) return jobs_;
    // Asked once: the C library reads a system file to count the cores, every pass would.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

void EvaluationEngine::runPass(Pass& pass, const std::atomic<bool>* stop, OutputSink& live) {
    pass.groupOf = splitByModels(pass.served, jobs());
    const uint32_t groupCount = *std::max_element(pass.groupOf.begin(), pass.groupOf.end()) + 1;
    pass.groups.assign(groupCount, {});
    pass.indexInGroup.resize(pass.served.size());
    for (size_t k = 0; k < pass.served.size(); ++k) {
        auto& group = pass.groups[pass.groupOf[k]];
        pass.indexInGroup[k] = static_cast<uint32_t>(group.size());
        group.push_back(pass.served[k]);
    }
    pass.outputs.assign(groupCount, {});
    pass.outcomes.assign(groupCount, RunOutcome::Stopped);
    pass.weighted.assign(groupCount, 0);
    pass.ends.assign(groupCount, {});
    pass.banks.clear();
    // Only group 0 shows its output as it comes and keeps it for replay.
    for (uint32_t g = 0; g < groupCount; ++g)
        pass.banks.push_back(std::make_unique<ModelBank>(
            pass.groups[g], pass.outputs[g], g == 0 ? kReplayLimit : 0, g == 0 ? &live : nullptr));

    const CarriedState start = platform_.carriedState();
    while (workers_.size() + 1 < groupCount)
        workers_.push_back(std::make_unique<Worker>(platform_));
    std::vector<std::thread> threads;
    for (uint32_t g = 1; g < groupCount; ++g) {
        Platform& p = workers_[g - 1]->platform;
        p.setCarriedState(start);
        threads.emplace_back([&pass, &p, g, stop] {
            pass.outcomes[g] = runWithBank(p, *pass.banks[g], stop);
            pass.weighted[g] = weightedRecordCount(p.execCount);
            pass.ends[g] = p.carriedState();
        });
    }
    pass.outcomes[0] = runWithBank(platform_, *pass.banks[0], stop);
    pass.weighted[0] = weightedRecordCount(platform_.execCount);
    pass.ends[0] = platform_.carriedState();
    for (std::thread& t : threads)
        t.join();
    pass.outputOverflowed = pass.banks[0]->outputOverflowed();
}

namespace {

// Passes nothing on: for a run whose output was already delivered.
struct NoOutput final : OutputSink {
    void putOutputChar(char) override {}
};

} // namespace

void EvaluationEngine::runStreamPass(Pass& pass, const std::atomic<bool>* stop, OutputSink& live) {
    const CarriedState start = platform_.carriedState();
    pass.outputs.assign(1, {});
    KeptOutput output{pass.outputs[0], kReplayLimit, &live};
    pass.outcomes.assign(1, runRecorded(platform_, stream_, output, stop));
    pass.outputOverflowed = output.overflowed;
    if (pass.outcomes[0] == RunOutcome::Finished && stream_.overflowed()) {
        // Too long to keep: once more with the models, as shared runs of this image go from
        // now on. The output was passed on already and is printed alike again.
        runsTooLong_ = true;
        platform_.setCarriedState(start);
        NoOutput none;
        runPass(pass, stop, none);
        return;
    }
    pass.weighted.assign(1, weightedRecordCount(platform_.execCount));
    pass.ends.assign(1, platform_.carriedState());
    if (pass.outcomes[0] != RunOutcome::Finished) return;
    pass.counters = std::make_unique<StreamCounters>(pass.served);
    if (!pass.counters->count(stream_, jobs(), stop)) pass.outcomes[0] = RunOutcome::Stopped;
}

void EvaluationEngine::runOwnModelsPass(Pass& pass, const std::atomic<bool>* stop,
                                        OutputSink& live) {
    pass.outputs.assign(1, {});
    KeptOutput output{pass.outputs[0], kReplayLimit, &live};
    configurePlatform(platform_, pass.served[0]);
    pass.outcomes.assign(1, runOwnModelsKeepingFetches(platform_, stream_, output, stop));
    pass.outputOverflowed = output.overflowed;
    // Counted in full; only its fetches were too many to keep, so later runs of this image
    // go with the models and share as such runs do.
    if (stream_.overflowed()) runsTooLong_ = true;
    pass.weighted.assign(1, weightedRecordCount(platform_.execCount));
    pass.ends.assign(1, platform_.carriedState());
    if (pass.outcomes[0] == RunOutcome::Finished) pass.own = platform_.summary();
}

bool isAccepted(const Configuration& c) {
    return Platform::accepts(c[ICacheSize], c[ICacheLine], c[ICacheAssoc], c[DCacheSize],
                             c[DCacheLine], c[DCacheAssoc], c[CpuIBusWidth], c[CpuIBusAddrWidth],
                             c[CpuDBusWidth], c[CpuDBusAddrWidth], c[MemBusWidth],
                             c[MemBusAddrWidth]);
}

void EvaluationEngine::reset() {
    fixpoint_.reset();
    lastEnd_.reset();
    speculationsLeft_ = kSpeculations;
    runsTooLong_ = false;
}

BatchOutcome EvaluationEngine::evaluateOneByOne(Platform& platform,
                                                std::span<const Configuration> batch,
                                                const std::atomic<bool>* stop,
                                                EvaluationReceiver& receiver) {
    ReceiverOutput output(receiver);
    OutputSink* const previous = platform.setOutputSink(&output);
    BatchOutcome result = BatchOutcome::Completed;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (stopRequested(stop)) {
            result = BatchOutcome::Stopped;
            break;
        }
        receiver.started(i);
        if (!configurePlatform(platform, batch[i])) {
            receiver.finished(i, EvaluationOutcome::Refused, nullptr);
            continue;
        }
        const RunOutcome run = platform.run(stop);
        if (run != RunOutcome::Finished) {
            receiver.finished(i, outcomeOf(run), nullptr);
            result = batchOutcomeOf(run);
            break;
        }
        const ConfigurationRecord record{platform.summary(), statisticsOf(platform.summary())};
        receiver.finished(i, EvaluationOutcome::Accepted, &record);
    }
    platform.setOutputSink(previous);
    return result;
}

BatchOutcome EvaluationEngine::evaluate(std::span<const Configuration> batch,
                                        const std::atomic<bool>* stop,
                                        EvaluationReceiver& receiver) {
    ReceiverOutput live(receiver);
    std::vector<Configuration> served;
    std::vector<size_t> servedIndex;
    served.reserve(batch.size());
    servedIndex.reserve(batch.size());
    size_t i = 0;
    // Hands out the refused configurations before batch index `until`; false on a stop.
    auto refuseUpTo = [&](size_t until) {
        for (; i < until; ++i) {
            if (stopRequested(stop)) return false;
            receiver.started(i);
            receiver.finished(i, EvaluationOutcome::Refused, nullptr);
        }
        return true;
    };
    while (i < batch.size()) {
        if (stopRequested(stop)) return BatchOutcome::Stopped;
        if (!isAccepted(batch[i])) {
            receiver.started(i);
            receiver.finished(i, EvaluationOutcome::Refused, nullptr);
            ++i;
            continue;
        }

        // Which configurations this run may serve: see the header.
        const CarriedState start = platform_.carriedState();
        const bool atFixpoint = fixpoint_ && startsAlike(start, *fixpoint_);
        // Runs too long to keep their accesses share only from a state a run of this job left.
        const bool fromLastEnd = lastEnd_ && startsAlike(start, *lastEnd_);
        const bool share = atFixpoint || (speculationsLeft_ > 0 && (!runsTooLong_ || fromLastEnd));
        served.clear();
        servedIndex.clear();
        for (size_t j = i; j < batch.size(); ++j) {
            if (!isAccepted(batch[j])) continue;
            served.push_back(batch[j]);
            servedIndex.push_back(j);
            if (!share) break;
        }
        // A shared run keeps its accesses, to count every configuration from them and to check
        // the next run against them.
        const bool fromStream = !runsTooLong_ && served.size() > 1;
        // Configurations that count alike take the run's own counters, its fetches kept.
        const bool ownModels = fromStream && countAlike(served);

        receiver.started(i);
        Pass pass;
        pass.served = served;
        if (ownModels)
            runOwnModelsPass(pass, stop, live);
        else if (fromStream)
            runStreamPass(pass, stop, live);
        else
            runPass(pass, stop, live);
        const bool agree = fromStream && !atFixpoint && !runsTooLong_;
        const bool check = agree && stream_.dataKept();
        const RunOutcome run = pass.outcome();
        if (run != RunOutcome::Finished) {
            receiver.finished(i, outcomeOf(run), nullptr);
            lastEnd_.reset();
            return batchOutcomeOf(run);
        }
        const CarriedState end = pass.ends[0];
        lastEnd_ = end;
        // Every group ran the same program from the same state, so all end alike.
        bool unchanged = true;
        for (const CarriedState& e : pass.ends)
            unchanged = unchanged && startsAlike(start, e);
        if (unchanged) fixpoint_ = end;

        ConfigurationRecord record = pass.recordOf(0);
        receiver.finished(i, EvaluationOutcome::Accepted, &record);
        ++i;
        // The others start from the state the first one left. When that is alike the state
        // this run started from, they all do what it did. Otherwise the next one's run is
        // checked against this run's accesses, with no models; when they agree it counts for
        // the next one, and when it also ends where it started, for all of them.
        size_t sharedCount = 1;
        bool checked = false;
        if (served.size() > 1 && !pass.outputOverflowed) {
            if (unchanged) {
                sharedCount = served.size();
            } else if (agree && agreeWhereRead(start, end, stream_, platform_.codeSeg(),
                                               platform_.szCodeSeg() + 1, platform_.szDataSeg())) {
                // The next run would read only what it read from this start: it would do the
                // same and end where it starts, so this run serves all.
                fixpoint_ = end;
                sharedCount = served.size();
            } else if (check) {
                if (!refuseUpTo(servedIndex[1]) || stopRequested(stop))
                    return BatchOutcome::Stopped;
                size_t printed = 0;
                const StreamCheck c =
                    runChecked(platform_, stream_, pass.outputs[0], stop, printed);
                if (c == StreamCheck::Stopped) {
                    // The stop cut the next configuration's own run short, as the same.
                    receiver.started(i);
                    receiver.output(std::string_view(pass.outputs[0]).substr(0, printed));
                    receiver.finished(i, EvaluationOutcome::Stopped, nullptr);
                    lastEnd_.reset();
                    return BatchOutcome::Stopped;
                }
                if (c == StreamCheck::Same) {
                    checked = true;
                    const CarriedState next = platform_.carriedState();
                    lastEnd_ = next;
                    sharedCount = 2;
                    if (startsAlike(end, next)) {
                        fixpoint_ = next;
                        sharedCount = served.size();
                    }
                } else {
                    platform_.setCarriedState(end);
                }
            }
        }
        if (share && sharedCount < served.size()) --speculationsLeft_;
        ReadyResults ready(receiver, sharedCount > 1);
        for (size_t k = 1; k < sharedCount; ++k) {
            for (; i <= servedIndex[k]; ++i) {
                if (stopRequested(stop)) {
                    // Not begun: the processor holds what the configuration before it left.
                    if (checked && k == 1) {
                        platform_.setCarriedState(end);
                        lastEnd_ = end;
                    }
                    return BatchOutcome::Stopped;
                }
                receiver.started(i);
                if (i < servedIndex[k]) {
                    receiver.finished(i, EvaluationOutcome::Refused, nullptr);
                    continue;
                }
                receiver.output(pass.outputs[0]);
                record = pass.recordOf(k);
                receiver.finished(i, EvaluationOutcome::Accepted, &record);
            }
        }
    }
    return BatchOutcome::Completed;
}

} // namespace corvida

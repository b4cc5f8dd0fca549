/*
 * Runs the program once per batch of cache shapes, with many cache models listening to the same
 * execution, to get each shape's miss stream and access counts plus the bus counts for every width
 * and code. recordShapeStreams splits the shapes and hands the batches to worker threads;
 * recordBatch runs one on its worker's platform with a Recorder attached and moves the streams
 * into the shared result. The batches are compared only after the threads are done, and one that
 * failed or disagrees with the first decides the outcome.
 */
#include "explorer/front_streams.h"

#include "explorer/front_parallel.h"

#include "mipsvm/execute_loop.h"

#include <algorithm>
#include <memory>

namespace corvida {
namespace {

// Widths double with the index: 0 gives 4, 1 gives 8, 2 gives 16.
constexpr uint32_t widthOf(int index) {
    return uint32_t{4} << index;
}

// Every (width, code) of a processor bus, as the recording run measures them all.
constexpr int kAllCombos = kWidthCount * kCodeCount;

// The models of a recording run: a batch of instruction and data caches, each keeping its
// misses, and every line group of both processor buses.
struct Recorder {
    std::vector<Cache> icaches, dcaches;
    std::vector<std::vector<MissEvent>> ievents, devents;
    LineGroup ci[kAllCombos], cd[kAllCombos];
    uint32_t ciCounts[kAllCombos] = {}, cdCounts[kAllCombos] = {};
    // Counts fetches and data accesses together, hits included, so the events of an instruction
    // cache and of a data cache can be put in one order.
    uint64_t position = 0;

    // The bus is sent the instruction index, while the caches take the byte address, index * 4.
    // The event keeps the index, unlike data events, which keep the byte address.
    void fetch(uint32_t index) {
        for (int k = 0; k < kAllCombos; ++k)
            ciCounts[k] += ci[k].send(index);
        for (size_t c = 0; c < icaches.size(); ++c)
            if (const uint32_t moved = icaches[c].read(index * 4))
                ievents[c].push_back({position, index, moved});
        ++position;
    }
    void read(uint32_t address) { data(address, false); }
    void write(uint32_t address) { data(address, true); }
    void output(char) {}

    void data(uint32_t address, bool isWrite) {
        for (int k = 0; k < kAllCombos; ++k)
            cdCounts[k] += cd[k].send(address);
        // Every cache of the batch sees every access; one for which the model returns 0 leaves no
        // event but still advances the position.
        for (size_t c = 0; c < dcaches.size(); ++c)
            if (const uint32_t moved =
                    isWrite ? dcaches[c].write(address) : dcaches[c].read(address))
                devents[c].push_back({position, address, moved});
        ++position;
    }
};

// What one recording run saw besides its shapes' streams.
struct BatchResult {
    // Starts as Stopped, so a result that was never filled in cannot pass for a finished run.
    RecordOutcome outcome = RecordOutcome::Stopped;
    uint32_t execCount[kInstructionTypeCount] = {};
    uint32_t ciCounts[kAllCombos] = {}, cdCounts[kAllCombos] = {};
};

Cache cacheOf(const CacheShape& shape) {
    Cache cache;
    cache.configure(uint32_t(shape.size), uint32_t(shape.line), uint32_t(shape.assoc), 0);
    return cache;
}

CacheCounts countsOf(const Cache& cache) {
    return {cache.reads, cache.writes, cache.readMisses, cache.writeMisses, cache.writeBacks};
}

void recordBatch(Platform& platform, const CarriedState& start,
                 const std::vector<CacheShape>& ishapes, const std::vector<CacheShape>& dshapes,
                 size_t iBegin, size_t iEnd, size_t dBegin, size_t dEnd,
                 const std::vector<MemCombo>& combos, const std::atomic<bool>* stop,
                 ShapeRecording& out, BatchResult& result) {
    auto recorder = std::make_unique<Recorder>();
    for (size_t c = iBegin; c < iEnd; ++c)
        recorder->icaches.push_back(cacheOf(ishapes[c]));
    for (size_t c = dBegin; c < dEnd; ++c)
        recorder->dcaches.push_back(cacheOf(dshapes[c]));
    recorder->ievents.resize(iEnd - iBegin);
    recorder->devents.resize(dEnd - dBegin);
    // k packs both choices: the quotient by kCodeCount is the width index, the remainder the code.
    // The tables in recordShapeStreams are unpacked the same way.
    for (int k = 0; k < kAllCombos; ++k) {
        recorder->ci[k].configure(widthOf(k / kCodeCount), BusCode(k % kCodeCount));
        recorder->cd[k].configure(widthOf(k / kCodeCount), BusCode(k % kCodeCount));
    }
    platform.setCarriedState(start);
    switch (platform.runWith(*recorder, stop)) {
    case RunOutcome::Finished: break;
    case RunOutcome::Stopped: result.outcome = RecordOutcome::Stopped; return;
    case RunOutcome::LeftCode: result.outcome = RecordOutcome::LeftCode; return;
    }
    // The run must end in a state equivalent to its start; otherwise a following run would not
    // repeat it and the counters could not stand for later runs.
    if (!startsAlike(platform.carriedState(), start)) {
        result.outcome = RecordOutcome::Inconsistent;
        return;
    }
    std::copy(platform.execCount, platform.execCount + kInstructionTypeCount, result.execCount);
    std::copy(recorder->ciCounts, recorder->ciCounts + kAllCombos, result.ciCounts);
    std::copy(recorder->cdCounts, recorder->cdCounts + kAllCombos, result.cdCounts);
    // Maps the batch's own cache c to stream begin + c of the whole list. Batches cover disjoint
    // ranges of streams sized beforehand, so the threads write to different elements without a
    // lock. computeRest comes last, once counts, line size and events are in place.
    auto keep = [&](std::vector<Cache>& caches, std::vector<std::vector<MissEvent>>& events,
                    std::vector<ShapeStream>& streams, size_t begin) {
        for (size_t c = 0; c < caches.size(); ++c) {
            ShapeStream& s = streams[begin + c];
            s.counts = countsOf(caches[c]);
            s.lineWords = caches[c].lineSize / 4;
            s.events = std::move(events[c]);
            computeRest(s, combos);
        }
    };
    keep(recorder->icaches, recorder->ievents, out.istreams, iBegin);
    keep(recorder->dcaches, recorder->devents, out.dstreams, dBegin);
    result.outcome = RecordOutcome::Done;
}

} // namespace

// The streams and tables in `out` are complete only when the result is Done; after any other
// outcome some streams may be empty and the tables are not filled in.
RecordOutcome recordShapeStreams(Platform& platform, const CarriedState& start,
                                 const std::vector<CacheShape>& ishapes,
                                 const std::vector<CacheShape>& dshapes,
                                 const std::vector<MemCombo>& combos, unsigned jobs,
                                 const std::atomic<bool>* stop, ShapeRecording& out,
                                 uint64_t& runs) {
    out.istreams.assign(ishapes.size(), {});
    out.dstreams.assign(dshapes.size(), {});
    runs = 0;
    const unsigned threads = threadsFor(jobs);
    // Batches of shapes, each batch one run: twice as many as threads, so that a slow batch
    // (small caches keep many misses) does not leave a thread idle for long.
    const size_t most = std::max(ishapes.size(), dshapes.size());
    // At least one batch runs even without shapes, since the execution and bus counts are still
    // needed. With 8 threads, 40 shapes give 16 batches and 3 shapes give 3.
    const size_t batches = std::max<size_t>(1, std::min<size_t>(most, 2 * threads));
    std::vector<std::unique_ptr<PlatformCopy>> copies;
    // Worker 0 uses the caller's platform, so copies start at worker 1 and are stored at w - 1.
    for (unsigned w = 1; w < std::min<size_t>(threads, batches); ++w)
        copies.push_back(std::make_unique<PlatformCopy>(platform));
    std::vector<BatchResult> results(batches);
    const size_t ni = ishapes.size(), nd = dshapes.size();
    forEachOnThreads(threads, batches, [&](unsigned worker, uint64_t b) {
        Platform& p = worker == 0 ? platform : copies[worker - 1]->platform();
        // Consecutive ranges meet without gap or overlap: 10 shapes in 4 batches split at 0, 2, 5,
        // 7, 10. With fewer shapes of one kind than batches, some ranges are empty and those runs
        // serve the other kind alone.
        recordBatch(p, start, ishapes, dshapes, b * ni / batches, (b + 1) * ni / batches,
                    b * nd / batches, (b + 1) * nd / batches, combos, stop, out, results[b]);
    });
    // Worker 0 ran on the caller's platform, so its carried state is put back whatever the
    // outcome.
    platform.setCarriedState(start);
    // Every run must have executed the same records and shown the processor buses the same
    // values; the first failure in batch order is the outcome.
    for (size_t b = 0; b < batches; ++b) {
        const BatchResult& r = results[b];
        // Counted before the checks, so a failing batch is included but those after it are not.
        ++runs;
        if (r.outcome != RecordOutcome::Done) return r.outcome;
        // Batch 0 has passed the outcome check by the time any other batch is compared with it.
        const BatchResult& first = results[0];
        if (!std::equal(r.execCount, r.execCount + kInstructionTypeCount, first.execCount) ||
            !std::equal(r.ciCounts, r.ciCounts + kAllCombos, first.ciCounts) ||
            !std::equal(r.cdCounts, r.cdCounts + kAllCombos, first.cdCounts))
            return RecordOutcome::Inconsistent;
    }
    std::copy(results[0].execCount, results[0].execCount + kInstructionTypeCount, out.execCount);
    for (int k = 0; k < kAllCombos; ++k) {
        out.ciTable[k / kCodeCount][k % kCodeCount] = results[0].ciCounts[k];
        out.cdTable[k / kCodeCount][k % kCodeCount] = results[0].cdCounts[k];
    }
    return RecordOutcome::Done;
}

} // namespace corvida

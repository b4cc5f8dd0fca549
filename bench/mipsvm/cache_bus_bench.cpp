// Accesses per second of the cache model and transfers per second of the bus model.
#include "mipsvm/bus.h"
#include "mipsvm/cache.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace corvida;

namespace {

// A program-like mix: a sequential instruction walk with loops, a stack near the top of the data
// segment, an array sweep, and scattered table look-ups.
struct Access {
    uint32_t address;
    bool isWrite;
};

std::vector<Access> mixedStream(size_t n) {
    std::vector<Access> out;
    out.reserve(n);
    uint32_t rng = 2463534242u;
    uint32_t arrayPos = 0x1000;
    for (size_t i = 0; i < n; ++i) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        switch (i % 8) {
        case 0:
        case 1:
        case 2:
            out.push_back({0xFFFC0 - (rng % 64) * 4, (rng & 1) != 0}); // stack frame
            break;
        case 3:
        case 4:
        case 5:
            out.push_back({arrayPos, i % 16 == 5}); // array sweep
            arrayPos = arrayPos + 4 > 0x9000 ? 0x1000 : arrayPos + 4;
            break;
        default: out.push_back({0x20000 + (rng % 16384) * 4, false}); // table look-up
        }
    }
    return out;
}

void cacheAccesses(benchmark::State& state) {
    const auto stream = mixedStream(1 << 16);
    Cache cache;
    cache.configure(16384, 16, static_cast<uint32_t>(state.range(0)), 3.3);
    uint64_t moved = 0;
    for (auto _ : state) {
        for (const Access& a : stream)
            moved += a.isWrite ? cache.write(a.address) : cache.read(a.address);
    }
    benchmark::DoNotOptimize(moved);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["missRate"] =
        double(cache.readMisses + cache.writeMisses) / double(cache.reads + cache.writes);
}
BENCHMARK(cacheAccesses)->Arg(1)->Arg(4)->ArgName("assoc");

void busTransfers(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto code = static_cast<BusCode>(state.range(1));
    Bus bus;
    bus.configure(width, code, width, code, 3.3);
    uint32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) {
            bus.transfer(value);
            value += (i & 7) ? 4 : 0x1234; // mostly sequential addresses, with jumps
        }
    }
    benchmark::DoNotOptimize(bus.dataTransitions);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(busTransfers)->ArgsProduct({{4, 8, 16, 32}, {Bi, Gr, In}})->ArgNames({"width", "code"});

// One line group sending words, lane-parallel (chunks 0) against chunk by chunk (chunks 1), on
// the same address-like stream: the ratio of the two is what the lane-parallel codes gain.
void lineGroupSends(benchmark::State& state) {
    LineGroup group;
    group.configure(static_cast<uint32_t>(state.range(0)), static_cast<BusCode>(state.range(1)));
    const bool byChunks = state.range(2) != 0;
    uint32_t value = 0, transitions = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) {
            transitions += byChunks ? group.sendByChunks(value) : group.send(value);
            value += (i & 7) ? 4 : 0x1234;
        }
    }
    benchmark::DoNotOptimize(transitions);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(lineGroupSends)
    ->ArgsProduct({{4, 8, 16}, {Gr, In}, {0, 1}})
    ->ArgNames({"width", "code", "chunks"});

} // namespace

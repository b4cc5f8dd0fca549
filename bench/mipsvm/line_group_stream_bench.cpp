// Values per second of one line group sending a kept stream of values, for every code and width
// and both bit counts, by three paths in the same run: chunk by chunk (sendByChunks for each
// value, the straightforward form), word by word (send for each value, as the run loop does) and
// the stream form (sendEach, as the engine does). Compare the paths by their ratio within one
// run: the machine is shared.
//
// Arguments: width, code (0 plain, 1 Gray, 2 bus-invert), path (0 chunks, 1 words, 2 stream),
// instruction (1: the population-count instruction), stream (0 addresses, 1 random words).
#include "mipsvm/bus.h"
#include "mipsvm/hardware_bit_count.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace corvida;

namespace {

constexpr size_t kValues = size_t{1} << 14;

// Data addresses of a program-like mix (stack frame, array sweep, table look-ups), or random
// words, which make the bus-invert code's decisions least predictable.
std::vector<uint32_t> valueStream(bool random) {
    std::vector<uint32_t> out(kValues);
    uint32_t rng = 2463534242u, arrayPos = 0x1000;
    for (size_t i = 0; i < kValues; ++i) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        if (random) {
            out[i] = rng;
        } else if (i % 8 < 3) {
            out[i] = 0xFFFC0 - (rng % 64) * 4;
        } else if (i % 8 < 6) {
            out[i] = arrayPos;
            arrayPos = arrayPos + 4 > 0x9000 ? 0x1000 : arrayPos + 4;
        } else {
            out[i] = 0x20000 + (rng % 16384) * 4;
        }
    }
    return out;
}

template <bool kInstruction> uint32_t wordByWord(LineGroup& g, const std::vector<uint32_t>& v) {
    uint32_t transitions = 0;
    for (uint32_t value : v)
        transitions += g.send<kInstruction>(value);
    return transitions;
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
uint32_t wordByWordWithInstruction(LineGroup& g, const std::vector<uint32_t>& v) {
    return wordByWord<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(g, v);
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
uint32_t streamWithInstruction(LineGroup& g, const std::vector<uint32_t>& v) {
    return g.sendEach<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(v.data(), v.size());
}

void lineGroupStream(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto code = static_cast<BusCode>(state.range(1));
    const auto path = state.range(2);
    const bool instruction = state.range(3) != 0;
    if (instruction && !hardwareBitCount()) {
        state.SkipWithError("no population-count instruction");
        return;
    }
    const std::vector<uint32_t> values = valueStream(state.range(4) != 0);
    LineGroup group;
    group.configure(width, code);
    uint32_t transitions = 0;
    for (auto _ : state) {
        if (path == 0) {
            for (uint32_t value : values)
                transitions += group.sendByChunks(value);
        } else if (path == 1) {
            transitions += instruction ? wordByWordWithInstruction(group, values)
                                       : wordByWord<false>(group, values);
        } else {
            transitions += instruction ? streamWithInstruction(group, values)
                                       : group.sendEach<false>(values.data(), values.size());
        }
        benchmark::DoNotOptimize(transitions);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(lineGroupStream)
    ->ArgsProduct({{4, 8, 16, 32}, {Bi, Gr, In}, {0, 1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"width", "code", "path", "instr", "random"});

} // namespace

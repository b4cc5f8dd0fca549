// Simulated records per second of the whole platform: a program image with a loop, loads,
// stores, branches and a call, run start to finish under two configurations.
#include "mipsvm/hardware_bit_count.h"
#include "mipsvm/platform.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace corvida;

namespace {

struct NullSink : OutputSink {
    void putOutputChar(char) override {}
};

InstructionRecord r(InstructionType type, uint8_t r1, uint8_t r2, uint8_t r3) {
    return {type, 0, r1, r2, r3};
}
InstructionRecord i(InstructionType type, uint8_t r1, uint8_t r2, int32_t imm) {
    return {type, imm, r1, r2, 0};
}

constexpr uint32_t kDataCapacity = 1048575;
constexpr uint32_t kCodeCapacity = 32767;
constexpr int32_t kArray = 1000;    // 1024 words of static data
constexpr int32_t kElements = 1024; // per sweep
constexpr int32_t kSweeps = 100;

// The image the assembler would build for
//   int a[1024];
//   int f(int* p) { int v = *p + 3; *p = v; if (v & 1) v ^= 1; return v + ((char*)p)[2]; }
//   int main() { int s = 0; for (k = 0; k < 100; k++) for (i = 0; i < 1024; i++) s += f(&a[i]); }
struct Image {
    std::vector<uint8_t> data = std::vector<uint8_t>(kDataCapacity + 4);
    std::vector<uint8_t> pristine = std::vector<uint8_t>(kDataCapacity + 4);
    std::vector<InstructionRecord> code = std::vector<InstructionRecord>(kCodeCapacity + 1);

    Image() {
        const InstructionRecord records[] = {
            // 0-4: start-up stub; __initialize__ is record 5, main record 6.
            i(ADDIU, 29, 0, kDataCapacity - 16),
            i(ADDIU, 31, 0, 3),
            i(J, 0, 0, 5),
            i(ADDIU, 31, 0, 0),
            i(J, 0, 0, 6),
            r(JR, 31, 0, 0), // 5
            i(ADDIU, 29, 29, -8),
            i(SW, 31, 29, 4), // 6, 7
            i(ADDIU, 19, 0, kSweeps),
            i(ADDIU, 17, 0, kElements), // 8, 9
            i(ADDIU, 16, 0, 0),         // 10: sweep
            i(SLL, 4, 16, 2),           // 11: element
            i(ADDIU, 4, 4, kArray),     // 12
            i(JAL, 0, 0, 30),           // 13
            r(ADDU, 18, 18, 2),         // 14
            i(ADDIU, 16, 16, 1),        // 15
            r(SLT, 8, 16, 17),          // 16
            i(BNE, 8, 0, -7),           // 17: to 11
            i(ADDIU, 19, 19, -1),       // 18
            i(BGTZ, 19, 0, -10),        // 19: to 10
            i(SW, 18, 0, 500),          // 20
            i(LW, 31, 29, 4),
            i(ADDIU, 29, 29, 8),
            r(JR, 31, 0, 0), // 21-23
        };
        uint32_t index = 0;
        for (const InstructionRecord& rec : records)
            code[index++] = rec;
        const InstructionRecord f[] = {
            i(LW, 2, 4, 0),    // 30
            i(ADDIU, 2, 2, 3), // 31
            i(SW, 2, 4, 0),    // 32
            i(ANDI, 9, 2, 1),  // 33
            i(BEQ, 9, 0, 1),   // 34
            r(XOR, 2, 2, 9),   // 35
            i(LBU, 11, 4, 2),  // 36
            r(ADDU, 2, 2, 11), // 37
            r(JR, 31, 0, 0),   // 38
        };
        index = 30;
        for (const InstructionRecord& rec : f)
            code[index++] = rec;
        for (int32_t k = 0; k < kElements; ++k)
            pristine[kArray + 4 * k] = uint8_t(k * 7);
    }
};

// The configurations timed: the default (direct-mapped 16K caches, plain 32-line buses), 4-way
// 16K caches with 8-line bus-invert buses, and 4-way 1K caches (many misses, so many moved words)
// with 8-line Gray and bus-invert groups on every bus.
enum class Setting { Default, FourWayByteBusInvert, SmallCachesByteGrayAndInvert };

void runProgram(benchmark::State& state, Setting setting, bool instruction = true) {
    const bool previous = setHardwareBitCount(instruction);
    Image image;
    NullSink sink;
    Platform platform(kDataCapacity, kCodeCapacity, image.data.data(), image.pristine.data(),
                      image.code.data(), &sink);
    int64_t records = 0;
    for (auto _ : state) {
        if (setting == Setting::FourWayByteBusInvert)
            platform.configure(16384, 16, 4, 16384, 16, 4, 8, In, 8, In, 8, In, 8, In, 8, In, 8, In,
                               3.3);
        else if (setting == Setting::SmallCachesByteGrayAndInvert)
            platform.configure(1024, 16, 4, 1024, 16, 4, 8, Gr, 8, In, 8, In, 8, Gr, 8, Gr, 8, In,
                               3.3);
        else
            platform.configure(16384, 16, 1, 16384, 16, 1, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 32, Bi,
                               32, Bi, 3.3);
        if (platform.run() != RunOutcome::Finished) state.SkipWithError("run did not finish");
        for (uint32_t n : platform.execCount)
            records += n;
    }
    benchmark::DoNotOptimize(platform.totalPower);
    state.SetItemsProcessed(records);
    state.counters["recordsPerRun"] = double(records) / double(state.iterations());
    setHardwareBitCount(previous);
}

void defaultConfiguration(benchmark::State& state) {
    runProgram(state, Setting::Default);
}
void fourWayByteBusInvert(benchmark::State& state) {
    runProgram(state, Setting::FourWayByteBusInvert);
}
void smallCachesByteGrayAndInvert(benchmark::State& state) {
    runProgram(state, Setting::SmallCachesByteGrayAndInvert);
}
// The same with the portable bit count, as on a processor without the instruction.
void defaultConfigurationPortable(benchmark::State& state) {
    runProgram(state, Setting::Default, false);
}
void fourWayByteBusInvertPortable(benchmark::State& state) {
    runProgram(state, Setting::FourWayByteBusInvert, false);
}
void smallCachesByteGrayAndInvertPortable(benchmark::State& state) {
    runProgram(state, Setting::SmallCachesByteGrayAndInvert, false);
}
BENCHMARK(defaultConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(fourWayByteBusInvert)->Unit(benchmark::kMillisecond);
BENCHMARK(defaultConfigurationPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(fourWayByteBusInvertPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(smallCachesByteGrayAndInvert)->Unit(benchmark::kMillisecond);
BENCHMARK(smallCachesByteGrayAndInvertPortable)->Unit(benchmark::kMillisecond);

} // namespace

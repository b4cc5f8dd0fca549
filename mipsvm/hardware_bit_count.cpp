/*
 * Keeps one process-wide atomic flag, seeded by a processor probe on first use, which
 * hardwareBitCount reads and setHardwareBitCount swaps.
 */
#include "hardware_bit_count.h"

#include <atomic>

namespace corvida {
namespace {

bool processorHasInstruction() {
#if CORVIDA_HAS_BIT_COUNT_VARIANT
    return __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

std::atomic<bool>& useInstruction() {
    static std::atomic<bool> use{processorHasInstruction()};
    return use;
}

} // namespace

bool hardwareBitCount() {
    return useInstruction().load(std::memory_order_relaxed);
}

bool setHardwareBitCount(bool on) {
    // Turning it on without processor support stores false.
    return useInstruction().exchange(on && processorHasInstruction());
}

} // namespace corvida

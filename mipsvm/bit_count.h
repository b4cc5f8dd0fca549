#pragma once
// Number of set bits in a word. The baseline x86-64 target has no population-count
// instruction, and there std::popcount becomes a library call that would dominate the bus
// model's cost per transfer; so the portable count is a few shifts and masks, and the run loop
// is compiled a second time for processors that have the instruction (hardware_bit_count.h).

#include <bit>
#include <cstdint>

namespace corvida {

inline uint32_t portableBitCount(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
}

// kInstruction: the code this is inlined into is compiled for a processor with the
// instruction, which the builtin then becomes; otherwise the portable count.
template <bool kInstruction> inline uint32_t bitCountFor(uint32_t x) {
    if constexpr (kInstruction)
        return static_cast<uint32_t>(__builtin_popcount(x));
    else
        return portableBitCount(x);
}

inline uint32_t bitCount(uint32_t x) {
#if defined(__POPCNT__) || defined(__aarch64__)
    return static_cast<uint32_t>(std::popcount(x));
#else
    return portableBitCount(x);
#endif
}

} // namespace corvida

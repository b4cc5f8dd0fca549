#pragma once
// Number of set bits in a word, inline on every target. Without a population-count instruction
// in the target's baseline, std::popcount becomes a library call, which would dominate the bus
// model's cost per transfer.

#include <bit>
#include <cstdint>

namespace corvida {

inline uint32_t bitCount(uint32_t x) {
#if defined(__POPCNT__) || defined(__aarch64__)
    return static_cast<uint32_t>(std::popcount(x));
#else
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
#endif
}

} // namespace corvida

#pragma once
// Switching activity of one bus: a data group and an address group of lines, each with its own
// width and encoding. Both groups receive the same value (an address or record index).

#include "bit_count.h"
#include "bus_code.h"
#include "run_summary.h"

#include <cstddef>
#include <cstdint>

namespace corvida {

struct LineGroup {
    uint32_t width = 32; // lines: 4, 8, 16 or 32
    BusCode code = Bi;
    uint32_t chunks = 1; // transfers per 32-bit value
    uint32_t mask = 0xFFFFFFFFu;
    uint32_t last = 0;    // the value now on the lines
    uint8_t inverted = 0; // level of the bus-invert code's extra line

    void configure(uint32_t width, BusCode code);
    // Transitions caused by sending one chunk x (already masked to the width).
    uint32_t encode(uint32_t x);
    // Transitions caused by sending a whole 32-bit value, least significant chunk first. Runs
    // for every fetch, data access and moved word, so each code has its own loop.
    // kInstruction: see bitCountFor.
    template <bool kInstruction = false> uint32_t send(uint32_t value) {
        switch (code) {
        case Bi: return sendPlain<kInstruction>(value);
        case Gr: return sendGray(value);
        case In:
            if (width == 4) return sendInvertedLanes<4>(value);
            if (width == 8) return sendInvertedLanes<8>(value);
            return sendInverted<kInstruction>(value);
        }
        return 0; // no other code exists in the parameter space
    }
    // The transitions of sending `count` values one after another (32-bit sum), as send does
    // for each, with the choice of code and width made once for all of them.
    template <bool kInstruction = false> uint32_t sendEach(const uint32_t* values, size_t count) {
        switch (code) {
        case Bi: return sendEachAs<Bi, kInstruction>(values, count);
        case Gr: return sendEachAs<Gr, kInstruction>(values, count);
        case In: return sendEachAs<In, kInstruction>(values, count);
        }
        return 0;
    }
    // The same as send, with the Gray and bus-invert codes chunk by chunk at every width: the
    // straightforward form the lane-parallel ones are checked and timed against.
    uint32_t sendByChunks(uint32_t value) {
        switch (code) {
        case Bi: return sendPlain<false>(value);
        case Gr: return sendGrayByChunks(value);
        case In: return sendInverted<false>(value);
        }
        return 0;
    }

  private:
    template <BusCode kCode, bool kInstruction>
    uint32_t sendEachAs(const uint32_t* values, size_t count) {
        switch (width) {
        case 4: return sendEachAs<kCode, 4, kInstruction>(values, count);
        case 8: return sendEachAs<kCode, 8, kInstruction>(values, count);
        case 16: return sendEachAs<kCode, 16, kInstruction>(values, count);
        default: return sendEachAs<kCode, 32, kInstruction>(values, count);
        }
    }
    template <BusCode kCode, uint32_t kWidth, bool kInstruction>
    uint32_t sendEachAs(const uint32_t* values, size_t count) {
        uint32_t transitions = 0;
        for (size_t k = 0; k < count; ++k) {
            const uint32_t value = values[k];
            if constexpr (kCode == Bi) {
                transitions += bitCountFor<kInstruction>(plainChanges(value, kWidth));
            } else if constexpr (kCode == Gr) {
                if constexpr (kWidth == 32) { // one chunk: |a - b| mod 16
                    const uint32_t d = last - value;
                    transitions += (static_cast<int32_t>(d) < 0 ? 0u - d : d) & 15u;
                    last = value;
                } else {
                    transitions += sendGrayLanes<kWidth>(value);
                }
            } else if constexpr (kWidth <= 8) {
                transitions += sendInvertedLanes<kWidth>(value);
            } else {
                transitions += sendInverted<kInstruction>(value);
            }
        }
        return transitions;
    }

    // Plain code in one step: each chunk is compared with the one before it, so the changed
    // lines are the bits of value XOR (value shifted up one chunk, `last` in the lowest chunk).
    template <bool kInstruction> uint32_t sendPlain(uint32_t value) {
        return bitCountFor<kInstruction>(plainChanges(value, width));
    }
    // The lines that change, with the chunk width passed in so that a caller knowing it at
    // compile time gets it folded.
    uint32_t plainChanges(uint32_t value, uint32_t chunkWidth) {
        const uint32_t previous = chunkWidth == 32 ? last : (value << (chunkWidth % 32)) | last;
        last = chunkWidth == 32 ? value : value >> (32 - chunkWidth);
        return value ^ previous;
    }

    // Gray code: the chunks below 32 bits are compared with their predecessors all at once
    // (sendGrayLanes); a whole-word group has one chunk.
    uint32_t sendGray(uint32_t value);
    template <uint32_t kWidth> uint32_t sendGrayLanes(uint32_t value);
    uint32_t sendGrayByChunks(uint32_t value);
    // Bus-invert code: chunk by chunk, or for 4- and 8-line groups all chunks at once.
    template <bool kInstruction> uint32_t sendInverted(uint32_t value);
    template <uint32_t kWidth> uint32_t sendInvertedLanes(uint32_t value);
};

namespace bus_lanes {

// A word with bit 0 of every kWidth-bit lane set.
template <uint32_t kWidth> constexpr uint32_t lowBits() {
    uint32_t m = 0;
    for (uint32_t k = 0; k < 32; k += kWidth)
        m |= 1u << k;
    return m;
}

// The number of set bits of every kWidth-bit lane of x, in that lane.
template <uint32_t kWidth> inline uint32_t laneBitCounts(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    if constexpr (kWidth >= 8) x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return x;
}

// The sum of the lanes of x, each lane holding at most kWidth.
template <uint32_t kWidth> inline uint32_t laneSum(uint32_t x) {
    if constexpr (kWidth == 4) x = (x & 0x0F0F0F0Fu) + ((x >> 4) & 0x0F0F0F0Fu);
    return (x * 0x01010101u) >> 24;
}

// Lane k of the result holds the bitwise XOR of lanes 0 .. k of x.
template <uint32_t kWidth> inline uint32_t lanePrefixXor(uint32_t x) {
    for (uint32_t s = kWidth; s < 32; s *= 2)
        x ^= x << s;
    return x;
}

} // namespace bus_lanes

// Bus-invert code for every chunk of a word at once. With d the number of lines in which a chunk
// differs from the one before it (unencoded), the rule "invert when more than half the lines
// would change" comes down to: d > w/2 toggles the invert line, d < w/2 keeps it, d = w/2
// lowers it. A chunk that keeps the line costs d transitions, one that changes it w - d + 1. So
// the cost is the sum of d, plus (w + 1 - 2d) for the toggling chunks, plus one for each
// d = w/2 chunk met with the line high. The line's level before chunk k is the parity of the
// toggles since the last d = w/2 chunk (or since the word began, starting from its level then):
// a prefix XOR, and the value at the last such chunk carried forward.
template <uint32_t kWidth> inline uint32_t LineGroup::sendInvertedLanes(uint32_t value) {
    using namespace bus_lanes;
    constexpr uint32_t kOnes = lowBits<kWidth>();
    constexpr uint32_t kTop = kWidth - 1;
    constexpr uint32_t kHalf = kWidth / 2;
    constexpr uint32_t kLaneMask = (1u << kWidth) - 1;
    const uint32_t previousChunk = inverted ? ~last & kLaneMask : last;
    const uint32_t changed = value ^ ((value << kWidth) | previousChunk);
    const uint32_t d = laneBitCounts<kWidth>(changed); // every lane: 0 .. kWidth
    // Lanes with d > kHalf, and lanes with d == kHalf, as bit 0 of each lane.
    const uint32_t toggles = ((d + kOnes * ((1u << kTop) - kHalf - 1)) >> kTop) & kOnes;
    const uint32_t halves = (~((d ^ kOnes * kHalf) + kOnes * ((1u << kTop) - 1)) >> kTop) & kOnes;
    // The level after each chunk were no chunk to lower it, then carried past the lowering ones.
    const uint32_t level = lanePrefixXor<kWidth>(toggles) ^ (inverted ? kOnes : 0);
    uint32_t atHalf = level & halves, known = halves;
    for (uint32_t s = kWidth; s < 32; s *= 2) {
        atHalf |= (atHalf << s) & ~known;
        known |= known << s;
    }
    const uint32_t highAtHalf = halves & (level ^ (atHalf << kWidth));
    const uint32_t transitions = laneSum<kWidth>(d) + laneSum<kWidth>(toggles) * (kWidth + 1) +
                                 laneSum<kWidth>(highAtHalf) -
                                 2 * laneSum<kWidth>(d & toggles * kLaneMask);
    const uint32_t invert = ((level ^ atHalf) >> (32 - kWidth)) & 1u;
    const uint32_t lastChunk = value >> (32 - kWidth);
    last = invert ? ~lastChunk & kLaneMask : lastChunk;
    inverted = static_cast<uint8_t>(invert);
    return transitions;
}

// Gray code for every chunk of a word at once: a chunk costs |a - b| mod w/2 for its
// predecessor a, and w/2 is a power of two, so only the low bits of a - b and whether a >= b
// matter. The chunks are spread into lanes twice as wide, where a + 2^(2w-1) - b cannot borrow
// from its neighbour; bit 2w-1 then tells a >= b.
template <uint32_t kWidth> inline uint32_t LineGroup::sendGrayLanes(uint32_t value) {
    const uint32_t previous = (value << kWidth) | last;
    last = value >> (32 - kWidth);
    if constexpr (kWidth == 4) {
        return bitCountFor<false>((value ^ previous) & 0x11111111u); // modulo 2: the low line
    } else {
        auto spread = [](uint32_t x) {
            uint64_t y = (x & 0xFFFFu) | (uint64_t{x >> 16} << 32);
            if constexpr (kWidth == 8) y = (y | (y << 8)) & 0x00FF00FF00FF00FFull;
            return y;
        };
        constexpr uint64_t kOnes = kWidth == 8 ? 0x0001000100010001ull : 0x0000000100000001ull;
        constexpr uint32_t kWide = 2 * kWidth;
        constexpr uint64_t kModMask = kOnes * (kWidth / 2 - 1);
        const uint64_t r = (spread(previous) | kOnes << (kWide - 1)) - spread(value);
        const uint64_t low = r & kModMask;                              // (a - b) mod w/2
        const uint64_t negated = ((low ^ kModMask) + kOnes) & kModMask; // (b - a) mod w/2
        const uint64_t aAtLeastB = ((r >> (kWide - 1)) & kOnes) * (kWidth / 2 - 1);
        const uint64_t cost = (low & aAtLeastB) | (negated & ~aAtLeastB);
        return static_cast<uint32_t>((cost * kOnes) >> (64 - kWide));
    }
}

// Whether a chunk goes inverted depends on the chunk before it, but only through the invert
// line: the lines hold the previous chunk x' or its complement, so the Hamming distance is
// popcount(x' ^ x) or width minus it. The popcounts of all chunks are independent of each other
// and are formed from the word at once, as in the plain code; only the cheap decision is serial.
template <bool kInstruction> inline uint32_t LineGroup::sendInverted(uint32_t value) {
    const uint32_t previousChunk = inverted ? ~last & mask : last;
    const uint32_t changed =
        value ^ (width == 32 ? previousChunk : (value << width) | previousChunk);
    uint32_t transitions = 0;
    uint32_t invert = inverted;
    for (uint32_t k = 0; k < chunks; ++k) {
        const uint32_t differing = bitCountFor<kInstruction>((changed >> (k * width)) & mask);
        const uint32_t h = invert ? width - differing : differing; // against the lines' level
        if (h > width / 2) {
            transitions += width - h + (invert ^ 1u);
            invert = 1;
        } else {
            transitions += h + invert;
            invert = 0;
        }
    }
    const uint32_t lastChunk = width == 32 ? value : value >> (32 - width);
    last = invert ? ~lastChunk & mask : lastChunk;
    inverted = static_cast<uint8_t>(invert);
    return transitions;
}

class Bus {
  public:
    Bus() { configure(32, Bi, 32, Bi, 3.3); }

    void configure(uint32_t dataWidth, BusCode dataCode, uint32_t addrWidth, BusCode addrCode,
                   double voltage);

    // One 32-bit value crosses the bus on both groups.
    template <bool kInstruction = false> void transfer(uint32_t value) {
        dataTransitions += data.send<kInstruction>(value);
        addrTransitions += addr.send<kInstruction>(value);
    }

    // Joules for every transition counted since configure.
    double energy() const;
    // Widths and counters.
    BusSummary summary() const;

    uint32_t dataTransitions = 0;
    uint32_t addrTransitions = 0;
    LineGroup data;
    LineGroup addr;
    double voltage = 0;
};

// Number of bit positions 0 .. n-1 in which a and b differ.
uint32_t hamming(uint32_t a, uint32_t b, uint32_t n);

} // namespace corvida

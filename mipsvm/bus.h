#pragma once
// Switching activity of one bus: a data group and an address group of lines, each with its own
// width and encoding. Both groups receive the same value (an address or record index).

#include "bit_count.h"
#include "bus_code.h"
#include "run_summary.h"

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
        case In: return sendInverted<kInstruction>(value);
        }
        return 0; // no other code exists in the parameter space
    }

  private:
    // Plain code in one step: each chunk is compared with the one before it, so the changed
    // lines are the bits of value XOR (value shifted up one chunk, `last` in the lowest chunk).
    template <bool kInstruction> uint32_t sendPlain(uint32_t value) {
        const uint32_t previous = width == 32 ? last : (value << width) | last;
        last = width == 32 ? value : value >> (32 - width);
        return bitCountFor<kInstruction>(value ^ previous);
    }

    // Gray and bus-invert codes: as encode, chunk by chunk, without the per-chunk dispatch.
    uint32_t sendGray(uint32_t value);
    template <bool kInstruction> uint32_t sendInverted(uint32_t value);
};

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

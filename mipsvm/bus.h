#pragma once
// Switching activity of one bus: a data group and an address group of lines, each with its own
// width and encoding. Both groups receive the same value (an address or record index).

#include "bit_count.h"
#include "bus_code.h"
#include "bus_lanes.h"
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
    // for every fetch, data access and moved word. kInstruction: see bitCountFor.
    template <bool kInstruction = false> uint32_t send(uint32_t value) {
        // Inlined into the run loop at every bus access: the plain code, the most common, takes
        // its width at run time rather than through a choice of forms.
        if (code == Bi) {
            const uint32_t previous = width == 32 ? last : (value << (width % 32)) | last;
            last = width == 32 ? value : value >> (32 - width);
            return bitCountFor<kInstruction>(value ^ previous);
        }
        // The other codes are inlined where the caller is compiled for the bit-count instruction
        // (with everything it calls inlined into it); elsewhere one call keeps the caller small.
        if constexpr (kInstruction)
            return sendCoded<true>(value);
        else
            return sendCodedByCall(value);
    }
    // The transitions of sending `count` values one after another (32-bit sum), as send does
    // for each, with the choice of code and width made once for all of them. With the bit-count
    // instruction, on processors with 256-bit vector instructions, eight values at a time.
    template <bool kInstruction = false> uint32_t sendEach(const uint32_t* values, size_t count) {
        if (kInstruction && bus_lanes::wideLanes())
            return bus_lanes::sendStreamWide(code, width, values, count, last, inverted);
        return sendEachAs<kInstruction, bus_lanes::Words4>(values, count);
    }
    // The same as send, chunk by chunk through encode: the straightforward form the whole-word
    // and stream ones are checked and timed against.
    uint32_t sendByChunks(uint32_t value);

  private:
    template <bool kInstruction, typename V>
    uint32_t sendEachAs(const uint32_t* values, size_t count) {
        switch (code) {
        case Bi: return sendAs<Bi, kInstruction, V>(values, count);
        case Gr: return sendAs<Gr, kInstruction, V>(values, count);
        case In: return sendAs<In, kInstruction, V>(values, count);
        }
        return 0; // no other code exists in the parameter space
    }
    template <bool kInstruction> uint32_t sendCoded(uint32_t value) {
        return code == Gr ? sendAs<Gr, kInstruction, uint32_t>(&value, 1)
                          : sendAs<In, kInstruction, uint32_t>(&value, 1);
    }
    uint32_t sendCodedByCall(uint32_t value);
    // V: the values taken at a time, a word or a vector of words (see sendStream).
    template <BusCode kCode, bool kInstruction, typename V>
    uint32_t sendAs(const uint32_t* values, size_t count) {
        if (width == 4) return as<kCode, 4, kInstruction, V>(values, count);
        if (width == 8) return as<kCode, 8, kInstruction, V>(values, count);
        if (width == 16) return as<kCode, 16, kInstruction, V>(values, count);
        return as<kCode, 32, kInstruction, V>(values, count);
    }
    template <BusCode kCode, uint32_t kWidth, bool kInstruction, typename V>
    uint32_t as(const uint32_t* values, size_t count) {
        return bus_lanes::sendStream<kCode, kWidth, kInstruction, V>(values, count, last, inverted);
    }
};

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

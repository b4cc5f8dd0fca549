/*
 * Turns 32-bit values sent over a bus into counts of line transitions, and the counts into energy.
 * Each group cuts a value into chunks of its width and compares every chunk with the line state
 * the previous one left, so results depend on sending order.
 */
#include "bus.h"

#include "run_summary.h"

namespace corvida {

uint32_t hamming(uint32_t a, uint32_t b, uint32_t n) {
    // Shifting a 32-bit word by 32 is undefined, so full width takes its mask directly.
    const uint32_t lowBits = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    return bitCount((a ^ b) & lowBits);
}

void LineGroup::configure(uint32_t width_, BusCode code_) {
    width = width_;
    code = code_;
    chunks = 32 / width;
    mask = 0xFFFFFFFFu >> (32 - width);
    last = 0;
    inverted = 0;
}

uint32_t LineGroup::encode(uint32_t x) {
    switch (code) {
    case Bi: {
        const uint32_t t = hamming(last, x, width);
        last = x;
        return t;
    }
    case Gr: {
        // Consecutive values one unit apart differ in one Gray-coded line.
        const int32_t d = static_cast<int32_t>(last - x);
        // Negating as unsigned keeps a difference of -2^31 well defined.
        const uint32_t magnitude = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
        last = x;
        return magnitude % (width / 2);
    }
    case In: {
        const uint32_t h = hamming(last, x, width);
        // On 8 lines with the invert line low, 6 changes cost 8 - 6 + 1 = 3; exactly 4 go out
        // plain.
        if (h > width / 2) { // send the complement and raise the invert line
            const uint32_t t = width - h + (inverted == 0 ? 1 : 0);
            last = ~x & mask;
            inverted = 1;
            return t;
        }
        const uint32_t t = h + (inverted == 1 ? 1 : 0);
        last = x;
        inverted = 0;
        return t;
    }
    }
    return 0; // no other code exists in the parameter space
}

// Any code but Gr is coded as In here, so send handles Bi beforehand.
uint32_t LineGroup::sendCodedByCall(uint32_t value) {
    return sendCoded<false>(value);
}

uint32_t LineGroup::sendByChunks(uint32_t value) {
    uint32_t transitions = 0;
    for (uint32_t k = 0; k < chunks; ++k)
        transitions += encode((value >> (k * width)) & mask);
    return transitions;
}

void Bus::configure(uint32_t dataWidth, BusCode dataCode, uint32_t addrWidth, BusCode addrCode,
                    double voltage_) {
    dataTransitions = 0;
    addrTransitions = 0;
    data.configure(dataWidth, dataCode);
    addr.configure(addrWidth, addrCode);
    voltage = voltage_;
}

BusSummary Bus::summary() const {
    return {data.width, addr.width, dataTransitions, addrTransitions};
}

double Bus::energy() const {
    return busEnergy(summary(), voltage);
}

} // namespace corvida

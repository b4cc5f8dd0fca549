// The stream forms of the bus codes for processors with 256-bit vector instructions. Only these
// functions are compiled for them (everything they call is inlined into them, see bus_lanes.h),
// so the rest of the program still runs on the baseline processor.

#include "bus_lanes.h"

namespace corvida::bus_lanes {

#if CORVIDA_HAS_WIDE_LANES

namespace {

template <BusCode kCode, uint32_t kWidth>
__attribute__((target("avx2,popcnt"), flatten)) uint32_t
sendWide(const uint32_t* values, size_t count, uint32_t& last, uint8_t& inverted) {
    return sendStream<kCode, kWidth, true, Words8>(values, count, last, inverted);
}

template <BusCode kCode>
uint32_t sendWideAs(uint32_t width, const uint32_t* values, size_t count, uint32_t& last,
                    uint8_t& inverted) {
    switch (width) {
    case 4: return sendWide<kCode, 4>(values, count, last, inverted);
    case 8: return sendWide<kCode, 8>(values, count, last, inverted);
    case 16: return sendWide<kCode, 16>(values, count, last, inverted);
    default: return sendWide<kCode, 32>(values, count, last, inverted);
    }
}

} // namespace

bool wideLanes() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}

uint32_t sendStreamWide(BusCode code, uint32_t width, const uint32_t* values, size_t count,
                        uint32_t& last, uint8_t& inverted) {
    switch (code) {
    case Bi: return sendWideAs<Bi>(width, values, count, last, inverted);
    case Gr: return sendWideAs<Gr>(width, values, count, last, inverted);
    case In: return sendWideAs<In>(width, values, count, last, inverted);
    }
    return 0; // no other code exists in the parameter space
}

#else

bool wideLanes() {
    return false;
}

uint32_t sendStreamWide(BusCode, uint32_t, const uint32_t*, size_t, uint32_t&, uint8_t&) {
    return 0;
}

#endif

} // namespace corvida::bus_lanes

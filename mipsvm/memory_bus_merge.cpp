#include "memory_bus_merge.h"

#include "bus.h"

#include <algorithm>

namespace corvida {
namespace {

constexpr uint32_t kRestMask = 0x7FFF;
constexpr size_t kEventsBetweenPolls = 4096;

bool stopRequested(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}
constexpr uint16_t kExitInverted = 0x8000;

constexpr uint32_t widthOf(int index) {
    return uint32_t{4} << index;
}

// The chunk a group leaves on its lines after sending `word`, before any inversion.
uint32_t topChunk(uint32_t word, uint32_t width) {
    return width == 32 ? word : word >> (32 - width);
}

} // namespace

bool computeRest(MissStream& stream, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop) {
    stream.rest.clear();
    const bool single =
        stream.lineWords == 1 && std::all_of(stream.events.begin(), stream.events.end(),
                                             [](const MissEvent& e) { return e.lines == 1; });
    if (single) return true;
    const size_t nc = combos.size();
    stream.rest.resize(stream.events.size() * nc * 2);
    for (size_t e = 0; e < stream.events.size(); ++e) {
        if (e % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        const MissEvent& ev = stream.events[e];
        const uint32_t words = ev.lines * stream.lineWords;
        for (size_t k = 0; k < nc; ++k) {
            const uint32_t width = widthOf(combos[k].width);
            const auto code = BusCode(combos[k].code);
            const int levels = code == In ? 2 : 1;
            for (int level = 0; level < levels; ++level) {
                LineGroup g;
                g.configure(width, code);
                const uint32_t top = topChunk(ev.address, width);
                g.last = level ? ~top & g.mask : top;
                g.inverted = static_cast<uint8_t>(level);
                uint32_t transitions = 0;
                for (uint32_t j = 1; j < words; ++j)
                    transitions += g.send(ev.address + 4 * (j % stream.lineWords));
                // At most 31 words of at most 40 transitions each: well inside 15 bits.
                stream.rest[(e * nc + k) * 2 + level] = static_cast<uint16_t>(
                    (transitions & kRestMask) | (g.inverted ? kExitInverted : 0));
            }
            if (levels == 1) stream.rest[(e * nc + k) * 2 + 1] = stream.rest[(e * nc + k) * 2];
        }
    }
    return true;
}

bool mergeMemoryBus(const MissStream& is, const MissStream& ds, const std::vector<MemCombo>& combos,
                    uint32_t* transitions, const std::atomic<bool>* stop) {
    constexpr size_t kMost = 12;
    const size_t nc = std::min(combos.size(), kMost);
    LineGroup groups[kMost];
    for (size_t k = 0; k < nc; ++k) {
        groups[k].configure(widthOf(combos[k].width), BusCode(combos[k].code));
        transitions[k] = 0;
    }
    size_t i = 0, d = 0;
    const size_t ni = is.events.size(), nd = ds.events.size();
    while (i < ni || d < nd) {
        if ((i + d) % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        const bool fromI = d >= nd || (i < ni && is.events[i].position < ds.events[d].position);
        const MissStream& s = fromI ? is : ds;
        const size_t e = fromI ? i++ : d++;
        const MissEvent& ev = s.events[e];
        if (ev.lines * s.lineWords == 1) {
            for (size_t k = 0; k < nc; ++k)
                transitions[k] += groups[k].send(ev.address);
            continue;
        }
        const uint32_t lastWord = ev.address + 4 * (s.lineWords - 1);
        const uint16_t* rest = &s.rest[e * nc * 2];
        for (size_t k = 0; k < nc; ++k) {
            LineGroup& g = groups[k];
            transitions[k] += g.send(ev.address);
            const uint16_t r = rest[2 * k + g.inverted];
            transitions[k] += r & kRestMask;
            const uint32_t top = topChunk(lastWord, g.width);
            const bool inverted = (r & kExitInverted) != 0;
            g.last = inverted ? ~top & g.mask : top;
            g.inverted = inverted ? 1 : 0;
        }
    }
    return true;
}

void mergeMemoryBusWordByWord(const MissStream& is, const MissStream& ds,
                              const std::vector<MemCombo>& combos, uint32_t* transitions) {
    for (size_t k = 0; k < combos.size(); ++k) {
        LineGroup g;
        g.configure(widthOf(combos[k].width), BusCode(combos[k].code));
        transitions[k] = 0;
        size_t i = 0, d = 0;
        const size_t ni = is.events.size(), nd = ds.events.size();
        while (i < ni || d < nd) {
            const bool fromI = d >= nd || (i < ni && is.events[i].position < ds.events[d].position);
            const MissStream& s = fromI ? is : ds;
            const MissEvent& ev = s.events[fromI ? i++ : d++];
            for (uint32_t l = 0; l < ev.lines; ++l)
                for (uint32_t j = 0; j < s.lineWords; ++j)
                    transitions[k] += g.send(ev.address + 4 * j);
        }
    }
}

} // namespace corvida

#include "memory_bus_merge.h"

#include "bus.h"
#include "hardware_bit_count.h"

#include <algorithm>
#include <cstdint>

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

namespace {

// computeRest's work for one combination, every event: the group configured once, and copied
// onto each event's first word at either level of the invert line.
template <bool kInstruction>
bool restOf(MissStream& stream, size_t k, size_t nc, const MemCombo& combo,
            const std::atomic<bool>* stop) {
    const uint32_t width = widthOf(combo.width);
    const auto code = BusCode(combo.code);
    const int levels = code == In ? 2 : 1;
    LineGroup configured;
    configured.configure(width, code);
    uint16_t* rest = stream.rest.data();
    const uint32_t lineWords = stream.lineWords;
    for (size_t e = 0; e < stream.events.size(); ++e) {
        if (e % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        const MissEvent& ev = stream.events[e];
        const uint32_t words = ev.lines * lineWords;
        const uint32_t top = topChunk(ev.address, width);
        uint16_t* out = rest + (e * nc + k) * 2;
        for (int level = 0; level < levels; ++level) {
            LineGroup g = configured;
            g.last = level ? ~top & g.mask : top;
            g.inverted = static_cast<uint8_t>(level);
            uint32_t transitions = 0;
            for (uint32_t j = 1; j < words; ++j)
                transitions += g.template send<kInstruction>(ev.address + 4 * (j % lineWords));
            // At most 31 words of at most 40 transitions each: well inside 15 bits.
            out[level] =
                static_cast<uint16_t>((transitions & kRestMask) | (g.inverted ? kExitInverted : 0));
        }
        if (levels == 1) out[1] = out[0];
    }
    return true;
}

// The word a miss leaves on the lines last.
uint32_t lastWordOf(const MissEvent& ev, uint32_t lineWords) {
    return ev.address + 4 * (lineWords - 1);
}

// computeRest's `chained` for one combination (plain or Gray code).
template <bool kInstruction>
bool chainOf(MissStream& stream, size_t k, size_t nc, const MemCombo& combo,
             const std::atomic<bool>* stop) {
    const size_t ne = stream.events.size();
    LineGroup g;
    g.configure(widthOf(combo.width), BusCode(combo.code));
    uint32_t* chained = stream.chained.data() + k * (ne + 1);
    const uint16_t* rest = stream.rest.empty() ? nullptr : stream.rest.data() + k * 2;
    uint32_t sum = 0;
    chained[0] = 0;
    for (size_t e = 0; e < ne; ++e) {
        if (e % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        const MissEvent& ev = stream.events[e];
        if (e > 0) {
            g.last = topChunk(lastWordOf(stream.events[e - 1], stream.lineWords), g.width);
            sum += g.template send<kInstruction>(ev.address);
        }
        if (rest) sum += rest[e * nc * 2] & kRestMask;
        chained[e + 1] = sum;
    }
    return true;
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
bool chainWithInstruction(MissStream& stream, size_t k, size_t nc, const MemCombo& combo,
                          const std::atomic<bool>* stop) {
    return chainOf<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(stream, k, nc, combo, stop);
}

bool anyBusInvert(const std::vector<MemCombo>& combos) {
    return std::any_of(combos.begin(), combos.end(),
                       [](const MemCombo& c) { return BusCode(c.code) == In; });
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
bool restWithInstruction(MissStream& stream, size_t k, size_t nc, const MemCombo& combo,
                         const std::atomic<bool>* stop) {
    return restOf<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(stream, k, nc, combo, stop);
}

} // namespace

bool computeRest(MissStream& stream, const std::vector<MemCombo>& combos,
                 const std::atomic<bool>* stop) {
    stream.rest.clear();
    stream.chained.clear();
    const bool single =
        stream.lineWords == 1 && std::all_of(stream.events.begin(), stream.events.end(),
                                             [](const MissEvent& e) { return e.lines == 1; });
    const size_t nc = combos.size();
    const bool instruction = hardwareBitCount();
    if (!single) {
        stream.rest.resize(stream.events.size() * nc * 2);
        for (size_t k = 0; k < nc; ++k) {
            const bool done = instruction ? restWithInstruction(stream, k, nc, combos[k], stop)
                                          : restOf<false>(stream, k, nc, combos[k], stop);
            if (!done) return false;
        }
    }
    if (anyBusInvert(combos)) return true;
    stream.chained.resize((stream.events.size() + 1) * nc);
    for (size_t k = 0; k < nc; ++k) {
        const bool done = instruction ? chainWithInstruction(stream, k, nc, combos[k], stop)
                                      : chainOf<false>(stream, k, nc, combos[k], stop);
        if (!done) return false;
    }
    return true;
}

namespace {

constexpr size_t kMostCombos = 12;

// One stream's events as the merge walks them.
struct Cursor {
    const MissEvent* next;
    const MissEvent* end;
    const MissEvent* first;
    const uint16_t* rest;
    uint32_t lineWords;

    explicit Cursor(const MissStream& s)
        : next(s.events.data()), end(s.events.data() + s.events.size()), first(next),
          rest(s.rest.data()), lineWords(s.lineWords) {}
    // The next event's position, or one larger than any when there is none.
    uint64_t position() const {
        static constexpr MissEvent kNone{UINT64_MAX, 0, 0};
        return (next < end ? next : &kNone)->position;
    }
};

// The merge for kCombos combinations (0: `nc` of them, known only at run time): with the count
// fixed the groups' states stay in registers. Which stream's event comes next is a coin toss to
// the processor, so it is picked without a branch.
template <bool kInstruction, size_t kCombos>
bool mergeAs(const MissStream& is, const MissStream& ds, size_t nc, LineGroup* shared,
             uint32_t* sums, const std::atomic<bool>* stop) {
    const size_t combos = kCombos ? kCombos : nc;
    // Copies, which nothing else can reach.
    LineGroup groups[kCombos ? kCombos : kMostCombos];
    uint32_t local[kCombos ? kCombos : kMostCombos] = {};
    std::copy(shared, shared + combos, groups);
    Cursor i(is), d(ds);
    uint64_t iPosition = i.position(), dPosition = d.position();
    const size_t total = is.events.size() + ds.events.size();
    for (size_t n = 0; n < total; ++n) {
        if (n % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        const bool fromD = dPosition <= iPosition; // on equal positions the data miss first
        const MissEvent ev = fromD ? *d.next : *i.next;
        const uint32_t lineWords = fromD ? d.lineWords : i.lineWords;
        const uint16_t* rest = fromD ? d.rest + size_t(d.next - d.first) * combos * 2
                                     : i.rest + size_t(i.next - i.first) * combos * 2;
        d.next += fromD;
        i.next += !fromD;
        iPosition = i.position();
        dPosition = d.position();
        if (ev.lines * lineWords == 1) {
            for (size_t k = 0; k < combos; ++k)
                local[k] += groups[k].template send<kInstruction>(ev.address);
            continue;
        }
        const uint32_t lastWord = ev.address + 4 * (lineWords - 1);
        for (size_t k = 0; k < combos; ++k) {
            LineGroup& g = groups[k];
            local[k] += g.template send<kInstruction>(ev.address);
            const uint16_t r = rest[2 * k + g.inverted];
            local[k] += r & kRestMask;
            const uint32_t top = topChunk(lastWord, g.width);
            const bool inverted = (r & kExitInverted) != 0;
            g.last = inverted ? ~top & g.mask : top;
            g.inverted = inverted ? 1 : 0;
        }
    }
    std::copy(groups, groups + combos, shared);
    std::copy(local, local + combos, sums);
    return true;
}

// The first event after `a` (at most `end`) not placed before `bound`: one at a position
// below it, or at most it when `orEqual`. Most runs of one stream's misses are a few events
// long, some are thousands: the search steps through the first few, then gallops (steps of 1,
// 2, 4, ... then halving).
size_t runEnd(const MissEvent* events, size_t a, size_t end, uint64_t bound, bool orEqual) {
    if (orEqual && bound == UINT64_MAX) return end;
    const uint64_t limit = orEqual ? bound + 1 : bound; // before it: a position below the limit
    constexpr size_t kSteps = 8;
    const size_t stepped = std::min(end, a + 1 + kSteps);
    for (size_t e = a + 1; e < stepped; ++e)
        if (events[e].position >= limit) return e;
    if (stepped == end) return end;
    size_t low = stepped - 1, step = 1; // events[low] is before the limit
    size_t high = stepped;
    while (high < end && events[high].position < limit) {
        low = high;
        step *= 2;
        high = std::min(end, stepped - 1 + step);
    }
    // Now events[low] is before it and `high` is the end or not before it.
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (events[middle].position < limit)
            low = middle;
        else
            high = middle;
    }
    return high;
}

// The merge with `chained` (no bus-invert code): each run of one stream's events costs the
// first word of its first event against the lines the run before left, plus the stream's own
// sum over the run.
template <bool kInstruction>
bool mergeByRuns(const MissStream& is, const MissStream& ds, size_t nc, LineGroup* groups,
                 uint32_t* sums, const std::atomic<bool>* stop) {
    const MissStream* streams[2] = {&is, &ds};
    size_t next[2] = {0, 0};
    const size_t counts[2] = {is.events.size(), ds.events.size()};
    for (size_t runs = 0; next[0] < counts[0] || next[1] < counts[1]; ++runs) {
        if (runs % kEventsBetweenPolls == 0 && stopRequested(stop)) return false;
        // The data stream's event goes first on equal positions, as in mergeAs.
        const size_t from =
            next[1] < counts[1] && (next[0] >= counts[0] ||
                                    is.events[next[0]].position >= ds.events[next[1]].position)
                ? 1
                : 0;
        const size_t other = 1 - from;
        const MissStream& s = *streams[from];
        const size_t a = next[from];
        const uint64_t bound =
            next[other] < counts[other] ? streams[other]->events[next[other]].position : UINT64_MAX;
        const size_t b = runEnd(s.events.data(), a, counts[from], bound, from == 1);
        const MissEvent& first = s.events[a];
        const uint32_t lastWord = lastWordOf(s.events[b - 1], s.lineWords);
        const size_t stride = counts[from] + 1;
        const uint16_t* rest = s.rest.empty() ? nullptr : s.rest.data() + a * nc * 2;
        for (size_t k = 0; k < nc; ++k) {
            LineGroup& g = groups[k];
            const uint32_t* chained = s.chained.data() + k * stride;
            sums[k] += g.template send<kInstruction>(first.address) + (chained[b] - chained[a + 1]);
            if (rest) sums[k] += rest[2 * k] & kRestMask;
            g.last = topChunk(lastWord, g.width);
        }
        next[from] = b;
    }
    return true;
}

template <bool kInstruction>
bool mergeAs(const MissStream& is, const MissStream& ds, const std::vector<MemCombo>& combos,
             uint32_t* transitions, const std::atomic<bool>* stop) {
    const size_t nc = std::min(combos.size(), kMostCombos);
    LineGroup groups[kMostCombos];
    uint32_t sums[kMostCombos] = {};
    for (size_t k = 0; k < nc; ++k)
        groups[k].configure(widthOf(combos[k].width), BusCode(combos[k].code));
    const bool chained = !anyBusInvert(combos) &&
                         is.chained.size() == (is.events.size() + 1) * combos.size() &&
                         ds.chained.size() == (ds.events.size() + 1) * combos.size();
    const bool done = chained   ? mergeByRuns<kInstruction>(is, ds, nc, groups, sums, stop)
                      : nc == 1 ? mergeAs<kInstruction, 1>(is, ds, nc, groups, sums, stop)
                                : mergeAs<kInstruction, 0>(is, ds, nc, groups, sums, stop);
    if (!done) return false;
    std::copy(sums, sums + nc, transitions);
    return true;
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
bool mergeWithInstruction(const MissStream& is, const MissStream& ds,
                          const std::vector<MemCombo>& combos, uint32_t* transitions,
                          const std::atomic<bool>* stop) {
    return mergeAs<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(is, ds, combos, transitions, stop);
}

} // namespace

bool mergeMemoryBus(const MissStream& is, const MissStream& ds, const std::vector<MemCombo>& combos,
                    uint32_t* transitions, const std::atomic<bool>* stop) {
    return hardwareBitCount() ? mergeWithInstruction(is, ds, combos, transitions, stop)
                              : mergeAs<false>(is, ds, combos, transitions, stop);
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

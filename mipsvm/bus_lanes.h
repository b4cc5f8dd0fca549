#pragma once
// Whole-word forms of the bus codes. Each is written once for a plain word (one value) and for a
// vector of words (values side by side): every step is a shift, mask, add or subtract acting on
// each 32-bit element alone, so a stream of values is coded four or eight at a time.

#include "bit_count.h"
#include "bus_code.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CORVIDA_HAS_WIDE_LANES 1
#else
#define CORVIDA_HAS_WIDE_LANES 0
#endif

// Every function here is inlined into its caller, at every optimisation level: the eight-word
// vectors must never be passed to a function compiled for the baseline processor, whose way of
// passing them differs (bus_wide_lanes.cpp), and inlining is what makes these forms fast.
#define CORVIDA_LANES_INLINE inline __attribute__((always_inline))
#define CORVIDA_LANES_INLINE_LAMBDA __attribute__((always_inline))

namespace corvida::bus_lanes {

// Four 32-bit words side by side: one SSE register on the baseline target.
typedef uint32_t Words4 __attribute__((vector_size(16)));
// Eight: one register of processors with 256-bit vector instructions, used only by code compiled
// for them (bus_wide_lanes.cpp).
typedef uint32_t Words8 __attribute__((vector_size(32)));

template <typename V> CORVIDA_LANES_INLINE V loadWords(const uint32_t* values) {
    V w;
    std::memcpy(&w, values, sizeof w);
    return w;
}

// Bit i of the result: bit 31 of word i of x.
CORVIDA_LANES_INLINE uint32_t signBits(Words4 x) {
#if CORVIDA_HAS_WIDE_LANES
    return static_cast<uint32_t>(_mm_movemask_ps((__m128)x));
#else
    return x[0] >> 31 | (x[1] >> 31) << 1 | (x[2] >> 31) << 2 | (x[3] >> 31) << 3;
#endif
}
#if CORVIDA_HAS_WIDE_LANES
// Written as the instruction itself: its intrinsic would have to be compiled for the processors
// that have it, and then could not be inlined into the forms below, which are not. It only ever
// runs inlined into code compiled for them (bus_wide_lanes.cpp).
template <typename V> CORVIDA_LANES_INLINE uint32_t signBits(V x) {
    static_assert(sizeof(V) == 32);
#if defined(__clang__)
    // clang checks the operand's register against the baseline target here, where the template
    // is written; word by word it compiles to the same instruction in the wider functions.
    uint32_t bits = 0;
    for (unsigned i = 0; i < 8; ++i)
        bits |= (x[i] >> 31) << i;
    return bits;
#else
    uint32_t bits;
    asm("vmovmskps %1, %0" : "=r"(bits) : "x"(x));
    return bits;
#endif
}
#endif

// A word with bit 0 of every kWidth-bit lane set.
template <uint32_t kWidth> constexpr uint32_t lowBits() {
    uint32_t m = 0;
    for (uint32_t k = 0; k < 32; k += kWidth)
        m |= 1u << k;
    return m;
}

template <uint32_t kWidth> constexpr uint32_t laneMask() {
    return kWidth == 32 ? 0xFFFFFFFFu : (1u << (kWidth % 32)) - 1;
}

// x moved up one kWidth-bit lane (nothing is left of a single whole-word lane).
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T upOneLane(T x) {
    if constexpr (kWidth == 32)
        return x ^ x;
    else
        return x << kWidth;
}

// 1 where x is not zero, 0 where it is.
template <typename T> CORVIDA_LANES_INLINE T nonZero(T x) {
    return (x | (0u - x)) >> 31;
}

// The number of set bits of every kWidth-bit lane of x, in that lane.
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T laneBitCounts(T x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    if constexpr (kWidth >= 8) x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    if constexpr (kWidth >= 16) x = (x + (x >> 8)) & 0x001F001Fu;
    if constexpr (kWidth >= 32) x = (x + (x >> 16)) & 0x3Fu;
    return x;
}

// The sum of the kWidth-bit lanes of x, when it is below 256.
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T laneSum(T x) {
    if constexpr (kWidth == 4) x = (x & 0x0F0F0F0Fu) + ((x >> 4) & 0x0F0F0F0Fu);
    if constexpr (kWidth <= 8) x = x + (x >> 8);
    if constexpr (kWidth <= 16) x = x + (x >> 16);
    return x & 0xFFu;
}

// Lane k of the result holds the bitwise XOR of lanes 0 .. k of x.
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T lanePrefixXor(T x) {
    for (uint32_t s = kWidth; s < 32; s *= 2)
        x ^= x << s;
    return x;
}

// The chunks of a word as they follow the chunks before them: lane k of the result holds chunk
// k - 1, lane 0 the chunk sent before the word (`previousChunk`).
template <uint32_t kWidth, typename T>
CORVIDA_LANES_INLINE T precedingChunks(T value, T previousChunk) {
    return upOneLane<kWidth>(value) | previousChunk;
}

// Bus-invert code. With d the number of lines in which a chunk differs from the one before it
// (unencoded), the rule "invert when more than half the lines would change" comes down to:
// d > w/2 toggles the invert line, d < w/2 keeps it, d = w/2 lowers it. A chunk that keeps the
// line costs d transitions, one that toggles it w - d + 1, one that lowers it w/2 plus one if the
// line was high. The line's level before chunk k is the parity of the toggles since the last
// d = w/2 chunk (or since the word began, starting from its level then): a prefix XOR, and the
// value at the last such chunk carried forward.
template <typename T> struct InvertedWord {
    T cost;   // the word's transitions
    T leaves; // the level of the invert line after the word
    T level;  // bit 0 of each lane: the level after the chunk, were no chunk to lower it
    T halves; // bit 0 of each lane: the chunk lowers the line
};

// `changed`: the lines in which each chunk differs from the one before it; `startLevel`: the
// invert line before the word in every lane (0 or lowBits).
template <uint32_t kWidth, bool kInstruction, typename T>
CORVIDA_LANES_INLINE InvertedWord<T> invertWord(T changed, T startLevel) {
    constexpr uint32_t kOnes = lowBits<kWidth>();
    constexpr uint32_t kTop = kWidth - 1;
    constexpr uint32_t kHalf = kWidth / 2;
    auto laneCounts = [](T x) CORVIDA_LANES_INLINE_LAMBDA -> T { // every lane: 0 .. kWidth
        if constexpr (kInstruction && kWidth == 32 && std::is_same_v<T, uint32_t>)
            return bitCountFor<true>(x);
        else if constexpr (kInstruction && kWidth == 16 && std::is_same_v<T, uint32_t>)
            return bitCountFor<true>(x & 0xFFFFu) | bitCountFor<true>(x >> 16) << 16;
        else
            return laneBitCounts<kWidth>(x);
    };
    const T d = laneCounts(changed);
    // Lanes with d > kHalf, and lanes with d == kHalf, as bit 0 of each lane.
    const T toggles = ((d + kOnes * ((1u << kTop) - kHalf - 1)) >> kTop) & kOnes;
    const T halves = (~((d ^ kOnes * kHalf) + kOnes * ((1u << kTop) - 1)) >> kTop) & kOnes;
    const T level = lanePrefixXor<kWidth>(toggles) ^ startLevel;
    T atHalf = level & halves, known = halves;
    for (uint32_t s = kWidth; s < 32; s *= 2) {
        atHalf |= (atHalf << s) & ~known;
        known |= known << s;
    }
    const T highAtHalf = halves & (level ^ upOneLane<kWidth>(atHalf));
    const T toggleLanes = upOneLane<kWidth>(toggles) - toggles; // all lines of a toggling lane
    const T cost = (d ^ (toggleLanes & (d ^ (kOnes * (kWidth + 1) - d)))) + highAtHalf;
    return {laneSum<kWidth>(cost), ((level ^ atHalf) >> (32 - kWidth)) & 1u, level, halves};
}

// A word's cost and the invert line it leaves depend on the level it finds only through its
// first d = w/2 chunk, so a word is summed up once for both levels. Each field but the cost is 0
// or 1 in every element.
template <typename T> struct InvertSummary {
    T cost;    // the transitions from a low invert line
    T leaves;  // the level the line is left at, from a low line
    T passes;  // no chunk lowers the line: from a high line it is left at the other level
    T dearer;  // from a high line the word costs one more
    T cheaper; // from a high line the word costs one less
};

template <uint32_t kWidth, bool kInstruction, typename T>
CORVIDA_LANES_INLINE InvertSummary<T> invertSummary(T changed) {
    const InvertedWord<T> fromLow = invertWord<kWidth, kInstruction>(changed, changed ^ changed);
    // Starting high changes only the first lowering chunk's cost: one more if the line would
    // have been low there, one less if high.
    const T hasHalf = nonZero(fromLow.halves);
    const T highAtFirstHalf = nonZero(fromLow.level & fromLow.halves & (0u - fromLow.halves));
    return {fromLow.cost, fromLow.leaves, hasHalf ^ 1u, hasHalf ^ highAtFirstHalf, highAtFirstHalf};
}

// The cost of a summed-up word for the invert line's level `inverted` (0 or 1), which becomes
// the level the word leaves.
CORVIDA_LANES_INLINE uint32_t applyInvertSummary(const InvertSummary<uint32_t>& s,
                                                 uint32_t& inverted) {
    const uint32_t cost = s.cost + (inverted & s.dearer) - (inverted & s.cheaper);
    inverted = s.leaves ^ (inverted & s.passes);
    return cost;
}

// The same for 32 words at once, given as bit j of each mask for word j: the level after word j
// is E_j ^ (P_j & start), E and P found for all words at once by composing each word's rule with
// those before it in five steps. Returns the cost beyond that from a low line (32-bit wrapping).
template <bool kInstruction>
CORVIDA_LANES_INLINE uint32_t applyInvertSummaries(uint32_t leaves, uint32_t passes,
                                                   uint32_t dearer, uint32_t cheaper,
                                                   uint32_t& inverted) {
    uint32_t e = leaves, p = passes;
    for (uint32_t s = 1; s < 32; s *= 2) {
        e ^= p & (e << s);
        p &= (p << s) | ((1u << s) - 1);
    }
    const uint32_t after = e ^ (p & (0u - inverted));
    const uint32_t before = (after << 1) | inverted; // the level each word finds
    inverted = after >> 31;
    return bitCountFor<kInstruction>(before & dearer) - bitCountFor<kInstruction>(before & cheaper);
}

// One word on 16 or 32 lines (or 8 with the bit-count instruction), with the invert line's level
// `inverted` updated: the changed lines come from the word at once, the counts and decisions one
// chunk at a time. Sent word by word, as the run loop does, this is faster than the lane form: on
// address-like values the decisions are well predicted (on random words the 8-line form is
// slower, by about a third).
template <uint32_t kWidth, bool kInstruction>
CORVIDA_LANES_INLINE uint32_t invertWordByChunks(uint32_t changed, uint32_t& inverted) {
    uint32_t transitions = 0;
    for (uint32_t k = 0; k < 32 / kWidth; ++k) {
        const uint32_t differing =
            bitCountFor<kInstruction>((changed >> (k * kWidth % 32)) & laneMask<kWidth>());
        const uint32_t h = inverted ? kWidth - differing : differing; // against the lines' level
        if (h > kWidth / 2) {
            transitions += kWidth - h + (inverted ^ 1u);
            inverted = 1;
        } else {
            transitions += h + inverted;
            inverted = 0;
        }
    }
    return transitions;
}

// Gray code: a chunk costs |a - b| mod w/2 for its predecessor a, and w/2 is a power of two, so
// only the low bits of a - b and whether a >= b matter. The chunks a and b are taken every other
// one, into lanes twice as wide, where a + 2^w - b cannot borrow from its neighbour; bit w then
// tells a >= b. Returns each double lane's cost in that lane.
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T grayAlternateChunks(T a, T b) {
    constexpr uint32_t kOnes = lowBits<2 * kWidth>();
    constexpr uint32_t kModMask = kOnes * (kWidth / 2 - 1);
    const T r = (a | kOnes << kWidth) - b;
    const T low = r & kModMask;                              // (a - b) mod w/2
    const T negated = ((low ^ kModMask) + kOnes) & kModMask; // (b - a) mod w/2
    const T atLeast = (r >> kWidth) & kOnes;
    const T atLeastLanes = (atLeast << (kWidth == 8 ? 2 : 3)) - atLeast; // kModMask where a >= b
    return (low & atLeastLanes) | (negated & ~atLeastLanes);
}

// The Gray code's cost of a word whose chunks follow `previousChunk`.
template <uint32_t kWidth, typename T> CORVIDA_LANES_INLINE T grayCost(T value, T previousChunk) {
    if constexpr (kWidth == 32) { // one chunk: |a - b| mod 16
        const T d = previousChunk - value;
        const T sign = 0u - (d >> 31);
        return ((d ^ sign) - sign) & 15u;
    } else {
        const T previous = precedingChunks<kWidth>(value, previousChunk);
        if constexpr (kWidth == 4) {
            return laneSum<4>((value ^ previous) & 0x11111111u); // modulo 2: the low line
        } else {
            constexpr uint32_t kEven = lowBits<2 * kWidth>() * laneMask<kWidth>();
            const T costs = grayAlternateChunks<kWidth>(previous & kEven, value & kEven) +
                            grayAlternateChunks<kWidth>((previous >> kWidth) & kEven,
                                                        (value >> kWidth) & kEven);
            if constexpr (kWidth == 8)
                return (costs + (costs >> 16)) & 0xFFu;
            else
                return costs;
        }
    }
}

template <typename V> CORVIDA_LANES_INLINE uint32_t sumOfWords(V x) {
    uint32_t sum = 0;
    for (size_t i = 0; i < sizeof(V) / 4; ++i)
        sum += x[i];
    return sum;
}

// The sum of cost(value, chunk sent before it) over a stream whose first value follows
// `previousChunk`, as 32-bit sums: sizeof(V) / 4 values at a time.
template <uint32_t kWidth, typename V, typename Cost>
CORVIDA_LANES_INLINE uint32_t sumOverStream(const uint32_t* values, size_t count,
                                            uint32_t previousChunk, Cost cost) {
    if (count == 0) return 0;
    uint32_t total = cost(values[0], previousChunk);
    size_t k = 1;
    if constexpr (!std::is_same_v<V, uint32_t>) {
        constexpr size_t kLanes = sizeof(V) / 4;
        V totals = {};
        for (; count - k >= kLanes; k += kLanes)
            totals += cost(loadWords<V>(values + k), loadWords<V>(values + k - 1) >> (32 - kWidth));
        total += sumOfWords(totals);
    }
    for (; k < count; ++k)
        total += cost(values[k], values[k - 1] >> (32 - kWidth));
    return total;
}

// The bus-invert code over a stream whose first value follows `previousChunk` (as it was before
// coding) with the invert line at `inverted`, which is left at the line's final level. With V a
// vector, blocks of 32 words are summed up sizeof(V) / 4 at a time and the invert line carried
// through each block at once; with V a word, word by word as the run loop sends them.
template <uint32_t kWidth, bool kInstruction, typename V>
CORVIDA_LANES_INLINE uint32_t invertStream(const uint32_t* values, size_t count,
                                           uint32_t previousChunk, uint32_t& inverted) {
    if (count == 0) return 0;
    uint32_t total = 0;
    size_t k = 0;
    if constexpr (std::is_same_v<V, uint32_t>) {
        for (; k < count; ++k) {
            const uint32_t value = values[k];
            const uint32_t changed = value ^ precedingChunks<kWidth>(value, previousChunk);
            if constexpr (kWidth >= 16 || (kWidth == 8 && kInstruction)) {
                total += invertWordByChunks<kWidth, kInstruction>(changed, inverted);
            } else {
                const InvertedWord<uint32_t> word =
                    invertWord<kWidth, kInstruction>(changed, inverted ? lowBits<kWidth>() : 0u);
                total += word.cost;
                inverted = word.leaves;
            }
            previousChunk = value >> (32 - kWidth);
        }
        return total;
    } else {
        auto summary = [](auto value, auto before) CORVIDA_LANES_INLINE_LAMBDA {
            return invertSummary<kWidth, kInstruction>(value ^
                                                       precedingChunks<kWidth>(value, before));
        };
        total = applyInvertSummary(summary(values[0], previousChunk), inverted);
        k = 1;
        constexpr size_t kLanes = sizeof(V) / 4;
        V costs = {};
        for (; count - k >= 32; k += 32) {
            uint32_t leaves = 0, passes = 0, dearer = 0, cheaper = 0; // bit j: word j's flag
            for (size_t j = 0; j < 32; j += kLanes) {
                const InvertSummary<V> s =
                    summary(loadWords<V>(values + k + j),
                            loadWords<V>(values + k + j - 1) >> (32 - kWidth));
                costs += s.cost;
                leaves |= signBits(s.leaves << 31) << j;
                passes |= signBits(s.passes << 31) << j;
                dearer |= signBits(s.dearer << 31) << j;
                cheaper |= signBits(s.cheaper << 31) << j;
            }
            total += applyInvertSummaries<kInstruction>(leaves, passes, dearer, cheaper, inverted);
        }
        total += sumOfWords(costs);
        for (; k < count; ++k)
            total +=
                applyInvertSummary(summary(values[k], values[k - 1] >> (32 - kWidth)), inverted);
        return total;
    }
}

// Sends `count` values one after another through a group of kWidth lines in code kCode, from
// and to the group's state: `last`, the chunk on the lines, and `inverted`, the invert line.
// Returns the transitions as a 32-bit sum.
template <BusCode kCode, uint32_t kWidth, bool kInstruction, typename V>
CORVIDA_LANES_INLINE uint32_t sendStream(const uint32_t* values, size_t count, uint32_t& last,
                                         uint8_t& inverted) {
    if (count == 0) return 0;
    uint32_t transitions = 0;
    if constexpr (kCode == In) {
        constexpr uint32_t kMask = laneMask<kWidth>();
        uint32_t level = inverted;
        transitions = invertStream<kWidth, kInstruction, V>(values, count,
                                                            inverted ? ~last & kMask : last, level);
        const uint32_t top = values[count - 1] >> (32 - kWidth);
        last = level ? ~top & kMask : top;
        inverted = static_cast<uint8_t>(level);
    } else {
        if constexpr (kCode == Gr) {
            transitions = sumOverStream<kWidth, V>(
                values, count, last,
                [](auto v, auto p) CORVIDA_LANES_INLINE_LAMBDA { return grayCost<kWidth>(v, p); });
        } else if constexpr (kInstruction && sizeof(V) < 32) {
            // The instruction, one word at a time, is faster than counting four words' lanes;
            // eight words' lanes are faster still.
            transitions = sumOverStream<kWidth, uint32_t>(
                values, count, last, [](uint32_t v, uint32_t p) CORVIDA_LANES_INLINE_LAMBDA {
                    return bitCountFor<true>(v ^ precedingChunks<kWidth>(v, p));
                });
        } else {
            transitions = sumOverStream<kWidth, V>(
                values, count, last, [](auto v, auto p) CORVIDA_LANES_INLINE_LAMBDA {
                    return laneBitCounts<32>(v ^ precedingChunks<kWidth>(v, p));
                });
        }
        last = values[count - 1] >> (32 - kWidth);
    }
    return transitions;
}

// sendStream eight values at a time and with the bit-count instruction, compiled for processors
// with 256-bit vector instructions (bus_wide_lanes.cpp); wideLanes() tells whether this processor
// has them.
bool wideLanes();
uint32_t sendStreamWide(BusCode code, uint32_t width, const uint32_t* values, size_t count,
                        uint32_t& last, uint8_t& inverted);

} // namespace corvida::bus_lanes

// Every form of the line-group encoders (word by word, four and eight values at a time, with and
// without the bit-count instruction) against a plain encoder written here from the codes' rules,
// chunk by chunk, on random and edge streams of many lengths, sent whole and in pieces.
#include "mipsvm/bus.h"
#include "mipsvm/hardware_bit_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace corvida;

namespace {

// The lines of one group, coded chunk by chunk, least significant chunk first.
struct ReferenceLines {
    uint32_t width;
    BusCode code;
    uint32_t last = 0;     // the chunk on the lines
    uint32_t inverted = 0; // the bus-invert code's extra line

    uint32_t mask() const { return width == 32 ? 0xFFFFFFFFu : (1u << width) - 1; }
    static uint32_t ones(uint32_t x) {
        uint32_t n = 0;
        for (; x != 0; x &= x - 1)
            ++n;
        return n;
    }
    uint32_t chunk(uint32_t x) {
        uint32_t cost = 0;
        if (code == Bi) {
            cost = ones(last ^ x);
            last = x;
        } else if (code == Gr) {
            // The distance is that of the wrapped 32-bit difference, as a signed number.
            const int64_t d = static_cast<int32_t>(last - x);
            cost = static_cast<uint32_t>((d < 0 ? -d : d) % (width / 2));
            last = x;
        } else {
            const uint32_t h = ones(last ^ x);
            if (h > width / 2) { // send the complement, invert line high
                cost = width - h + (inverted ? 0 : 1);
                last = ~x & mask();
                inverted = 1;
            } else {
                cost = h + inverted;
                last = x;
                inverted = 0;
            }
        }
        return cost;
    }
    uint32_t send(const uint32_t* values, size_t count) {
        uint32_t cost = 0;
        for (size_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < 32 / width; ++k)
                cost += chunk((values[i] >> (k * width % 32)) & mask());
        return cost;
    }
};

// One form of the encoder: sends `count` values through the group, returns the transitions.
using Form = std::function<uint32_t(LineGroup&, const uint32_t*, size_t)>;

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
uint32_t wordsWithInstruction(LineGroup& g, const uint32_t* values, size_t count) {
    uint32_t t = 0;
    for (size_t i = 0; i < count; ++i)
        t += g.send<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(values[i]);
    return t;
}

CORVIDA_WITH_BIT_COUNT_INSTRUCTION
uint32_t streamWithInstruction(LineGroup& g, const uint32_t* values, size_t count) {
    return g.sendEach<CORVIDA_HAS_BIT_COUNT_VARIANT != 0>(values, count);
}

// The four-at-once stream forms called directly, so that they are checked on processors where
// sendEach chooses the eight-at-once ones.
template <bool kInstruction, BusCode kCode>
uint32_t fourAtOnceAs(LineGroup& g, const uint32_t* values, size_t count) {
    using bus_lanes::sendStream;
    using bus_lanes::Words4;
    switch (g.width) {
    case 4: return sendStream<kCode, 4, kInstruction, Words4>(values, count, g.last, g.inverted);
    case 8: return sendStream<kCode, 8, kInstruction, Words4>(values, count, g.last, g.inverted);
    case 16: return sendStream<kCode, 16, kInstruction, Words4>(values, count, g.last, g.inverted);
    default: return sendStream<kCode, 32, kInstruction, Words4>(values, count, g.last, g.inverted);
    }
}

template <bool kInstruction>
uint32_t fourAtOnce(LineGroup& g, const uint32_t* values, size_t count) {
    switch (g.code) {
    case Bi: return fourAtOnceAs<kInstruction, Bi>(g, values, count);
    case Gr: return fourAtOnceAs<kInstruction, Gr>(g, values, count);
    case In: return fourAtOnceAs<kInstruction, In>(g, values, count);
    }
    return 0;
}

uint32_t chunkByChunk(LineGroup& g, const uint32_t* values, size_t count) {
    uint32_t t = 0;
    for (size_t i = 0; i < count; ++i)
        t += g.sendByChunks(values[i]);
    return t;
}

uint32_t wordByWord(LineGroup& g, const uint32_t* values, size_t count) {
    uint32_t t = 0;
    for (size_t i = 0; i < count; ++i)
        t += g.send<false>(values[i]);
    return t;
}

uint32_t stream(LineGroup& g, const uint32_t* values, size_t count) {
    return g.sendEach<false>(values, count);
}

uint32_t eightAtOnce(LineGroup& g, const uint32_t* values, size_t count) {
    return bus_lanes::sendStreamWide(g.code, g.width, values, count, g.last, g.inverted);
}

struct NamedForm {
    const char* name;
    Form form;
    bool needsInstruction;
    bool needsWideLanes;
};

const NamedForm kForms[] = {
    {"chunk by chunk", chunkByChunk, false, false},
    {"word by word", wordByWord, false, false},
    {"word by word, instruction", wordsWithInstruction, true, false},
    {"stream", stream, false, false},
    {"stream, instruction", streamWithInstruction, true, false},
    {"four at once", fourAtOnce<false>, false, false},
    {"four at once, instruction", fourAtOnce<true>, true, false},
    {"eight at once", eightAtOnce, true, true},
};

bool runsHere(const NamedForm& f) {
    if (f.needsInstruction && !hardwareBitCount()) return false;
    return !f.needsWideLanes || bus_lanes::wideLanes();
}

// The state a stream starts from: the lines holding `last` (masked to the width) with the invert
// line at `inverted`, as earlier values may leave a group.
struct Start {
    uint32_t last, inverted;
};

constexpr size_t kWhole = ~size_t{0};

// Sends the stream through the form and through the reference, in pieces of the given sizes
// (cycled; kWhole: all at once), comparing the transitions of every piece and the lines after
// it. Returns a description of the first difference, or an empty string.
std::string firstDifference(const Form& form, BusCode code, uint32_t width, Start start,
                            const std::vector<uint32_t>& values,
                            const std::vector<size_t>& pieces) {
    LineGroup g;
    g.configure(width, code);
    ReferenceLines ref{width, code};
    g.last = ref.last = start.last & ref.mask();
    g.inverted = static_cast<uint8_t>(start.inverted);
    ref.inverted = start.inverted;
    size_t at = 0;
    for (size_t p = 0; at < values.size() || p == 0; ++p) {
        const size_t n = std::min(pieces[p % pieces.size()], values.size() - at);
        const uint32_t expected = ref.send(values.data() + at, n);
        const uint32_t got = form(g, values.data() + at, n);
        if (got != expected || g.last != ref.last || g.inverted != ref.inverted) {
            std::ostringstream out;
            out << "values " << at << ".." << at + n << ": transitions " << got << " (expected "
                << expected << "), lines " << g.last << " (" << ref.last << "), invert line "
                << int(g.inverted) << " (" << ref.inverted << ")";
            return out.str();
        }
        at += n;
    }
    return {};
}

struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 11);
    }
};

// Words whose every chunk differs from the one before it in half its lines or one more or
// fewer, half exactly most often: where the bus-invert code lowers its line or only just inverts.
std::vector<uint32_t> nearHalfStream(uint32_t width, size_t n, Random& random) {
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    std::vector<uint32_t> out;
    uint32_t chunk = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t word = 0;
        for (uint32_t k = 0; k < 32 / width; ++k) {
            const uint32_t r = random.next() % 6;
            const uint32_t lines = r == 0 ? width / 2 - 1 : r == 1 ? width / 2 + 1 : width / 2;
            uint32_t flip = 0;
            while (ReferenceLines::ones(flip) < lines)
                flip |= 1u << (random.next() % width);
            chunk = (chunk ^ flip) & mask;
            word |= chunk << (k * width % 32);
        }
        out.push_back(word);
    }
    return out;
}

struct NamedStream {
    std::string name;
    std::vector<uint32_t> values;
};

std::vector<NamedStream> streamsFor(uint32_t width) {
    Random random{0x243F6A8885A308D3u};
    std::vector<NamedStream> out;
    auto add = [&](std::string name, auto value, size_t n) {
        std::vector<uint32_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = value(i);
        out.push_back({std::move(name), std::move(v)});
    };
    add(
        "random", [&](size_t) { return random.next(); }, 3000);
    add(
        "all zero", [](size_t) { return 0u; }, 100);
    add(
        "all ones", [](size_t) { return 0xFFFFFFFFu; }, 100);
    add(
        "alternating all ones", [](size_t i) { return i % 2 ? 0xFFFFFFFFu : 0u; }, 100);
    add(
        "alternating bits", [](size_t i) { return i % 2 ? 0xAAAAAAAAu : 0x55555555u; }, 100);
    add(
        "walking one", [](size_t i) { return 1u << (i % 32); }, 200);
    add(
        "walking zero", [](size_t i) { return ~(1u << (i % 32)); }, 200);
    add(
        "addresses", [](size_t i) { return static_cast<uint32_t>(0x1000 + 4 * i); }, 500);
    add(
        "far jumps", [](size_t i) { return i % 3   ? 0x80000001u
                                           : i % 2 ? 0u
                                                   : 0x80000000u; }, 100);
    out.push_back({"near half", nearHalfStream(width, 3000, random)});
    return out;
}

const std::vector<uint32_t>& streamNamed(const std::vector<NamedStream>& streams,
                                         const std::string& name) {
    for (const NamedStream& s : streams)
        if (s.name == name) return s.values;
    ADD_FAILURE() << "no stream " << name;
    return streams.front().values;
}

constexpr BusCode kCodes[] = {Bi, Gr, In};
constexpr uint32_t kWidths[] = {4, 8, 16, 32};

} // namespace

// Every form, code and width on every stream, whole and in pieces around the sizes the forms
// work in (4 and 8 values, blocks of 32), from fresh lines and from lines left inverted.
TEST(LineGroupForms, AgreeWithTheReferenceOnEveryStream) {
    const std::vector<std::vector<size_t>> piecings = {
        {kWhole}, {1}, {2, 3, 5}, {31, 32, 33}, {63, 1, 64, 65, 97}};
    const Start starts[] = {{0, 0}, {0x5A5A5A5Au, 1}, {0xFFFFFFFFu, 1}, {0x12345678u, 0}};
    for (uint32_t width : kWidths) {
        const auto streams = streamsFor(width);
        for (BusCode code : kCodes) {
            for (const NamedForm& f : kForms) {
                if (!runsHere(f)) continue;
                for (const NamedStream& s : streams) {
                    for (const Start& start : starts) {
                        if (code != In && start.inverted) continue;
                        for (const auto& pieces : piecings) {
                            const std::string d =
                                firstDifference(f.form, code, width, start, s.values, pieces);
                            ASSERT_EQ(d, "")
                                << f.name << ", code " << code << ", width " << width << ", stream "
                                << s.name << ", start " << start.last << "/" << start.inverted
                                << ", first piece " << pieces[0];
                        }
                    }
                }
            }
        }
    }
}

// Streams of every length up to past two blocks, so that each form's tail (the values left over
// after whole vectors and blocks) is checked at every size, on random words and on words near
// the bus-invert code's threshold.
TEST(LineGroupForms, AgreeWithTheReferenceAtEveryLength) {
    for (uint32_t width : kWidths) {
        Random random{0x9E3779B97F4A7C15u};
        std::vector<uint32_t> randomWords(80);
        for (uint32_t& v : randomWords)
            v = random.next();
        for (const auto& all : {randomWords, nearHalfStream(width, 80, random)}) {
            for (BusCode code : kCodes) {
                for (const NamedForm& f : kForms) {
                    if (!runsHere(f)) continue;
                    for (size_t n = 0; n <= all.size(); ++n) {
                        const std::vector<uint32_t> values(all.begin(), all.begin() + n);
                        for (const Start& start : {Start{0x0F0F0F0Fu, 1}, Start{0x0F0F0F0Fu, 0}}) {
                            const std::string d =
                                firstDifference(f.form, code, width, start, values, {kWhole});
                            ASSERT_EQ(d, "")
                                << f.name << ", code " << code << ", width " << width << ", length "
                                << n << ", invert line " << start.inverted;
                        }
                    }
                }
            }
        }
    }
}

// The comparison finds the faults it is there for: each broken encoder differs from the
// reference on a stream above, in one place at least.
TEST(LineGroupForms, BrokenEncodersAreCaught) {
    const Form invertsAtHalf = [](LineGroup& g, const uint32_t* v, size_t n) {
        uint32_t t = 0; // inverts when exactly half the lines would change too
        for (size_t i = 0; i < n; ++i) {
            for (uint32_t k = 0; k < g.chunks; ++k) {
                const uint32_t x = (v[i] >> (k * g.width % 32)) & g.mask;
                const uint32_t h = ReferenceLines::ones(g.last ^ x);
                const bool invert = h >= g.width / 2;
                t += invert ? g.width - h + (g.inverted ? 0 : 1) : h + g.inverted;
                g.last = invert ? ~x & g.mask : x;
                g.inverted = invert;
            }
        }
        return t;
    };
    const Form forgetsTheInvertLine = [](LineGroup& g, const uint32_t* v, size_t n) {
        g.inverted = 0; // each piece as if sent from a low invert line
        return g.sendEach<false>(v, n);
    };
    const Form unsignedGrayDistance = [](LineGroup& g, const uint32_t* v, size_t n) {
        uint32_t t = 0;
        for (size_t i = 0; i < n; ++i) {
            for (uint32_t k = 0; k < g.chunks; ++k) {
                const uint32_t x = (v[i] >> (k * g.width % 32)) & g.mask;
                t += (g.last > x ? g.last - x : x - g.last) % (g.width / 2);
                g.last = x;
            }
        }
        return t;
    };
    const Form skipsAWordInEachBlock = [](LineGroup& g, const uint32_t* v, size_t n) {
        std::vector<uint32_t> kept;
        for (size_t i = 0; i < n; ++i)
            if (i % 32 != 21) kept.push_back(v[i]);
        return g.sendEach<false>(kept.data(), kept.size());
    };
    struct Broken {
        const char* name;
        Form form;
        BusCode code;
        uint32_t width;
        const char* stream;
        std::vector<size_t> pieces;
    };
    const Broken broken[] = {
        {"inverts at half", invertsAtHalf, In, 8, "near half", {kWhole}},
        {"forgets the invert line", forgetsTheInvertLine, In, 4, "random", {7}},
        {"unsigned Gray distance", unsignedGrayDistance, Gr, 32, "far jumps", {kWhole}},
        {"skips a word in each block", skipsAWordInEachBlock, Gr, 16, "addresses", {kWhole}},
    };
    for (const Broken& b : broken)
        EXPECT_NE(firstDifference(b.form, b.code, b.width, {0, 0},
                                  streamNamed(streamsFor(b.width), b.stream), b.pieces),
                  "")
            << b.name;
}

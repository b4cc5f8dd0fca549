#include "mipsvm/bus.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvida;

namespace {

LineGroup group(uint32_t width, BusCode code) {
    LineGroup g;
    g.configure(width, code);
    return g;
}

} // namespace

TEST(Bus, PlainWordCountsEveryChangedLineOnBothGroups) {
    Bus bus;
    bus.transfer(0xFFFFFFFF);
    EXPECT_EQ(bus.dataTransitions, 32u);
    EXPECT_EQ(bus.addrTransitions, 32u);
    bus.transfer(0xFFFF0000);
    EXPECT_EQ(bus.dataTransitions, 48u);
}

TEST(Bus, NarrowGroupSendsLeastSignificantChunkFirst) {
    LineGroup g = group(8, Bi);
    EXPECT_EQ(g.chunks, 4u);
    EXPECT_EQ(g.mask, 0xFFu);
    EXPECT_EQ(g.send(0x01020304), 1u + 3u + 1u + 2u);
    EXPECT_EQ(g.last, 0x01u);
    // The next value's first chunk is compared with the last chunk sent: 01->01, 01->00, 0, 0.
    EXPECT_EQ(g.send(0x00000001), 1u);
}

TEST(Bus, FourBitGroupsNeedEightTransfers) {
    LineGroup g = group(4, Bi);
    EXPECT_EQ(g.chunks, 8u);
    EXPECT_EQ(g.send(0xF0F0F0F0), 7u * 4u); // 0, F, 0, F, ... from 0: the first chunk is free
}

TEST(Bus, GrayCodeCountsTheDistanceModuloHalfTheWidth) {
    struct Step {
        uint32_t width, value, expected;
    };
    const Step steps32[] = {{32, 5, 5}, {32, 20, 15}, {32, 37, 1}, {32, 36, 1}, {32, 0, 4}};
    LineGroup g = group(32, Gr);
    for (const auto& s : steps32)
        EXPECT_EQ(g.encode(s.value), s.expected) << s.value;

    LineGroup narrow = group(4, Gr);
    EXPECT_EQ(narrow.encode(2), 0u); // an even step costs nothing on 4 lines
    EXPECT_EQ(narrow.encode(5), 1u);
    EXPECT_EQ(narrow.encode(0xA), 1u);
}

TEST(Bus, GrayCodeOfTheMostNegativeDifference) {
    LineGroup g = group(32, Gr);
    g.last = 0x80000000u;
    EXPECT_EQ(g.encode(0), 0x80000000u % 16);
    g.last = 0;
    EXPECT_EQ(g.encode(0x80000001u), 0x7FFFFFFFu % 16); // d = 0x7FFFFFFF after wrapping
}

TEST(Bus, BusInvertRaisesAndLowersTheInvertLine) {
    LineGroup g = group(8, In);
    EXPECT_EQ(g.encode(0xFE), 2u); // h = 7 > 4: 8 - 7 + 1 (line rises)
    EXPECT_EQ(g.last, 0x01u);
    EXPECT_EQ(g.inverted, 1);
    EXPECT_EQ(g.encode(0x01), 1u); // h = 0, line falls
    EXPECT_EQ(g.inverted, 0);
    EXPECT_EQ(g.last, 0x01u);
}

TEST(Bus, BusInvertStaysPlainAtExactlyHalf) {
    LineGroup g = group(8, In);
    EXPECT_EQ(g.encode(0x0F), 4u);
    EXPECT_EQ(g.inverted, 0);
    EXPECT_EQ(g.last, 0x0Fu);
}

TEST(Bus, BusInvertKeepsTheLineHighWhileInverting) {
    LineGroup g = group(8, In);
    g.encode(0xFF);                // inverted: last 0x00, line high, 0 + 1
    EXPECT_EQ(g.encode(0xFE), 1u); // h(0x00, 0xFE) = 7 > 4: 8 - 7, line already high
    EXPECT_EQ(g.last, 0x01u);
}

TEST(Bus, ConfigureClearsCountersAndLines) {
    Bus bus;
    bus.configure(16, Gr, 8, In, 2.0);
    bus.transfer(0x12345678);
    bus.configure(16, Gr, 8, In, 2.0);
    EXPECT_EQ(bus.dataTransitions, 0u);
    EXPECT_EQ(bus.addrTransitions, 0u);
    EXPECT_EQ(bus.data.last, 0u);
    EXPECT_EQ(bus.addr.inverted, 0);
    EXPECT_EQ(bus.energy(), 0.0);
}

TEST(BusEnergy, OneTransitionOnTwoWideGroupsAtDefaultVoltage) {
    Bus bus;
    bus.transfer(1);
    EXPECT_NEAR(bus.energy() / 2, 5.808e-11, 1e-17);
}

TEST(Bus, HammingCountsOnlyTheLowBits) {
    EXPECT_EQ(hamming(0, 0xFFFFFFFF, 32), 32u);
    EXPECT_EQ(hamming(0, 0xFFFFFFFF, 4), 4u);
    EXPECT_EQ(hamming(0xF0, 0x0F, 8), 8u);
}

TEST(Bus, WholeWordPlainSendAgreesWithChunkByChunkEncoding) {
    for (uint32_t width : {4u, 8u, 16u, 32u}) {
        LineGroup whole = group(width, Bi);
        LineGroup chunked = group(width, Bi);
        uint32_t x = 99;
        for (int i = 0; i < 500; ++i) {
            x = x * 1664525u + 1013904223u;
            uint32_t expected = 0;
            for (uint32_t k = 0; k < chunked.chunks; ++k)
                expected += chunked.encode((x >> (k * width)) & chunked.mask);
            ASSERT_EQ(whole.send(x), expected) << "width " << width << " value " << x;
            ASSERT_EQ(whole.last, chunked.last);
        }
    }
}

// Sending a whole word must count and leave the lines exactly as encoding its chunks one by one.
TEST(LineGroup, WordSendMatchesChunkByChunkEncoding) {
    for (corvida::BusCode code : {corvida::Bi, corvida::Gr, corvida::In}) {
        for (uint32_t width : {4u, 8u, 16u, 32u}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " width " << width);
            corvida::LineGroup whole, chunked;
            whole.configure(width, code);
            chunked.configure(width, code);
            uint32_t value = 0x9E3779B9u;
            for (int i = 0; i < 2000; ++i) {
                // Mostly nearby addresses, sometimes a far jump or a complement.
                value = i % 7 == 0 ? ~value : i % 5 == 0 ? value * 2654435761u : value + 4;
                uint32_t expected = 0;
                for (uint32_t k = 0; k < 32 / width; ++k)
                    expected += chunked.encode((value >> (k * width)) & chunked.mask);
                ASSERT_EQ(whole.send(value), expected) << i;
                ASSERT_EQ(whole.last, chunked.last) << i;
                ASSERT_EQ(whole.inverted, chunked.inverted) << i;
            }
        }
    }
}

// The lane-parallel Gray and bus-invert encoders (and the instruction-count variant) against
// encoding chunk by chunk, at every width, on random words and on words built so that chunks
// differing in exactly half their lines (where bus-invert lowers its line) come often, each
// run starting from both levels of the invert line.
TEST(LineGroup, EveryWordSendAgreesWithChunkByChunkEncodingOnRandomStreams) {
    uint64_t state = 0x243F6A8885A308D3u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 11);
    };
    for (corvida::BusCode code : {corvida::Gr, corvida::In, corvida::Bi}) {
        for (uint32_t width : {4u, 8u, 16u, 32u}) {
            for (int stream = 0; stream < 3; ++stream) {
                SCOPED_TRACE(testing::Message()
                             << "code " << code << " width " << width << " stream " << stream);
                corvida::LineGroup fast, counted, byChunks, chunked;
                for (corvida::LineGroup* g : {&fast, &counted, &byChunks, &chunked})
                    g->configure(width, code);
                // Start with the invert line high (or the lines at an odd level).
                const uint32_t opening = stream == 2 ? 0xFFFFFFFFu : 0x5A5A5A5Au;
                for (corvida::LineGroup* g : {&fast, &counted, &byChunks})
                    g->send(opening);
                for (uint32_t k = 0; k < 32 / width; ++k)
                    chunked.encode((opening >> (k * width)) & chunked.mask);
                uint32_t value = next();
                std::vector<uint32_t> sent;
                uint32_t expectedSum = 0;
                for (int i = 0; i < 20000; ++i) {
                    if (stream == 0) {
                        value = next();
                    } else {
                        // Each chunk differs from the one before in a chosen number of lines,
                        // half the width most often.
                        uint32_t built = 0, chunk = value >> (32 - width) & chunked.mask;
                        for (uint32_t k = 0; k < 32 / width; ++k) {
                            const uint32_t r = next();
                            const uint32_t lines = r % 3 == 0 ? r % (width + 1) : width / 2;
                            uint32_t flip = 0;
                            while (corvida::bitCount(flip) < lines)
                                flip |= 1u << (next() % width);
                            chunk = (chunk ^ flip) & chunked.mask;
                            built |= chunk << (k * width);
                        }
                        value = built;
                    }
                    uint32_t expected = 0;
                    for (uint32_t k = 0; k < 32 / width; ++k)
                        expected += chunked.encode((value >> (k * width)) & chunked.mask);
                    sent.push_back(value);
                    expectedSum += expected;
                    ASSERT_EQ(fast.send<false>(value), expected) << i << " " << value;
                    ASSERT_EQ(counted.send<true>(value), expected) << i;
                    ASSERT_EQ(byChunks.sendByChunks(value), expected) << i;
                    for (const corvida::LineGroup* g : {&fast, &counted, &byChunks}) {
                        ASSERT_EQ(g->last, chunked.last) << i;
                        ASSERT_EQ(g->inverted, chunked.inverted) << i;
                    }
                }
                // The whole stream at once, as a recorded run's values are sent.
                for (bool instruction : {false, true}) {
                    corvida::LineGroup each;
                    each.configure(width, code);
                    each.send(opening);
                    EXPECT_EQ(instruction ? each.sendEach<true>(sent.data(), sent.size())
                                          : each.sendEach<false>(sent.data(), sent.size()),
                              expectedSum);
                    EXPECT_EQ(each.last, chunked.last);
                    EXPECT_EQ(each.inverted, chunked.inverted);
                }
            }
        }
    }
}

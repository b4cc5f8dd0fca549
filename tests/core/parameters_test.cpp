/*
 * Checks the parameter table, the selection grid built on it and the rule for realisable caches. A
 * parameter and an index into its list give a value and a label, and a label leads back to the
 * index. The grid flags such indexes, decodeSelection() turns them into values, and the size of
 * the space is the product of the counts per parameter.
 */
#include "core/configuration.h"
#include "core/parameters.h"
#include "core/selection.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace corvida {
namespace {

TEST(Parameters, CountsAndDefaultsFollowTheTable) {
    // In the order of the parameter indexes. The six cache entries add up to 40, the six pairs of
    // 4 and 3 to 42, and the voltage adds 32, which makes the 114 below.
    const int counts[kParameterCount] = {10, 5, 5, 10, 5, 5, 4, 3, 4, 3,
                                         4,  3, 4, 3,  4, 3, 4, 3, 32};
    int total = 0;
    for (int p = 0; p < kParameterCount; ++p) {
        EXPECT_EQ(valueCount(p), counts[p]) << p;
        total += valueCount(p);
    }
    EXPECT_EQ(total, 114);

    const Configuration c = defaultConfiguration();
    // A configuration holds values, not indexes: the voltage is 28 tenths, found at index 18 of
    // its list.
    const Configuration expected{
        {32768, 16, 1, 32768, 16, 1, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 28}};
    EXPECT_EQ(c, expected);
    EXPECT_DOUBLE_EQ(c.volts(), 2.8);
}

TEST(Parameters, ValuesAndLabelsAtTheEndsOfEachList) {
    struct Case {
        int p, j;
        int32_t value;
        const char* label;
    };
    // Labels change form at 1024, where "512" is followed by "1K". Voltages are stored in tenths
    // from 10 upwards, so index 23 is 33 and reads "3.3".
    const Case cases[] = {
        {ICacheSize, 0, 128, "128"},    {ICacheSize, 2, 512, "512"},
        {ICacheSize, 3, 1024, "1K"},    {DCacheSize, 9, 65536, "64K"},
        {ICacheLine, 0, 4, "4"},        {DCacheLine, 4, 64, "64"},
        {ICacheAssoc, 0, 1, "1"},       {DCacheAssoc, 4, 16, "16"},
        {CpuIBusWidth, 0, 4, "4"},      {MemBusAddrWidth, 3, 32, "32"},
        {CpuIBusCode, 0, Bi, "Bi"},     {CpuDBusAddrCode, 1, Gr, "Gr"},
        {MemBusCode, 2, In, "In"},      {SupplyVoltage, 0, 10, "1.0"},
        {SupplyVoltage, 18, 28, "2.8"}, {SupplyVoltage, 23, 33, "3.3"},
        {SupplyVoltage, 31, 41, "4.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueOf(c.p, c.j), c.value) << c.p << "/" << c.j;
        EXPECT_EQ(valueLabel(c.p, c.j), c.label) << c.p << "/" << c.j;
        EXPECT_EQ(findValueIndex(c.p, c.label), c.j) << c.label;
    }
    EXPECT_DOUBLE_EQ(tenthsToVolts(valueOf(SupplyVoltage, 23)), 3.3);
}

// Two equal labels in one list would make the lookup return the same index for both, so this also
// proves them distinct. Growing values are what lets a decoded selection come out in ascending
// order.
TEST(Parameters, EveryLabelFindsItsOwnIndexAndValuesGrow) {
    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j) {
            EXPECT_EQ(findValueIndex(p, valueLabel(p, j)), j) << p << "/" << j;
            if (j > 0) {
                EXPECT_GT(valueOf(p, j), valueOf(p, j - 1));
            }
        }
}

// Lookups compare the exact text, case included, and return -1 when nothing matches.
TEST(Parameters, LookupByIdentifierAndUnknownNames) {
    EXPECT_EQ(findParameter("ICacheSize"), ICacheSize);
    EXPECT_EQ(findParameter("CpuDBusAddrCode"), CpuDBusAddrCode);
    EXPECT_EQ(findParameter("SupplyVoltage"), SupplyVoltage);
    EXPECT_EQ(findParameter("icachesize"), -1);
    EXPECT_EQ(findParameter(""), -1);
    for (int p = 0; p < kParameterCount; ++p)
        EXPECT_EQ(findParameter(parameterIdentifier(p)), p);

    EXPECT_EQ(findValueIndex(ICacheSize, "1024"), -1); // the label is "1K"
    // The text is not read as a number, so a trailing zero is enough to miss "3.3".
    EXPECT_EQ(findValueIndex(SupplyVoltage, "3.30"), -1);
    EXPECT_EQ(findValueIndex(CpuIBusCode, "bi"), -1);
    EXPECT_EQ(findValueIndex(SupplyVoltage, "4.2"), -1);

    EXPECT_EQ(groupCaption(ICacheSize), "i$ size");
    EXPECT_EQ(groupCaption(CpuIBusAddrWidth), "m-i$ a width");
    EXPECT_EQ(groupCaption(MemBusAddrCode), "$-m a code");
    EXPECT_EQ(groupCaption(SupplyVoltage), "Supply Voltage");
}

TEST(Selection, DefaultGridSpansOneConfiguration) {
    const SelectionGrid grid;
    const SelectedValues selected = decodeSelection(grid);
    for (int p = 0; p < kParameterCount; ++p) {
        ASSERT_EQ(selected[p].count, 1u) << p;
        EXPECT_EQ(selected[p].values[0], defaultConfiguration()[p]) << p;
    }
    EXPECT_EQ(spaceSize(selected), 1u);
    EXPECT_EQ(spaceSize64(selected), 1u);
}

TEST(Selection, DecodesInAscendingOrderAndIgnoresColumnsAboveTheCount) {
    SelectionGrid grid;
    // A new grid already has the default line size selected, which would otherwise appear as a
    // third value.
    grid.clearRow(ICacheLine);
    // Selected from high to low on purpose: the result must follow the columns, not the order of
    // the calls.
    grid.select(ICacheLine, 4);
    grid.select(ICacheLine, 0);
    grid.flags[ICacheLine][5] = 1; // beyond the five line sizes
    grid.flags[ICacheLine][31] = 0xFF;
    // The default code in this row stays selected, so the count remains 1 when the extra column is
    // ignored.
    grid.flags[CpuIBusCode][3] = 1; // beyond "In"
    grid.selectAll(SupplyVoltage);

    const SelectedValues selected = decodeSelection(grid);
    ASSERT_EQ(selected[ICacheLine].count, 2u);
    EXPECT_EQ(selected[ICacheLine].values[0], 4);
    EXPECT_EQ(selected[ICacheLine].values[1], 64);
    EXPECT_EQ(selected[CpuIBusCode].count, 1u);
    ASSERT_EQ(selected[SupplyVoltage].count, 32u);
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(selected[SupplyVoltage].values[j], 10 + j);
    // 2 line sizes times 32 voltages, with one value for each other parameter.
    EXPECT_EQ(spaceSize(selected), 64u);
}

TEST(Selection, EmptyRowSpansNothing) {
    SelectionGrid grid;
    grid.selectAll(SupplyVoltage);
    // One empty row makes the whole product 0, however many voltages are selected.
    grid.clearRow(MemBusCode);
    const SelectedValues selected = decodeSelection(grid);
    EXPECT_EQ(selected[MemBusCode].count, 0u);
    EXPECT_EQ(spaceSize(selected), 0u);
    EXPECT_EQ(spaceSize64(selected), 0u);
}

TEST(Selection, FullSpaceWrapsTheThirtyTwoBitSize) {
    SelectionGrid grid;
    for (int p = 0; p < kParameterCount; ++p)
        grid.selectAll(p);
    const SelectedValues selected = decodeSelection(grid);
    // The product is 5,971,968,000,000, well above the 4,294,967,296 values of 32 bits. The first
    // factor is 64 bits wide, so the multiplication itself does not wrap.
    const uint64_t full = 10ull * 5 * 5 * 10 * 5 * 5 * 2985984ull * 32; // (4*3)^6 = 2985984
    EXPECT_EQ(spaceSize64(selected), full);
    // The conversion keeps the lower 32 bits, which is the wrapped size expected from spaceSize().
    EXPECT_EQ(spaceSize(selected), static_cast<uint32_t>(full));
    EXPECT_NE(uint64_t{spaceSize(selected)}, full);
}

// A cache must hold at least line size times associativity bytes, and equality is still allowed.
TEST(Configuration, RealisableOnlyWithOneLinePerWay) {
    EXPECT_FALSE(isRealisable(128, 64, 4)); // 128 < 256
    EXPECT_TRUE(isRealisable(128, 64, 2));  // 128 = 64 * 2
    EXPECT_TRUE(isRealisable(65536, 64, 16));

    Configuration c = defaultConfiguration();
    EXPECT_TRUE(isRealisable(c));
    // Only the data cache is too small here: 64 * 4 = 256 bytes are needed and 128 are given.
    c[DCacheSize] = 128;
    c[DCacheLine] = 64;
    c[DCacheAssoc] = 4;
    EXPECT_FALSE(isRealisable(c));
    // Back to the defaults, so that the instruction cache alone causes the next refusal: 64 * 8 =
    // 512 is more than 256.
    c = defaultConfiguration();
    c[ICacheSize] = 256;
    c[ICacheLine] = 64;
    c[ICacheAssoc] = 8;
    EXPECT_FALSE(isRealisable(c));
}

} // namespace
} // namespace corvida

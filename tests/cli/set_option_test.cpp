#include "cli/set_option.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvida::cli {
namespace {

TEST(SetOption, AcceptedSelectionsReplaceTheRow) {
    struct Case {
        const char* option;
        int parameter;
        std::vector<int> indices;
    } const cases[] = {
        {"ICacheSize=1K,64K,128", ICacheSize, {0, 3, 9}},
        {"SupplyVoltage=2.8", SupplyVoltage, {18}},
        {"CpuDBusCode=In,Bi", CpuDBusCode, {0, 2}},
        {"MemBusAddrWidth=all", MemBusAddrWidth, {0, 1, 2, 3}},
        {"DCacheAssoc=none", DCacheAssoc, {}},
        {"ICacheLine=16,16", ICacheLine, {2}},
    };
    for (const Case& c : cases) {
        SelectionGrid grid;
        std::string error;
        ASSERT_TRUE(applySetOption(grid, c.option, error)) << c.option << ": " << error;
        const SelectionGrid defaults;
        for (int p = 0; p < kParameterCount; ++p)
            for (int j = 0; j < kMaxValueCount; ++j) {
                bool expected = defaults.isSelected(p, j);
                if (p == c.parameter)
                    expected = std::find(c.indices.begin(), c.indices.end(), j) != c.indices.end();
                EXPECT_EQ(grid.isSelected(p, j), expected) << c.option << " " << p << "/" << j;
            }
    }
}

TEST(SetOption, RejectionsListTheLegalChoicesAndKeepTheGrid) {
    struct Case {
        const char* option;
        const char* mustMention;
    } const cases[] = {
        {"Voltage=2.8", "SupplyVoltage"},
        {"ICacheSize", "ICacheSize, ICacheLine"},
        {"=1K", "MemBusAddrCode"},
        {"ICacheSize=1024", "1K, 2K"},
        {"ICacheSize=1K,,2K", "64K, all, none"},
        {"SupplyVoltage=", "4.1"},
        {"CpuIBusCode=Bi,gr", "Bi, Gr, In"},
        {"ICacheSize=all,1K", "128"},
    };
    for (const Case& c : cases) {
        SelectionGrid grid;
        grid.selectAll(SupplyVoltage);
        const SelectionGrid before = grid;
        std::string error;
        EXPECT_FALSE(applySetOption(grid, c.option, error)) << c.option;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.option << ": " << error;
        EXPECT_EQ(std::memcmp(grid.flags, before.flags, sizeof grid.flags), 0) << c.option;
    }
}

} // namespace
} // namespace corvida::cli

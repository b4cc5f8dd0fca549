/*
 * Checks how the words of a --set option become selected values in a SelectionGrid.
 * joinSetArguments works on the argument list and folds a separate name and value into one word;
 * applySetOption then takes a single name=values text and either replaces that parameter's row or
 * returns false with a message. Each table row starts from its own grid or list, so the rows do
 * not depend on one another.
 */
#include "cli/set_option.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvida::cli {
namespace {

TEST(SetOption, AcceptedSelectionsReplaceTheRow) {
    struct Case {
        const char* option;
        int parameter;
        // Positions in the parameter's value list, not the values: 128 is 0, 1K is 3 and 64K is 9,
        // whatever order the option names them in. A repeated value, as in 16,16, counts once.
        std::vector<int> indices;
    } const cases[] = {
        {"ICacheSize=1K,64K,128", ICacheSize, {0, 3, 9}},
        {"SupplyVoltage=2.8", SupplyVoltage, {18}},
        {"CpuDBusCode=In,Bi", CpuDBusCode, {0, 2}},
        {"MemBusAddrWidth=all", MemBusAddrWidth, {0, 1, 2, 3}},
        {"DCacheAssoc=none", DCacheAssoc, {}},
        {"ICacheLine=16,16", ICacheLine, {2}},
        // Case does not matter; numbers stand for their values.
        {"icachesize=1k,64K", ICacheSize, {3, 9}},
        {"ICacheSize=1024,128", ICacheSize, {0, 3}},
        {"CpuIBusCode=bi,GR", CpuIBusCode, {0, 1}},
        {"CpuIBusCode=2", CpuIBusCode, {2}},
        {"SupplyVoltage=3.3,1,2.80", SupplyVoltage, {0, 18, 23}},
        {"MemBusWidth=ALL", MemBusWidth, {0, 1, 2, 3}},
        {"DCacheLine=None", DCacheLine, {}},
    };
    for (const Case& c : cases) {
        SelectionGrid grid;
        std::string error;
        ASSERT_TRUE(applySetOption(grid, c.option, error)) << c.option << ": " << error;
        const SelectionGrid defaults;
        for (int p = 0; p < kParameterCount; ++p)
            for (int j = 0; j < kMaxValueCount; ++j) {
                // The whole grid is walked, so a value set in a neighbouring row fails too. Other
                // rows must keep their defaults, while the named row must hold the listed
                // positions and lose its own defaults.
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
        {"Voltage=2.8", "SupplyVoltage"}, {"ICacheSize", "needs values"},
        {"=1K", "MemBusAddrCode"},        {"ICacheSize=1000", "1K, 2K"},
        {"ICacheSize=1K2", "1K, 2K"},     {"ICacheSize=0x400", "1K, 2K"},
        {"SupplyVoltage=3.35", "4.1"},    {"SupplyVoltage=nan", "4.1"},
        {"CpuIBusCode=3", "Bi, Gr, In"},  {"ICacheSize=1K,,2K", "64K, all, none"},
        {"SupplyVoltage=", "4.1"},        {"CpuIBusCode=Bi,Gx", "Bi, Gr, In"},
        {"ICacheSize=all,1K", "128"},     {"ICacheSize=all,none", "'all' stands alone"},
    };
    for (const Case& c : cases) {
        SelectionGrid grid;
        // A row changed beforehand makes sure that a refusal keeps the caller's selection and does
        // not just fall back to the defaults.
        grid.selectAll(SupplyVoltage);
        const SelectionGrid before = grid;
        std::string error;
        EXPECT_FALSE(applySetOption(grid, c.option, error)) << c.option;
        EXPECT_NE(error.find(c.mustMention), std::string::npos) << c.option << ": " << error;
        // A list with a legal start, such as 1K,,2K, must not leave its first value applied.
        EXPECT_EQ(std::memcmp(grid.flags, before.flags, sizeof grid.flags), 0) << c.option;
    }
}

TEST(SetOption, TwoWordFormIsJoinedBeforeParsing) {
    using Args = std::vector<std::string>;
    // A name that already carries its values, as in --set ICacheSize=1K, takes no further word, or
    // p.c would be swallowed. After -- nothing is joined.
    struct Case {
        Args in, out;
    } const cases[] = {
        {{"simulate", "--set", "ICacheSize", "1K", "p.c"},
         {"simulate", "--set=ICacheSize=1K", "p.c"}},
        {{"--set", "ICacheSize=1K", "p.c"}, {"--set", "ICacheSize=1K", "p.c"}},
        {{"--set=ICacheSize", "1K,2K"}, {"--set=ICacheSize=1K,2K"}},
        {{"--set=ICacheSize=1K", "p.c"}, {"--set=ICacheSize=1K", "p.c"}},
        // Too few words, or an option where a name belongs: left for the parser to refuse.
        {{"p.c", "--set", "ICacheSize"}, {"p.c", "--set", "ICacheSize"}},
        {{"--set", "--quiet", "x"}, {"--set", "--quiet", "x"}},
        {{"--", "--set", "A", "B"}, {"--", "--set", "A", "B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinSetArguments(c.in), c.out) << c.in.size();
}

} // namespace
} // namespace corvida::cli

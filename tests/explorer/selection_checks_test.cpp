/*
 * Checks the warnings a selection gives before a job starts. Each test changes rows of a default
 * grid and asks selectionWarnings for the texts; two tests also call the helpers on the decoded
 * selection. Three things are warned about: a first cache choice that cannot be built, a row with
 * nothing selected, and a space too large for the progress counter. Which of them are reported
 * depends on the job.
 */
#include "core/selection_checks.h"
#include "model_host.h"

#include <gtest/gtest.h>

using namespace corvida;
using test::selectOnly;

TEST(SelectionChecks, NamesTheCacheWhoseFirstChoiceCannotBeBuilt) {
    struct Case {
        int sizeRow, lineRow, assocRow;
        std::initializer_list<int> sizes, lines, assocs;
        const char* expected; // nullptr: no warning
    };
    const Case cases[] = {
        // 128 < 64 x 4, although 256 would do: only the first choice counts.
        {ICacheSize, ICacheLine, ICacheAssoc, {0, 1}, {4}, {2}, "instruction cache (128, 64, 4)"},
        {DCacheSize, DCacheLine, DCacheAssoc, {0}, {4}, {2}, "data cache (128, 64, 4)"},
        {ICacheSize, ICacheLine, ICacheAssoc, {0}, {4}, {1}, nullptr},          // 128 = 64 x 2
        {DCacheSize, DCacheLine, DCacheAssoc, {1, 0}, {0, 4}, {0, 4}, nullptr}, // 128, 4, 1
    };
    for (const Case& c : cases) {
        // A new grid for each case, so the other cache keeps its default choice and adds no
        // warning of its own.
        SelectionGrid grid;
        selectOnly(grid, c.sizeRow, c.sizes);
        selectOnly(grid, c.lineRow, c.lines);
        selectOnly(grid, c.assocRow, c.assocs);
        const std::vector<std::string> warnings = selectionWarnings(grid, JobKind::Explore);
        // Simulate does not judge the first cache, so it stays silent even for the rows that make
        // Explore warn.
        EXPECT_TRUE(selectionWarnings(grid, JobKind::Simulate).empty());
        if (!c.expected) {
            // The text after << is evaluated only on failure, so front() is not called on an empty
            // vector.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.expected), std::string::npos) << warnings[0];
    }

    SelectionGrid both;
    // Relies on line size and associativity following the size of the same cache in the parameter
    // order.
    for (int base : {ICacheSize, DCacheSize}) {
        selectOnly(both, base, {0});
        selectOnly(both, base + 1, {4});
        selectOnly(both, base + 2, {4});
    }
    const auto caches = unrealisableFirstCaches(decodeSelection(both));
    ASSERT_EQ(caches.size(), 2u);
    EXPECT_STREQ(caches[0].name, "instruction cache");
    EXPECT_STREQ(caches[1].name, "data cache");
}

TEST(SelectionChecks, AnEmptyRowIsNamedAndNoCacheIsJudged) {
    SelectionGrid grid;
    // -1 means that every parameter has at least one value.
    EXPECT_EQ(firstUnselectedParameter(decodeSelection(grid)), -1);
    for (JobKind job : {JobKind::Simulate, JobKind::Explore, JobKind::Front})
        EXPECT_TRUE(selectionWarnings(grid, job).empty());

    // An instruction cache of 128 with lines of 64 would be warned about if it were judged; the
    // empty rows below prevent that.
    selectOnly(grid, ICacheSize, {0});
    selectOnly(grid, ICacheLine, {4});
    selectOnly(grid, ICacheAssoc, {4});
    grid.clearRow(CpuDBusAddrCode);
    grid.clearRow(SupplyVoltage);
    const SelectedValues selected = decodeSelection(grid);
    EXPECT_EQ(firstUnselectedParameter(selected), CpuDBusAddrCode);
    EXPECT_TRUE(unrealisableFirstCaches(selected).empty());
    // Every job names every empty row, in the parameters' order, and judges no cache.
    for (JobKind job : {JobKind::Simulate, JobKind::Explore, JobKind::Front}) {
        const std::vector<std::string> warnings = selectionWarnings(grid, job);
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0], "CpuDBusAddrCode has no selected value: nothing will be evaluated");
        // rfind with position 0 can match only at the start, so 0 means the warning begins with
        // this text.
        EXPECT_EQ(warnings[1].rfind("SupplyVoltage has no selected value", 0), 0u) << warnings[1];
    }
}

TEST(SelectionChecks, ASpaceBeyondTheProgressCounterIsSaidWithItsSize) {
    SelectionGrid grid;
    for (int p = 0; p < kParameterCount; ++p)
        grid.selectAll(p);
    const uint64_t size = spaceSize64(decodeSelection(grid));
    // Without a size above the 32-bit maximum the warning expected below would have no cause.
    ASSERT_GT(size, 4294967295u);
    const std::vector<std::string> warnings = selectionWarnings(grid, JobKind::Simulate);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "the selection spans " + std::to_string(size) +
                               " configurations, more than 4294967295 (what the 32-bit "
                               "progress counter holds): the progress total shown wraps around");
    // The front counts in steps of several configurations: its progress does not wrap.
    EXPECT_TRUE(selectionWarnings(grid, JobKind::Front).empty());
}

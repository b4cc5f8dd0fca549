/*
 * Drives an explorer against a model host that records each configuration handed to it and answers
 * with computed time and power, so counts, order and results can be checked exactly without a
 * simulator. Some tests run a whole exploration: nine clusters are enumerated and filtered, then
 * joined in eight merges until one set of Pareto points is left for the par rows. Others call
 * single steps directly, and these must decode the selection first. The rest cover stops, refused
 * configurations, empty rows and a program that leaves its code, each time checking that nothing
 * is carried into the next exploration.
 */
#include "core/selection_checks.h"
#include "explorer/explorer.h"
#include "model_host.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace corvida;
using test::ModelHost;
using test::selectOnly;

namespace {

// Index of a voltage in tenths within the voltage row.
int voltageIndex(int tenths) {
    // Column 0 is 1.0 V and each column adds a tenth, so 28 maps to 18.
    return tenths - 10;
}

// The host is declared first because the explorer's constructor already calls it. The sink
// captures this, so an object of this type must stay where it was built.
struct Exploration {
    ModelHost host;
    Explorer explorer{host};
    std::vector<std::string> internalErrors;
    Exploration() {
        explorer.setFailedCheckSink([this](const char* c) { internalErrors.push_back(c); });
    }
};

std::vector<uint32_t> totalIncrements(const ModelHost& host) {
    // setTotal(0) by the constructor and by Explore, then one step per cluster and merge.
    std::vector<uint32_t> steps;
    // Zero entries are resets, not steps. Totals of 0, 0, 2, 3 give the steps 2 and 1.
    for (size_t i = 1; i < host.totalSteps.size(); ++i)
        if (host.totalSteps[i] != 0) steps.push_back(host.totalSteps[i] - host.totalSteps[i - 1]);
    return steps;
}

} // namespace

TEST(Explore, DefaultSelectionEvaluatesTheOneConfigurationSeventeenTimes) {
    Exploration r;
    EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);
    EXPECT_EQ(r.host.openReportsCalls, 1);
    EXPECT_EQ(r.host.done(), 17u);
    EXPECT_EQ(r.host.total(), 17u);
    ASSERT_EQ(r.host.repRows.size(), 17u);
    for (const Configuration& c : r.host.repRows)
        EXPECT_EQ(c, defaultConfiguration());
    ASSERT_EQ(r.host.parRows.size(), 1u);
    EXPECT_EQ(r.host.parRows[0].config, defaultConfiguration());
    // The par row has to carry the model's values unchanged, hence the exact comparison of
    // doubles.
    const test::Measured m = test::defaultMeasure(defaultConfiguration());
    EXPECT_EQ(r.host.parRows[0].time, m.time);
    EXPECT_EQ(r.host.parRows[0].power, m.power);
    EXPECT_TRUE(r.explorer.clusters().empty());
    EXPECT_TRUE(r.internalErrors.empty());
}

TEST(Explore, VoltageOnlySelectionEvaluatesThirteenPlusMPlusThreeP) {
    struct Case {
        std::vector<int> tenths;
        std::map<int, double> powerOf; // tenths -> watts; time always falls with the voltage
        std::vector<int> survivors;    // in ascending time
    };
    // Third case, in ascending time: 40 has 2.0 W and stays, 33 equals it and goes, 27 needs more
    // and goes, 15 needs only 0.5 W and stays, 12 needs more than that and goes. That leaves {40,
    // 15}, and 13 + 5 + 3 * 2 = 24 evaluations.
    const Case cases[] = {
        {{28, 33}, {{28, 1.0}, {33, 2.0}}, {33, 28}},
        {{10, 20, 30, 41}, {{10, 1.0}, {20, 1.0}, {30, 1.0}, {41, 1.0}}, {41}},
        {{12, 15, 27, 33, 40}, {{12, 1.0}, {15, 0.5}, {27, 3.0}, {33, 2.0}, {40, 2.0}}, {40, 15}},
        {{23}, {{23, 4.0}}, {23}},
    };
    for (const Case& c : cases) {
        Exploration r;
        r.host.grid.clearRow(SupplyVoltage);
        for (int t : c.tenths)
            r.host.grid.select(SupplyVoltage, voltageIndex(t));
        // Time is the reciprocal of the voltage, so the highest voltage is the fastest. The at()
        // call throws for a voltage the case does not list, so a stray evaluation cannot pass
        // unnoticed.
        r.host.measure = [&c](const Configuration& config) {
            return test::Measured{1.0 / config[SupplyVoltage], c.powerOf.at(config[SupplyVoltage])};
        };
        EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);
        const uint32_t m = static_cast<uint32_t>(c.tenths.size());
        const uint32_t p = static_cast<uint32_t>(c.survivors.size());
        EXPECT_EQ(r.host.done(), 13 + m + 3 * p) << m << " voltages";
        EXPECT_EQ(r.host.total(), r.host.done());
        std::vector<int> parVoltages;
        for (const test::ParRow& row : r.host.parRows) {
            parVoltages.push_back(row.config[SupplyVoltage]);
            // Only the voltage may differ from the default, which shows that the merges brought
            // the other parameters through unchanged.
            Configuration expected = defaultConfiguration();
            expected[SupplyVoltage] = row.config[SupplyVoltage];
            EXPECT_EQ(row.config, expected);
        }
        EXPECT_EQ(parVoltages, c.survivors);
    }
}

TEST(Explore, MergesFollowTheFixedFirstInFirstOutSchedule) {
    Exploration r;
    selectOnly(r.host.grid, ICacheSize, {7, 8}); // 16K, 32K
    selectOnly(r.host.grid, SupplyVoltage, {voltageIndex(28), voltageIndex(33)});
    EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);

    // Nine clusters (i-cache 2, d-cache 1, six bus pairs 1 each, voltage 2), then the eight
    // merges: i$ x d$ = 2, three bus pairs 1 each, voltage x caches = 4, CPU buses 1, memory bus
    // x (caches, voltage) = 4, CPU buses x the rest = 4. All four points of merge 5 survive.
    EXPECT_EQ(totalIncrements(r.host),
              (std::vector<uint32_t>{2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 4, 1, 4, 4}));
    // The clusters cost 2 + 7 * 1 + 2 = 11 evaluations and the merges 2 + 1 + 1 + 1 + 4 + 1 + 4 +
    // 4 = 18.
    EXPECT_EQ(r.host.done(), 29u);
    EXPECT_EQ(r.host.total(), 29u);

    // Merge 5 takes the voltage cluster as c1 (outer loop) and the caches as c2, each in
    // ascending time: 3.3 V before 2.8 V, 32K before 16K.
    const size_t merge5 = 11 + 2 + 1 + 1 + 1;
    // The fifth merge starts at index 16 of the handed configurations: 11 from the clusters and 5
    // from the four merges before it.
    std::vector<std::pair<int, int>> order;
    for (size_t i = merge5; i < merge5 + 4; ++i)
        order.emplace_back(r.host.handed[i][SupplyVoltage], r.host.handed[i][ICacheSize]);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                         {33, 32768}, {33, 16384}, {28, 32768}, {28, 16384}}));

    ASSERT_EQ(r.host.parRows.size(), 4u);
    // Strictly falling power along rising time means that no row is beaten by another on both
    // counts.
    for (size_t i = 1; i < r.host.parRows.size(); ++i) {
        EXPECT_LE(r.host.parRows[i - 1].time, r.host.parRows[i].time);
        EXPECT_GT(r.host.parRows[i - 1].power, r.host.parRows[i].power);
    }
}

TEST(Explore, SimulateClusterRunsTheHighestNumberedParameterFastest) {
    Exploration r;
    selectOnly(r.host.grid, CpuIBusWidth, {0, 1, 2, 3}); // 4, 8, 16, 32
    selectOnly(r.host.grid, CpuIBusCode, {0, 1, 2});
    selectOnly(r.host.grid, SupplyVoltage, {voltageIndex(15), voltageIndex(33)});
    selectOnly(r.host.grid, DCacheSize, {3, 9}); // 1K, 64K
    // Explore is bypassed here, so the grid has to be turned into value lists by hand before a
    // cluster can be enumerated.
    r.explorer.decodeSelected();

    Cluster c;
    c.Add(CpuIBusWidth);
    c.Add(CpuIBusCode);
    ASSERT_TRUE(r.explorer.SimulateCluster(c));
    // Four widths times three codes. The two voltages and two data cache sizes add nothing,
    // because they lie outside the cluster.
    EXPECT_EQ(r.host.total(), 12u);
    EXPECT_EQ(r.host.done(), 12u);
    ASSERT_EQ(r.host.handed.size(), 12u);
    ASSERT_EQ(c.points.size(), 12u);
    // The evaluation at position i has width index i / 3 and code index i % 3, so position 4 is
    // width 8 with code 1.
    size_t i = 0;
    for (int width : {4, 8, 16, 32}) {
        for (int code : {0, 1, 2}) {
            Configuration expected = defaultConfiguration();
            expected[CpuIBusWidth] = width;
            expected[CpuIBusCode] = code;
            expected[DCacheSize] = 1024; // every other parameter at its first selected value
            expected[SupplyVoltage] = 15;
            EXPECT_EQ(r.host.handed[i], expected) << i;
            ++i;
        }
    }
    // The selection is decoded, not changed, by the enumeration.
    EXPECT_EQ(r.explorer.selected()[CpuIBusWidth].count, 4u);
    EXPECT_EQ(r.explorer.selected()[SupplyVoltage].values[0], 15);
}

TEST(Explore, EqualTimesOfBusCodesKeepTheirEvaluationOrderInTheFilter) {
    struct Case {
        double bi, gr, in;
        std::vector<int> kept;
    };
    // Every point has the same time, so only the order of evaluation decides what the filter sees
    // first. With powers 2, 3, 1 the first point stays, the second needs more and goes, and the
    // third needs less and stays. A sort that reordered equal times could put the third first and
    // lose the first.
    const Case cases[] = {
        {3, 2, 1, {Bi, Gr, In}}, {1, 2, 3, {Bi}}, {2, 3, 1, {Bi, In}},
        {2, 1, 1, {Bi, Gr}},     {2, 2, 2, {Bi}},
    };
    for (const Case& c : cases) {
        Exploration r;
        selectOnly(r.host.grid, CpuIBusCode, {0, 1, 2});
        r.host.measure = [&c](const Configuration& config) {
            // The code's value is used directly as the array index, so the three selected codes
            // have to be 0, 1 and 2.
            const double power[] = {c.bi, c.gr, c.in};
            return test::Measured{1.0, power[config[CpuIBusCode]]};
        };
        r.explorer.decodeSelected();
        Cluster cluster;
        cluster.Add(CpuIBusWidth);
        cluster.Add(CpuIBusCode);
        ASSERT_TRUE(r.explorer.SimulateCluster(cluster));
        // Filters the cluster's points in place, so the survivors are read from the same object.
        r.explorer.ParetoFilter(cluster);
        std::vector<int> kept;
        for (const Point& p : cluster.points)
            kept.push_back(p.config[CpuIBusCode]);
        EXPECT_EQ(kept, c.kept) << c.bi << " " << c.gr << " " << c.in;
    }
}

TEST(Explore, CombineClustersTakesEachHalfFromItsClusterAndRunsEveryPairAnew) {
    Exploration r;
    selectOnly(r.host.grid, MemBusWidth, {1, 2}); // first selected: 8
    r.explorer.decodeSelected();

    Cluster caches;
    for (int k : {0, 1, 2})
        caches.Add(k);
    Cluster voltage;
    voltage.Add(SupplyVoltage);
    Configuration a = defaultConfiguration();
    a[ICacheSize] = 128;
    a[ICacheLine] = 64; // 128 < 64 x 4: refused by the platform
    a[ICacheAssoc] = 4;
    a[DCacheSize] = 1; // outside both clusters: replaced by the first selected value
    Configuration b = defaultConfiguration();
    b[ICacheSize] = 4096;
    // Points are planted by hand in place of a simulated cluster, which lets them hold values that
    // a combination must ignore.
    caches.points = {Point{9, 9, a}, Point{9, 9, b}};
    Configuration v1 = defaultConfiguration();
    v1[SupplyVoltage] = 20;
    v1[ICacheSize] = 1; // inside c1's parameters: c1's value wins
    Configuration v2 = defaultConfiguration();
    v2[SupplyVoltage] = 40;
    voltage.points = {Point{9, 9, v1}, Point{9, 9, v2}};

    ASSERT_TRUE(r.explorer.CombineClusters(caches, voltage));
    // Two points times two points. The two refused pairs are included in both counters.
    EXPECT_EQ(r.host.total(), 4u);
    EXPECT_EQ(r.host.done(), 4u);
    ASSERT_EQ(r.host.handed.size(), 4u);
    std::vector<std::pair<int, int>> pairs;
    for (const Configuration& c : r.host.handed) {
        pairs.emplace_back(c[ICacheSize], c[SupplyVoltage]);
        EXPECT_EQ(c[DCacheSize], 32768);
        EXPECT_EQ(c[MemBusWidth], 8);
    }
    EXPECT_EQ(pairs,
              (std::vector<std::pair<int, int>>{{128, 20}, {128, 40}, {4096, 20}, {4096, 40}}));
    // Two pairs refused; the accepted two carry fresh measurements, not the halves' 9 and 9.
    ASSERT_EQ(caches.points.size(), 2u);
    for (const Point& p : caches.points) {
        const test::Measured m = test::defaultMeasure(p.config);
        EXPECT_EQ(p.time, m.time);
        EXPECT_EQ(p.power, m.power);
    }
    EXPECT_EQ(voltage.points.size(), 2u);
    EXPECT_EQ(voltage.points.front().config, v1);
}

TEST(Explore, AStopInsideACombinationLeavesTheFirstClustersPoints) {
    Exploration r;
    std::atomic<bool> stop{false};
    r.host.stopFlag = &stop;
    // The combination has two pairs and the stop falls in the second, so one new point has already
    // been measured. It must not show up in the first cluster, whose planted points stay as they
    // were.
    r.host.stopAt = 2;
    r.explorer.decodeSelected();
    Cluster c1;
    c1.Add(SupplyVoltage);
    c1.points = {Point{1, 2, defaultConfiguration()}, Point{3, 4, defaultConfiguration()}};
    Cluster c2;
    c2.Add(ICacheSize);
    c2.points = {Point{5, 6, defaultConfiguration()}};
    EXPECT_FALSE(r.explorer.CombineClusters(c1, c2));
    ASSERT_EQ(c1.points.size(), 2u);
    EXPECT_EQ(c1.points.front().time, 1.0);
}

TEST(Explore, UnrealisableFirstInstructionCacheLeavesNoParetoPoint) {
    Exploration r;
    selectOnly(r.host.grid, ICacheSize, {0, 1}); // 128, 256
    selectOnly(r.host.grid, ICacheLine, {4});    // 64
    selectOnly(r.host.grid, ICacheAssoc, {2});   // 4: 128 < 256 but 256 = 256
    EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);

    // Only the instruction cache's own cluster reaches a realisable configuration.
    ASSERT_EQ(r.host.repRows.size(), 1u);
    EXPECT_EQ(r.host.repRows[0][ICacheSize], 256);
    EXPECT_TRUE(r.host.parRows.empty());
    EXPECT_EQ(r.host.done(), r.host.total());
    // The instruction cache cluster tries two sizes and the eight others one configuration each.
    // Refused ones count, and a merge with an empty side adds 0.
    EXPECT_EQ(r.host.done(), 2u + 8u); // the merges find no pairs: every one has an empty side
    // Every filter after the first finds an empty set; that is reported once, and the
    // exploration still runs to its end.
    EXPECT_EQ(r.internalErrors, std::vector<std::string>{"c.points.size()"});
    EXPECT_TRUE(r.explorer.clusters().empty());

    // The next exploration reports it afresh.
    EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);
    EXPECT_EQ(r.internalErrors.size(), 2u);
}

TEST(Explore, AnEmptyRowEndsAtOnceWithHeadersOnlyAndZeroCounters) {
    Exploration r;
    selectOnly(r.host.grid, SupplyVoltage, {0, 1});
    // This first run leaves rows and non-zero counters behind, so the zeros expected below can
    // only come from a reset.
    ASSERT_EQ(r.explorer.Explore(), ExploreOutcome::Finished);
    ASSERT_GT(r.host.done(), 0u);

    for (int p : {ICacheSize, MemBusCode, SupplyVoltage}) {
        SelectionGrid saved = r.host.grid;
        r.host.grid.clearRow(p);
        // A row that already uses every column has no spare one to select, hence the guard.
        // Elsewhere the extra mark makes the grid row non-empty while its decoded list stays
        // empty, and the exploration must go by the latter.
        if (valueCount(p) < kMaxValueCount)
            r.host.grid.select(p, valueCount(p)); // a column the decoding ignores
        EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::EmptySelection);
        EXPECT_TRUE(r.host.handed.empty());
        EXPECT_TRUE(r.host.parRows.empty());
        EXPECT_EQ(r.host.total(), 0u);
        EXPECT_EQ(r.host.done(), 0u);
        EXPECT_TRUE(r.explorer.clusters().empty());
        // Puts the row back so that each pass has exactly one empty row.
        r.host.grid = saved;
    }
    // One finished exploration and three with an empty row: the reports are reopened even when
    // there is nothing to evaluate.
    EXPECT_EQ(r.host.openReportsCalls, 4);
}

TEST(Explore, StopEndsAtOnceAndTheNextExplorationStartsAfresh) {
    // Shared by the reference host and each stopped one, because the comparisons below make sense
    // only for identical selections.
    const auto wideSelection = [](SelectionGrid& g) {
        selectOnly(g, ICacheSize, {6, 7, 8});
        selectOnly(g, DCacheLine, {1, 2});
        selectOnly(g, MemBusCode, {0, 1, 2});
        selectOnly(g, SupplyVoltage, {5, 18, 23});
    };
    ModelHost freshHost;
    wideSelection(freshHost.grid);
    Explorer fresh(freshHost);
    ASSERT_EQ(fresh.Explore(), ExploreOutcome::Finished);
    const size_t evaluations = freshHost.handed.size();
    // The clusters alone cost 3 + 2 + 3 + 5 * 1 + 3 = 16 evaluations, so with more than 30 in all,
    // a stop three before the end is certain to fall inside a merge.
    ASSERT_GT(evaluations, 30u);

    // Stops in the first cluster, in a later cluster, and inside the merges.
    for (size_t stopAt : {size_t{1}, size_t{5}, evaluations - 3}) {
        Exploration r;
        wideSelection(r.host.grid);
        std::atomic<bool> stop{false};
        // The host raises the same flag that is passed to Explore, which imitates a stop arriving
        // in the middle of an evaluation.
        r.host.stopFlag = &stop;
        r.host.stopAt = stopAt;
        EXPECT_EQ(r.explorer.Explore(&stop), ExploreOutcome::Stopped);
        EXPECT_EQ(r.host.handed.size(), stopAt) << "nothing is evaluated after the stop";
        EXPECT_EQ(r.host.repRows.size(), stopAt - 1) << "the cut run writes no row";
        EXPECT_EQ(r.host.done(), stopAt - 1) << "the cut run is not counted as done";
        EXPECT_TRUE(r.host.parRows.empty());

        // The flag is lowered here by the caller, and the host is detached from it so that it
        // cannot raise it again in the second run.
        stop = false;
        r.host.stopFlag = nullptr;
        EXPECT_EQ(r.explorer.Explore(&stop), ExploreOutcome::Finished);
        // Comparing the whole sequence, not just the counts, would expose points or clusters left
        // over from the stopped run.
        EXPECT_EQ(r.host.handed, freshHost.handed);
        EXPECT_EQ(r.host.repRows, freshHost.repRows);
        ASSERT_EQ(r.host.parRows.size(), freshHost.parRows.size());
        for (size_t i = 0; i < freshHost.parRows.size(); ++i)
            EXPECT_EQ(r.host.parRows[i].config, freshHost.parRows[i].config);
        EXPECT_EQ(r.host.total(), freshHost.total());
        EXPECT_EQ(r.host.done(), freshHost.done());
    }
}

TEST(Explore, AProgramThatLeavesItsCodeEndsTheExplorationWithoutParRows) {
    Exploration r;
    selectOnly(r.host.grid, SupplyVoltage, {0, 1, 2});
    // The first clusters have one configuration each, so the fourth evaluation belongs to the
    // fourth cluster, well before the voltages are reached. The three earlier runs keep their rep
    // rows.
    r.host.leftCodeAt = 4;
    EXPECT_EQ(r.explorer.Explore(), ExploreOutcome::LeftCode);
    EXPECT_EQ(r.host.handed.size(), 4u);
    EXPECT_EQ(r.host.repRows.size(), 3u);
    EXPECT_TRUE(r.host.parRows.empty());
}

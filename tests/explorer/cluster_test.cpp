/*
 * Pins down how a cluster behaves as a set of parameter indices that also carries evaluated
 * points, and which clusters an explorer starts from. Two helpers turn index lists into clusters
 * and back, so each expectation reads as a plain list. The partition check needs a host only
 * because an explorer is constructed on one; nothing is evaluated.
 */
#include "core/selection.h"
#include "explorer/cluster.h"
#include "explorer/explorer.h"
#include "model_host.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvida;

namespace {

Cluster clusterOf(std::initializer_list<int> params) {
    Cluster c;
    for (int p : params)
        c.Add(p);
    return c;
}

// Scans the indices upwards, so the result is ascending whatever the order of insertion.
std::vector<int> paramsOf(const Cluster& c) {
    std::vector<int> result;
    for (int k = 0; k < kParameterCount; ++k)
        if (c.Contains(k)) result.push_back(k);
    return result;
}

} // namespace

TEST(Cluster, IsDisjointIsSymmetricAndFailsOnOneSharedParameter) {
    struct Case {
        std::initializer_list<int> a, b;
        bool disjoint;
    };
    const Case cases[] = {
        {{}, {}, true},          {{0, 1, 2}, {}, true},     {{0, 1, 2}, {3, 4, 5}, true},
        {{0, 1, 2}, {2}, false}, {{18}, {0, 5, 18}, false}, {{6, 7}, {8, 9}, true},
    };
    for (const Case& c : cases) {
        const Cluster a = clusterOf(c.a);
        const Cluster b = clusterOf(c.b);
        EXPECT_EQ(a.IsDisjoint(b), c.disjoint);
        EXPECT_EQ(b.IsDisjoint(a), c.disjoint);
    }
}

TEST(Cluster, UnionAddsFlagsOnlyAndClearEmptiesPointsToo) {
    Cluster a = clusterOf({0, 1});
    a.points.push_back(Point{1.0, 2.0, {}});
    Cluster b = clusterOf({1, 18});
    b.points.push_back(Point{3.0, 4.0, {}});
    b.points.push_back(Point{5.0, 6.0, {}});

    a.Union(Cluster{});
    EXPECT_EQ(paramsOf(a), (std::vector<int>{0, 1}));
    a.Union(b);
    EXPECT_EQ(paramsOf(a), (std::vector<int>{0, 1, 18}));
    ASSERT_EQ(a.points.size(), 1u);
    EXPECT_EQ(a.points.front().time, 1.0);
    EXPECT_EQ(b.points.size(), 2u);

    // The copy is taken before Clear, so it shows that copies share neither flags nor points with
    // their source.
    Cluster copy = a;
    a.Clear();
    EXPECT_TRUE(paramsOf(a).empty());
    EXPECT_TRUE(a.points.empty());
    EXPECT_EQ(paramsOf(copy), (std::vector<int>{0, 1, 18}));
    EXPECT_EQ(copy.points.size(), 1u);
}

TEST(Cluster, BuildClustersGivesTheFixedPartitionInOrder) {
    test::ModelHost host;
    Explorer explorer(host);
    explorer.BuildClusters();
    const std::vector<std::vector<int>> expected = {
        {0, 1, 2}, {3, 4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18},
    };
    ASSERT_EQ(explorer.clusters().size(), expected.size());
    size_t i = 0;
    for (const Cluster& c : explorer.clusters()) {
        EXPECT_EQ(paramsOf(c), expected[i]) << "cluster " << i;
        EXPECT_TRUE(c.points.empty());
        size_t j = 0;
        for (const Cluster& other : explorer.clusters()) {
            // The increment sits inside the test so that j also advances on the skipped pass. A
            // non-empty cluster is never disjoint from itself, hence the skip.
            if (j++ != i) {
                EXPECT_TRUE(c.IsDisjoint(other));
            }
        }
        ++i;
    }
}

/*
 * Runs paretoFilter on short lists of time and power pairs and compares the survivors, in order,
 * with a table. The filter sorts by time, keeping the input order of equal times, and drops a
 * point when one before it has the same power or less. The helper tags points on the way in and
 * reads the tags back afterwards.
 */
#include "explorer/pareto.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using corvida::paretoFilter;
using corvida::Point;

namespace {

using TimePower = std::pair<double, double>;

// Each point carries its input position in its configuration, so a test can tell equal points
// apart.
std::vector<std::pair<TimePower, int>> filtered(const std::vector<TimePower>& in) {
    std::list<Point> points;
    int tag = 0;
    for (const TimePower& tp : in) {
        Point p{tp.first, tp.second, {}};
        p.config[0] = tag++;
        points.push_back(p);
    }
    // The list is changed in place: what is left in it is the result, in time order.
    paretoFilter(points);
    std::vector<std::pair<TimePower, int>> out;
    for (const Point& p : points)
        out.push_back({{p.time, p.power}, p.config[0]});
    return out;
}

} // namespace

TEST(ParetoFilter, KeepsThePointsNoEarlierPointEqualsOrBeatsInPower) {
    struct Case {
        const char* what;
        std::vector<TimePower> in;
        std::vector<std::pair<TimePower, int>> out; // survivors with their input position
    };
    // In the unsorted case the order becomes (1,5), (2,2), (3,1), (4,3). Power falls to 1 at the
    // third point, so (4,3) goes and the tags left are 1, 2, 0.
    const Case cases[] = {
        {"dominated in power at equal power",
         {{1, 5}, {2, 5}, {2, 4}, {3, 1}},
         {{{1, 5}, 0}, {{2, 4}, 2}, {{3, 1}, 3}}},
        {"equal time, falling power: both stay", {{2, 4}, {2, 3}}, {{{2, 4}, 0}, {{2, 3}, 1}}},
        {"equal time, rising power: the later goes", {{2, 3}, {2, 4}}, {{{2, 3}, 0}}},
        {"equal points: the first stays", {{2, 3}, {2, 3}, {2, 3}}, {{{2, 3}, 0}}},
        {"a single point stays", {{7, 7}}, {{{7, 7}, 0}}},
        {"empty stays empty", {}, {}},
        {"unsorted input is sorted by time first",
         {{3, 1}, {1, 5}, {2, 2}, {4, 3}},
         {{{1, 5}, 1}, {{2, 2}, 2}, {{3, 1}, 0}}},
        {"equal time sorted stably behind an earlier time",
         {{2, 4}, {1, 6}, {2, 3}, {2, 5}},
         {{{1, 6}, 1}, {{2, 4}, 0}, {{2, 3}, 2}}},
        {"a faster point with higher power removes nothing",
         {{1, 9}, {2, 8}, {3, 7}},
         {{{1, 9}, 0}, {{2, 8}, 1}, {{3, 7}, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(c.in), c.out) << c.what;
}

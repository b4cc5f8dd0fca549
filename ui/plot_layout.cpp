/*
 * Turns the loaded point sets into series ready to draw, without touching a widget or the chart.
 * analysePlotData has to run first, because layoutPlot multiplies times and powers by the unit
 * scales it leaves in the data. layoutPlot then goes over the configurations twice: once for the
 * axis ranges, once to share them out into series and thin those above their budget, on a grid
 * that needs the finished ranges. A stop heard in either pass returns the layout as far as it got,
 * with `complete` still false.
 */
#include "plot_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_set>

namespace corvida::ui {

namespace {

double plotted(double v, bool log) {
    return log ? std::log10(v) : v;
}

// Progress is told (and a stop heard) once per this many points.
constexpr size_t kStride = 1 << 16;

} // namespace

// Log ranges need a positive `low`; layoutPlot leaves other values out before calling. There 3 to
// 250 becomes 1 to 1000, and a lone 100, whose floor and ceiling are the same decade, becomes 100
// to 1000. The negated comparison sends NaN to the fallback range as well.
QPointF axisRange(double low, double high, bool log) {
    if (!(low <= high)) return {0, 1};
    if (log) {
        const double from = std::pow(10.0, std::floor(std::log10(low)));
        double to = std::pow(10.0, std::ceil(std::log10(high)));
        if (to <= from) to = from * 10;
        return {from, to};
    }
    // Five percent on either side: 10 to 30 becomes 9 to 31. When low equals high the margin comes
    // from the value itself, so a lone 20 gives 19 to 21, and 1e-12 still leaves a span when that
    // value is 0.
    double margin = (high - low) * 0.05;
    if (margin <= 0) margin = std::max(std::abs(high) * 0.05, 1e-12);
    // Times and powers are never negative: keep the axis from pretending otherwise.
    const double from = low >= 0 ? std::max(0.0, low - margin) : low - margin;
    return {from, high + margin};
}

void analysePlotData(PlotData& data) {
    // The maxima run over all three sets, so that the configurations and both fronts share one
    // unit per axis.
    double longest = 0, strongest = 0;
    for (const PlotSet& set : data.sets)
        for (const PlotPoint& p : set.points)
            longest = std::max(longest, p.time), strongest = std::max(strongest, p.power);
    data.timeUnit = timeUnit(longest);
    data.powerUnit = powerUnit(strongest);

    // One pass: each parameter's first value, and whether another one turns up.
    const std::vector<PlotPoint>& points = data.set(PointSet::All).points;
    bool seen = false, varies[kParameterCount] = {};
    Configuration first{};
    for (const PlotPoint& p : points) {
        if (!p.hasConfiguration) continue;
        if (!seen) {
            first = p.configuration, seen = true;
            continue;
        }
        // Comparing with the first value is enough: a parameter that equals it in each row has one
        // value. For 2, 2, 4 the flag turns true at the 4 and the |= keeps it so.
        for (int k = 0; k < kParameterCount; ++k)
            varies[k] |= p.configuration[k] != first[k];
    }
    // Emptied first so that a repeated call does not list a parameter twice.
    data.colourChoices.clear();
    for (int k = 0; k < kParameterCount; ++k)
        if (varies[k]) data.colourChoices.push_back(k);
}

PlotLayout layoutPlot(const PlotData& data, const PlotOptions& options,
                      const std::function<bool(int permille)>& keepGoing) {
    PlotLayout layout;
    layout.options = options;
    const bool log = options.log;
    const double timeScale = data.timeUnit.scale, powerScale = data.powerUnit.scale;
    size_t total = 0, done = 0;
    for (const PlotSet& s : data.sets)
        total += s.points.size();
    total = std::max<size_t>(total * 2, 1); // the ranges, then the series
    // Calls keepGoing when `done` crosses a multiple of kStride, for instance from 65535 to 65536,
    // and otherwise costs a division. One large count makes a single call however many multiples
    // it crosses. The cap of 999 leaves 1000 to the finished layout.
    auto tick = [&](size_t count) {
        const size_t before = done / kStride;
        done += count;
        if (!keepGoing || done / kStride == before) return true;
        return keepGoing(static_cast<int>(std::min<size_t>(999, done * 1000 / total)));
    };

    // Opposite infinities let the first point set both ends. Without any point low stays above
    // high, which axisRange answers with 0 to 1.
    double tMin = std::numeric_limits<double>::infinity(), tMax = -tMin, pMin = tMin, pMax = -tMin;
    for (const PlotSet& s : data.sets)
        for (const PlotPoint& p : s.points) {
            if (!tick(1)) return layout;
            const double t = p.time * timeScale, w = p.power * powerScale;
            if (log && (t <= 0 || w <= 0)) continue; // no place on a logarithmic axis
            tMin = std::min(tMin, t), tMax = std::max(tMax, t);
            pMin = std::min(pMin, w), pMax = std::max(pMax, w);
        }
    layout.timeRange = axisRange(tMin, tMax, log);
    layout.powerRange = axisRange(pMin, pMax, log);

    // Call it once the indices are final: entry n of `points` is the place of entry n of
    // `indices`.
    auto place = [&](SeriesLayout& series, const PlotSet& set) {
        series.points.reserve(static_cast<qsizetype>(series.indices.size()));
        for (size_t i : series.indices)
            series.points.append(
                QPointF(set.points[i].time * timeScale, set.points[i].power * powerScale));
    };

    // Every configuration, in one colour or one series per value of the chosen parameter.
    const PlotSet& all = data.set(PointSet::All);
    const int colour = options.colourParameter;
    if (colour < 0) {
        SeriesLayout series;
        series.indices.resize(all.points.size());
        std::iota(series.indices.begin(), series.indices.end(), size_t{0});
        layout.all.push_back(std::move(series));
    } else {
        // The key order becomes the series order: false sorts before true, then values ascend.
        // Rows without a configuration share the value 0 and so form one group. Indices stay in
        // file order within a group, which the thinning below relies on.
        std::map<std::pair<bool, int32_t>, std::vector<size_t>> groups; // unknown ones first
        for (size_t i = 0; i < all.points.size(); ++i) {
            const PlotPoint& p = all.points[i];
            groups[{p.hasConfiguration, p.hasConfiguration ? p.configuration[colour] : 0}]
                .push_back(i);
        }
        for (auto& [key, indices] : groups) {
            SeriesLayout series;
            series.hasValue = key.first;
            series.value = key.second;
            series.indices = std::move(indices);
            layout.all.push_back(std::move(series));
        }
    }
    // Every series of the configurations gets an equal share of the budget.
    const size_t budget = options.budget / std::max<size_t>(1, layout.all.size());
    // With a budget of 8000 and four series, each gets 2000 points and a grid of 44 cells a side,
    // the square root rounded down.
    const auto cellsPerSide = static_cast<int64_t>(std::sqrt(double(budget)));
    // The grid is laid over logarithms on log axes, so that its cells are equally large on the
    // screen.
    const double t0 = plotted(layout.timeRange.x(), log), t1 = plotted(layout.timeRange.y(), log);
    const double p0 = plotted(layout.powerRange.x(), log), p1 = plotted(layout.powerRange.y(), log);
    for (SeriesLayout& series : layout.all) {
        // Taken before thinning, which cuts `indices` down to the drawn points.
        series.count = series.indices.size();
        if (series.indices.size() > budget) {
            layout.thinned = true;
            // One point per cell of a grid over the plotted ranges, the first in file order.
            std::unordered_set<int64_t> cells;
            std::vector<size_t> drawn;
            for (size_t i : series.indices) {
                if (!tick(1)) return layout;
                const PlotPoint& p = all.points[i];
                const auto cx = static_cast<int64_t>((plotted(p.time * timeScale, log) - t0) /
                                                     (t1 - t0) * double(cellsPerSide));
                const auto cy = static_cast<int64_t>((plotted(p.power * powerScale, log) - p0) /
                                                     (p1 - p0) * double(cellsPerSide));
                // A value at the very end of a range gets the index cellsPerSide, so a row of the
                // key needs one more slot: with 44 a side, cell (2, 44) is 134 and (3, 0) is 135.
                // insert reports whether the cell was still empty.
                if (cells.insert(cx * (cellsPerSide + 1) + cy).second) drawn.push_back(i);
            }
            series.indices = std::move(drawn);
        } else if (!tick(series.indices.size())) {
            return layout;
        }
        place(series, all);
    }

    // The par file's front, ordered by time; the exact front in file order (ascending time).
    const PlotSet& front = data.set(PointSet::Pareto);
    layout.pareto.set = PointSet::Pareto;
    layout.pareto.count = front.points.size();
    layout.pareto.indices.resize(front.points.size());
    std::iota(layout.pareto.indices.begin(), layout.pareto.indices.end(), size_t{0});
    // Sorts the indices and leaves the shared data as it is; points with equal times keep their
    // file order.
    std::stable_sort(
        layout.pareto.indices.begin(), layout.pareto.indices.end(),
        [&](size_t a, size_t b) { return front.points[a].time < front.points[b].time; });
    place(layout.pareto, front);
    const PlotSet& exact = data.set(PointSet::Exact);
    layout.exact.set = PointSet::Exact;
    layout.exact.count = exact.points.size();
    layout.exact.indices.resize(exact.points.size());
    std::iota(layout.exact.indices.begin(), layout.exact.indices.end(), size_t{0});
    place(layout.exact, exact);
    // Reached when no tick asked to stop. The answer to the last call is ignored, as nothing is
    // left to stop.
    layout.complete = true;
    if (keepGoing) keepGoing(1000);
    return layout;
}

} // namespace corvida::ui

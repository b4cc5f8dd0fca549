#pragma once
// Where the plot's points go, worked out off the interface thread: the axes' units and ranges,
// which configurations each series draws (thinned to a budget beyond which the chart slows
// down) and their places in plotted units. The interface thread only hands the result to the
// chart.

#include "plot_data.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <vector>

namespace corvida::ui {

// The chart keeps one graphics item per point and slows down badly beyond some thousands of
// them: above this many, the configurations are thinned to one point per cell of a grid over
// the plotted ranges (the legend and the title still count every configuration).
constexpr size_t kMaxDrawnPoints = 8000;

// Everything read from the files, and what follows from it alone. Never changed once analysed,
// so that pool threads may lay it out while the interface shows it.
struct PlotData {
    PlotSet sets[3];
    AxisUnit timeUnit, powerUnit;
    // The parameters that take more than one value among the configurations.
    std::vector<int> colourChoices;

    const PlotSet& set(PointSet which) const { return sets[static_cast<int>(which)]; }
};

// Fills in the units and the colour choices.
void analysePlotData(PlotData& data);

struct PlotOptions {
    bool log = false;
    int colourParameter = -1; // -1: one colour
    size_t budget = kMaxDrawnPoints;

    bool operator==(const PlotOptions&) const = default;
};

// One series: which points of a set it draws and where.
struct SeriesLayout {
    PointSet set = PointSet::All;
    // Coloured series: the parameter's value of the group, or none when the rows do not say.
    bool hasValue = false;
    int32_t value = 0;
    size_t count = 0;            // configurations the series stands for
    std::vector<size_t> indices; // drawn ones, into the set's points
    QList<QPointF> points;       // drawn ones, in the axes' units
};

struct PlotLayout {
    PlotOptions options;
    // The axes' ranges (before the chart rounds them), in the axes' units.
    QPointF timeRange, powerRange;
    std::vector<SeriesLayout> all; // one, or one per value of the colour parameter
    SeriesLayout pareto;           // ordered by time, for the line that joins them
    SeriesLayout exact;
    bool thinned = false;
    bool complete = false; // false when stopped part way
};

// Lays out `data`. `keepGoing` (optional) hears thousandths done and returns false to stop;
// the layout is then incomplete.
PlotLayout layoutPlot(const PlotData& data, const PlotOptions& options,
                      const std::function<bool(int permille)>& keepGoing = {});

// The range of an axis: linear with a margin, or whole decades.
QPointF axisRange(double low, double high, bool log);

} // namespace corvida::ui

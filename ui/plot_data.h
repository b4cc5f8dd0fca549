#pragma once
// What the plot shows, taken from the result files as they are: every simulated configuration
// (rep file), the Pareto-optimal ones the exploration wrote (par file), and the exact front when
// one was computed (front file). Nothing here recomputes a front.

#include "result_table.h"

#include <string>
#include <vector>

namespace corvida::ui {

struct PlotPoint {
    double time = 0;  // seconds
    double power = 0; // watts
    size_t row = 0;   // data row of its file (0-based)
    bool hasConfiguration = false;
    Configuration configuration;
};

enum class PointSet { All, Pareto, Exact };

struct PlotSet {
    std::vector<PlotPoint> points;
    bool present = false; // the file was given and read (it may hold no rows)
};

// The points of a table: rows whose time and power read as finite numbers, in file order.
PlotSet plotSet(const ResultTable& table);

// A unit for an axis: the values are multiplied by `scale` and shown with `symbol`.
struct AxisUnit {
    double scale = 1;
    const char* symbol = "";
};
// The largest of s, ms, us, ns in which `largest` is at least 1.
AxisUnit timeUnit(double largest);
// The largest of W, mW, uW, nW in which `largest` is at least 1.
AxisUnit powerUnit(double largest);

// The largest of J, mJ, uJ, nJ in which `largest` is at least 1.
AxisUnit energyUnit(double largest);

// "4.567 ms" with four significant digits.
std::string formatWithUnit(double value, const AxisUnit& unit);

// The plotted data as CSV: one row per point, with the set it belongs to ("all", "pareto",
// "exact"), the 19 parameters as their dialog labels, and the power and time in their shortest
// exact form.
std::string plotCsv(const PlotSet& all, const PlotSet& pareto, const PlotSet& exact);

} // namespace corvida::ui

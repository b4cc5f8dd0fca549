/*
 * Reads a par file back into rows and measures how close they come to an exact front. Reading is
 * strict: a wrong header or one malformed row fails the whole file. The comparison matches rows to
 * front points by their full configuration, then computes the dominated area of both sets against
 * the same reference point, so the two areas can be divided.
 */
#include "explorer/front_compare.h"

#include "core/report_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace corvida {
namespace {

// Field k (14 characters) of a row, without its padding.
bool field(const std::string& line, int k, std::string& out) {
    // A line too short for column k fails here, and a column of blanks is erased completely and
    // fails at the end.
    if (line.size() < static_cast<size_t>((k + 1) * kFieldWidth)) return false;
    out = line.substr(k * kFieldWidth, kFieldWidth);
    out.erase(0, out.find_first_not_of(' '));
    return !out.empty();
}

bool parseRow(const std::string& line, ParRow& row) {
    std::string f;
    for (int p = ICacheSize; p <= DCacheAssoc; ++p) {
        // The extra %c catches text after the number: "8" converts one item and passes, "8x"
        // converts two and is refused.
        int v = 0;
        char tail = 0;
        if (!field(line, p, f) || std::sscanf(f.c_str(), "%d%c", &v, &tail) != 1) return false;
        row.config[p] = v;
    }
    // Columns 6 to 8 hold one bus each as width(code)/width(code), which fill four consecutive
    // parameters; b = 1 and k = 2 give CpuIBusWidth + 6.
    for (int b = 0; b < 3; ++b) {
        int v[4];
        char tail = 0;
        if (!field(line, 6 + b, f) ||
            std::sscanf(f.c_str(), "%d(%d)/%d(%d)%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
            return false;
        for (int k = 0; k < 4; ++k)
            row.config[CpuIBusWidth + 4 * b + k] = v[k];
    }
    double figures[3];
    for (int k = 0; k < 3; ++k) {
        char tail = 0;
        if (!field(line, 9 + k, f) || std::sscanf(f.c_str(), "%lf%c", &figures[k], &tail) != 1)
            return false;
    }
    // The configuration keeps the voltage in tenths, so a printed 3.3 becomes 33; rounding absorbs
    // a product just off the whole number.
    row.config[SupplyVoltage] = static_cast<int32_t>(std::lround(figures[0] * 10));
    row.power = figures[1];
    row.time = figures[2];
    return true;
}

} // namespace

bool readParFile(const std::string& path, std::vector<ParRow>& rows, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line) || line != parHeader()) {
        error = path + " does not begin with the par file's header";
        return false;
    }
    rows.clear();
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        ParRow row;
        if (!parseRow(line, row)) {
            error = path + ":" + std::to_string(number) + ": not a par row";
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

double dominatedArea(std::vector<TimePower> points, double refTime, double refPower) {
    std::sort(points.begin(), points.end(), [](const TimePower& a, const TimePower& b) {
        return a.time < b.time || (a.time == b.time && a.power < b.power);
    });
    // Along ascending time only points with a new lowest power add area: a strip from their
    // time to the next such point's (or the reference) time.
    double area = 0, lowest = refPower;
    // With points (1,5), (2,3), (3,4) and reference (4,6), the first adds 1 * 1, the second 2 * 3
    // and the third nothing, giving 7.
    for (size_t k = 0; k < points.size(); ++k) {
        const TimePower& p = points[k];
        if (p.time >= refTime) break;
        // Starting `lowest` at refPower also drops points at or above the reference power.
        if (p.power >= lowest) continue;
        lowest = p.power;
        double until = refTime;
        for (size_t j = k + 1; j < points.size(); ++j)
            if (points[j].power < lowest) {
                until = std::min(points[j].time, refTime);
                break;
            }
        area += (until - p.time) * (refPower - lowest);
    }
    return area;
}

FrontComparison compareWithFront(const std::vector<ParRow>& rows,
                                 const std::vector<FrontPoint>& front, double refTime,
                                 double refPower) {
    FrontComparison c;
    c.rows = rows.size();
    c.frontPoints = front.size();
    std::map<std::array<int32_t, kParameterCount>, const FrontPoint*> onFront;
    for (const FrontPoint& p : front)
        onFront[p.config.values] = &p;
    std::map<std::array<int32_t, kParameterCount>, bool> found;
    std::vector<TimePower> explored, exact;
    for (const ParRow& row : rows) {
        const auto it = onFront.find(row.config.values);
        if (it != onFront.end()) {
            // Looking up `found` inserts false for a new key, so a configuration repeated in the
            // file counts once here although `rows` counts each line.
            if (!found[row.config.values]) ++c.rowsOnFront;
            found[row.config.values] = true;
            // Printed figures are rounded to four digits; using the exact ones keeps rounding from
            // changing the area of a point that is on the front.
            explored.push_back({it->second->time, it->second->power});
        } else {
            explored.push_back({row.time, row.power});
        }
    }
    for (const FrontPoint& p : front) {
        exact.push_back({p.time, p.power});
        if (!found.count(p.config.values)) ++c.missed;
    }
    c.exactVolume = dominatedArea(exact, refTime, refPower);
    c.foundVolume = dominatedArea(explored, refTime, refPower);
    // The test avoids dividing by zero when no front point dominates area within the reference.
    c.volumeRatio = c.exactVolume > 0 ? c.foundVolume / c.exactVolume : 1.0;
    return c;
}

} // namespace corvida

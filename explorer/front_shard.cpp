/*
 * Carries the points of partial fronts between runs as text and joins them into one front.
 * writeFrontPoints and readFrontPoints are two halves of one line format under a fixed header, so
 * a change to either needs the same change in the other. The join reads every file into a single
 * FrontSet and formats what the set holds at the end.
 */
#include "explorer/front_shard.h"

#include "explorer/front_job.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvida {
namespace {

constexpr const char* kPointsHeader = "# corvida front points 1: position time power values...";

// Reads one double written with %a; false unless the whole field is one.
bool readDouble(const std::string& field, double& value) {
    // Without this test an empty field would pass: strtod would stop at the start, which is also
    // the end.
    if (field.empty()) return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    // For "1.5x" strtod stops at the x, so the field is refused rather than cut short.
    return end == field.c_str() + field.size();
}

} // namespace

bool writeFrontPoints(const std::string& path, const std::vector<FrontPoint>& points) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    out << kPointsHeader << '\n';
    char number[64];
    for (const FrontPoint& p : points) {
        out << p.index;
        std::snprintf(number, sizeof number, " %a", p.time);
        out << number;
        std::snprintf(number, sizeof number, " %a", p.power);
        out << number;
        for (int q = 0; q < kParameterCount; ++q)
            out << ' ' << p.config[q];
        out << '\n';
    }
    // Buffered bytes may fail only when they reach the file, so flush before testing the stream.
    out.flush();
    return static_cast<bool>(out);
}

bool readFrontPoints(const std::string& path, std::vector<FrontPoint>& points, std::string& error) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != kPointsHeader) {
        error =
            path + ": not a front points file (its first line is not \"" + kPointsHeader + "\")";
        return false;
    }
    for (size_t number = 2; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string time, power;
        FrontPoint p;
        bool ok = static_cast<bool>(fields >> p.index >> time >> power) &&
                  readDouble(time, p.time) && readDouble(power, p.power);
        for (int q = 0; q < kParameterCount && ok; ++q)
            ok = static_cast<bool>(fields >> p.config[q]);
        std::string rest;
        // Reading one more token must fail here; a line with an extra column is refused, as is a
        // blank line.
        if (!ok || fields >> rest) {
            error = path + ":" + std::to_string(number) + ": not a front point";
            return false;
        }
        points.push_back(p);
    }
    // The loop ends on end of file and on a read error alike; only the bad bit tells them apart.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool FrontPointsJoiner::join(const std::vector<std::string>& pointFiles, bool csv,
                             std::string& front, std::string& frontCsv, std::string& error) const {
    FrontSet set;
    std::vector<FrontPoint> points;
    for (const std::string& file : pointFiles) {
        // readFrontPoints appends, so the previous file's points must go first.
        points.clear();
        if (!readFrontPoints(file, points, error)) return false;
        for (const FrontPoint& p : points)
            set.insert(p);
    }
    const std::vector<FrontPoint> joined = set.points();
    front = frontFileText(joined);
    frontCsv = csv ? frontCsvText(joined) : std::string();
    return true;
}

} // namespace corvida

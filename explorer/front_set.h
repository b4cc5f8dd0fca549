#pragma once
// The points that survive the Pareto filter (pareto.h) so far, kept as a staircase.
//
// The filter sorts stably by time and keeps a point only when its power is strictly below that
// of every point kept before it. So with each point's key (time, position in the selection's
// enumeration order), a point q is removed exactly when some point p has key(p) < key(q) and
// power(p) <= power(q): "p beats q". That relation is transitive and depends on the two points
// alone, so the survivors of any set are its points that nothing beats, whatever the order in
// which they are inserted, and a point may be dropped as soon as anything beats it.

#include "core/configuration.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace corvida {

struct FrontPoint {
    double time = 0;
    double power = 0;
    uint64_t index = 0; // position in the enumeration order
    Configuration config{};
};

class FrontSet {
  public:
    // Whether a point already held beats every point with key >= (time, index) and power >=
    // `power`.
    bool beats(double time, uint64_t index, double power) const {
        auto it = points_.lower_bound({time, index});
        if (it == points_.begin()) return false;
        --it; // the largest key below: along the staircase, the lowest power below the key
        return it->second.power <= power;
    }

    // Adds a point unless beaten; removes the points it beats.
    void insert(const FrontPoint& p) {
        if (beats(p.time, p.index, p.power)) return;
        auto it = points_.insert_or_assign({p.time, p.index}, p).first;
        for (++it; it != points_.end() && it->second.power >= p.power;)
            it = points_.erase(it);
    }

    size_t size() const { return points_.size(); }

    // In ascending time, strictly falling power: the filter's output order.
    std::vector<FrontPoint> points() const {
        std::vector<FrontPoint> out;
        out.reserve(points_.size());
        for (const auto& entry : points_)
            out.push_back(entry.second);
        return out;
    }

    // The staircase's times and powers, in key order.
    void staircase(std::vector<double>& times, std::vector<double>& powers) const {
        times.clear();
        powers.clear();
        for (const auto& entry : points_) {
            times.push_back(entry.first.first);
            powers.push_back(entry.second.power);
        }
    }

  private:
    std::map<std::pair<double, uint64_t>, FrontPoint> points_;
};

// A copy of a FrontSet's staircase in two flat arrays, for quick checks that need no position:
// whatever a set beats, it beats at any later time too (a point leaves the set only for one
// that beats it), so a yes from an older copy is a yes from the set.
class StaircaseCopy {
  public:
    void takeFrom(const FrontSet& set) { set.staircase(times_, powers_); }
    // Whether a point of the copy is faster than `time` and needs at most `power`.
    bool beatsSlower(double time, double power) const {
        const auto it = std::lower_bound(times_.begin(), times_.end(), time);
        return it != times_.begin() && powers_[size_t(it - times_.begin()) - 1] <= power;
    }

  private:
    std::vector<double> times_, powers_;
};

} // namespace corvida

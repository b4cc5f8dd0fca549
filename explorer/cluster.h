#pragma once
// A group of tuning parameters that the explorer searches together, with the points found for it.

#include "core/parameters.h"
#include "explorer/point.h"

#include <cstdint>
#include <list>

namespace corvida {

struct Cluster {
    uint8_t params[kParameterCount] = {};
    std::list<Point> points;

    void Clear();
    void Add(int parameter) { params[parameter] = 1; }
    bool Contains(int parameter) const { return params[parameter] != 0; }
    // Flag-wise OR; the points stay as they are.
    void Union(const Cluster& other);
    bool IsDisjoint(const Cluster& other) const;
};

} // namespace corvida

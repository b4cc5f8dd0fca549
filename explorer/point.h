#pragma once
// One evaluated configuration: how long the program ran on it and how much power it drew.

#include "core/configuration.h"

namespace corvida {

struct Point {
    double time = 0;  // seconds
    double power = 0; // watts
    Configuration config{};
};

// Points are ordered by time alone; power and configuration take no part.
inline bool operator<(const Point& a, const Point& b) {
    return a.time < b.time;
}

} // namespace corvida

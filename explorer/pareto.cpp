/*
 * Sorts points by time, then sweeps once, erasing each whose power is not below the last kept
 * one's.
 */
#include "explorer/pareto.h"

namespace corvida {

void paretoFilter(std::list<Point>& points) {
    points.sort(); // std::list::sort is stable
    double bound = 1e100;
    for (auto it = points.begin(); it != points.end();) {
        if (it->power < bound) {
            bound = it->power;
            ++it;
        } else {
            it = points.erase(it);
        }
    }
}

} // namespace corvida

#pragma once
// Reduction of a point set to the points that no other point beats in both time and power.

#include "explorer/point.h"

#include <list>

namespace corvida {

// Sorts stably by time, then keeps a point only when its power is strictly below that of every
// point kept before it. Of points with equal time the earlier one is judged first, so a later
// one survives only with a strictly lower power. Leaves ascending time, strictly falling power.
void paretoFilter(std::list<Point>& points);

} // namespace corvida

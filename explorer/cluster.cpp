/*
 * Treats a cluster as a set of parameter flags, each operation being one pass over them; only
 * Clear touches the points.
 */
#include "explorer/cluster.h"

namespace corvida {

void Cluster::Clear() {
    points.clear();
    for (uint8_t& flag : params)
        flag = 0;
}

void Cluster::Union(const Cluster& other) {
    for (int k = 0; k < kParameterCount; ++k)
        if (other.params[k]) params[k] = 1;
}

// A cluster with no parameters is disjoint from every cluster.
bool Cluster::IsDisjoint(const Cluster& other) const {
    for (int k = 0; k < kParameterCount; ++k)
        if (params[k] && other.params[k]) return false;
    return true;
}

} // namespace corvida

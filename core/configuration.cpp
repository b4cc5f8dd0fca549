#include "configuration.h"

namespace corvida {

Configuration defaultConfiguration() {
    Configuration c;
    for (int p = 0; p < kParameterCount; ++p)
        c[p] = valueOf(p, defaultIndex(p));
    return c;
}

bool isRealisable(int32_t size, int32_t lineSize, int32_t assoc) {
    // Signed 32-bit like the platform's own test; the legal values keep the product small.
    return size >= lineSize * assoc;
}

bool isRealisable(const Configuration& c) {
    return isRealisable(c[ICacheSize], c[ICacheLine], c[ICacheAssoc]) &&
           isRealisable(c[DCacheSize], c[DCacheLine], c[DCacheAssoc]);
}

} // namespace corvida

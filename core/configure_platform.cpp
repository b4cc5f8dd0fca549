// configurePlatform, declared in configuration.h: kept apart from configuration.cpp so that users
// of the parameter space alone do not need the simulator's code at link time.
#include "configuration.h"

#include "mipsvm/platform.h"

namespace corvida {

bool configurePlatform(Platform& platform, const Configuration& c) {
    return platform.configure(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                              c[11], c[12], c[13], c[14], c[15], c[16], c[17], c.volts());
}

} // namespace corvida

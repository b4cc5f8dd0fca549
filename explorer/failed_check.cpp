/*
 * Prints a failed explorer check as one line on standard error.
 */
#include "explorer/failed_check.h"

#include <cstdio>

namespace corvida {

void reportFailedCheckToStderr(const char* condition) {
    std::fprintf(stderr, "corvida: internal check failed: %s\n", condition);
}

} // namespace corvida

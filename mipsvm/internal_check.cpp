/*
 * Prints the failed condition to stderr, flushes it, then aborts the process.
 */
#include "internal_check.h"

#include <cstdio>
#include <cstdlib>

namespace corvida {

void failedCheck(const char* condition) {
    std::fprintf(stderr, "corvida: internal check failed: %s\n", condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace corvida

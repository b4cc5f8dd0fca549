/*
 * Prints a failed check's condition to stderr and returns to the caller.
 */
#include "explorer/internal_error.h"

#include <cstdio>

namespace corvida {

void reportInternalErrorToStderr(const char* condition) {
    std::fprintf(stderr, "corvida: internal error: check failed: %s\n", condition);
}

} // namespace corvida

#pragma once
// Reporting of failed internal consistency checks. A check names its condition in the code's own
// words; the front end decides where the report goes. Nothing is aborted.

#include <functional>

namespace corvida {

using InternalErrorSink = std::function<void(const char* condition)>;

// Writes "corvida: internal error: check failed: CONDITION" to stderr.
void reportInternalErrorToStderr(const char* condition);

} // namespace corvida

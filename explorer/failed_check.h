#pragma once
// Failed internal consistency checks of the explorer. Unlike the simulator's CORVIDA_CHECK
// (mipsvm/internal_check.h), which ends the process, an exploration reports the condition and
// goes on: the front end decides where the report goes and how the job's status shows it.

#include <functional>

namespace corvida {

using FailedCheckSink = std::function<void(const char* condition)>;

// Writes "corvida: internal check failed: CONDITION" to stderr, as CORVIDA_CHECK does.
void reportFailedCheckToStderr(const char* condition);

} // namespace corvida

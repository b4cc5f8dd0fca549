#pragma once
// Consistency checks for conditions the rest of the system makes impossible. A failed check is a
// programming fault: it names the condition in the code's own words and ends the process, in
// every build type.

namespace corvida {

[[noreturn]] void failedCheck(const char* condition);

} // namespace corvida

#define CORVIDA_CHECK(condition)                                                                   \
    ((condition) ? static_cast<void>(0) : ::corvida::failedCheck(#condition))

#pragma once
// Whether runs count bits with the processor's population-count instruction. The build targets
// the baseline processor, so the run loops are compiled twice and the choice is made at run
// time: the instruction when the processor has it, unless turned off (to compare the two).

// Functions compiled for processors with the instruction; everything they call is inlined into
// them so that it is compiled that way too.
#if defined(__x86_64__) && defined(__GNUC__)
#define CORVIDA_HAS_BIT_COUNT_VARIANT 1
#define CORVIDA_WITH_BIT_COUNT_INSTRUCTION __attribute__((target("popcnt"), flatten))
#else
#define CORVIDA_HAS_BIT_COUNT_VARIANT 0
#define CORVIDA_WITH_BIT_COUNT_INSTRUCTION
#endif

namespace corvida {

// True when the processor has the instruction and it has not been turned off.
bool hardwareBitCount();
// Turns the instruction's use on (only where the processor has it) or off; returns the
// previous setting. For tests and benchmarks.
bool setHardwareBitCount(bool on);

} // namespace corvida

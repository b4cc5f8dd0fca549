#pragma once
// Recreating what the runs before a point of a sweep leave in the processor (the platform's
// CarriedState: registers, HI/LO, floating registers and condition, the spare bytes past the
// data segment). A process that starts a sweep in the middle needs it, or a program that reads
// a register before writing it would behave differently there.

#include "configuration.h"
#include "mipsvm/platform.h"

#include <atomic>
#include <cstdint>

namespace corvida {

class Loader;

// Brings the loaded program into the state it has after `runs` runs from a fresh load, as a
// single sweep would, by running it on `config` (an accepted configuration) with its output
// discarded. The program's instructions and their effects do not depend on the configuration,
// so any accepted one serves; the replay stops early once a run leaves the state unchanged,
// since every further run would then do the same. Stopped or LeftCode end it like a sweep.
RunOutcome replayRuns(Loader& loader, const Configuration& config, uint64_t runs,
                      const std::atomic<bool>* stop);

} // namespace corvida

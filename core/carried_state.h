#pragma once
// What one run of the program leaves for the next: the registers, HI/LO, the floating registers
// and condition, and the spare bytes past the data segment (configure restores only the data
// segment itself). A process that starts a sweep in the middle must first recreate this state,
// or a program that reads a register before writing it would behave differently there.

#include "configuration.h"
#include "mipsvm/platform.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvida {

class Loader;

struct CarriedState {
    std::array<uint32_t, 32> regs{};
    std::array<uint32_t, 32> fprs{};
    uint32_t hi = 0;
    uint32_t lo = 0;
    bool fpCond = false;
    std::array<uint8_t, 4> spare{};

    friend bool operator==(const CarriedState&, const CarriedState&) = default;
};

CarriedState carriedStateOf(Loader& loader);

// Brings the loaded program into the state it has after `runs` runs from a fresh load, as a
// single sweep would, by running it on `config` (an accepted configuration) with its output
// discarded. The program's instructions and their effects do not depend on the configuration,
// so any accepted one serves; the replay stops early once a run leaves the state unchanged,
// since every further run would then do the same. Stopped or LeftCode end it like a sweep.
RunOutcome replayRuns(Loader& loader, const Configuration& config, uint64_t runs,
                      const std::atomic<bool>* stop);

} // namespace corvida

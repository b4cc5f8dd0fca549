#include "carried_state.h"

#include "configuration.h"
#include "loader.h"
#include "mipsasm/mips_assembler.h"

#include <cstring>

namespace corvida {

CarriedState carriedStateOf(Loader& loader) {
    const Platform& platform = loader.platform();
    CarriedState state;
    for (unsigned n = 0; n < 32; ++n) {
        state.regs[n] = platform.reg(n);
        state.fprs[n] = platform.fpr(n);
    }
    state.hi = platform.hi();
    state.lo = platform.lo();
    state.fpCond = platform.fpCond();
    const MipsAssembler& assembler = loader.assembler();
    std::memcpy(state.spare.data(), assembler.dataSeg() + assembler.szDataSeg(),
                state.spare.size());
    return state;
}

RunOutcome replayRuns(Loader& loader, const Configuration& config, uint64_t runs,
                      const std::atomic<bool>* stop) {
    Platform& platform = loader.platform();
    loader.setOutputDiscarded(true);
    RunOutcome outcome = RunOutcome::Finished;
    for (uint64_t r = 0; r < runs; ++r) {
        const CarriedState before = carriedStateOf(loader);
        configurePlatform(platform, config);
        outcome = platform.run(stop);
        if (outcome != RunOutcome::Finished || carriedStateOf(loader) == before) break;
    }
    loader.setOutputDiscarded(false);
    return outcome;
}

} // namespace corvida

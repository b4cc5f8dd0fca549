// The order of the optimising passes.
#include "optimize.h"

namespace corvida::lcc {

void optimizeProgram(Program& prog, const CompileOptions& options) {
    if (options.optimizationLevel <= 0) return;
    for (Obj* fn : prog.globals)
        if (fn->isFunction && fn->body) {
            reduceLoopAddressing(prog, fn);
            hoistLoopConstants(prog, fn);
        }
}

} // namespace corvida::lcc

// The order of the optimising passes.
#include "optimize.h"

namespace corvida::lcc {

void optimizeFunction(Program& prog, Obj* fn, int optimizationLevel) {
    if (optimizationLevel <= 0) return;
    reduceLoopAddressing(prog, fn);
}

void optimizeProgram(Program& prog, const CompileOptions& options) {
    for (Obj* fn : prog.globals)
        if (fn->isFunction && fn->body) optimizeFunction(prog, fn, options.optimizationLevel);
}

} // namespace corvida::lcc

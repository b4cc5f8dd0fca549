// The order of the optimising passes.
#include "optimize.h"

namespace corvida::lcc {

void optimizeFunction(Program& prog, Obj* fn, int optimizationLevel) {
    if (optimizationLevel <= 0) return;
    inlineSmallCalls(prog, fn);
    reduceLoopAddressing(prog, fn);
    hoistLoopInvariants(prog, fn);
    shareCommonSubexpressions(prog, fn);
    hoistLoopConstants(prog, fn);
    shareRepeatedLoads(prog, fn);
}

void optimizeProgram(Program& prog, const CompileOptions& options) {
    if (options.optimizationLevel <= 0) return;
    NodeArena* const fileNodes = prog.nodes;
    for (Obj* fn : prog.globals) {
        if (!fn->isFunction || !fn->body) continue;
        // the nodes the passes make belong to the function's body and go with its arena
        const auto arena = prog.functionNodes.find(fn);
        prog.nodes = arena != prog.functionNodes.end() ? arena->second.get() : fileNodes;
        optimizeFunction(prog, fn, options.optimizationLevel);
    }
    prog.nodes = fileNodes;
}

} // namespace corvida::lcc

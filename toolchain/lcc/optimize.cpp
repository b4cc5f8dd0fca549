// The order of the optimising passes.
#include "optimize.h"

namespace corvida::lcc {

namespace {

// Constants (and copies) carried through locals, then the dead code that leaves; one look at the
// locals' uses serves both passes when the first changes nothing.
void simplifyValues(Program& prog, Obj* fn, bool copies) {
    LocalUses uses;
    findLocalUses(fn->body, uses);
    const bool changed = propagateConstants(prog, fn, copies, uses);
    removeDeadCode(prog, fn, uses, !changed);
}

} // namespace

void optimizeFunction(Program& prog, Obj* fn, int optimizationLevel) {
    if (optimizationLevel <= 0) return;
    inlineSmallCalls(prog, fn);
    simplifyValues(prog, fn, true);
    // the locals it frees carry constants and copies like any other
    if (forwardLocalAddresses(fn)) simplifyValues(prog, fn, true);
    const size_t localsBefore = fn->locals.size();
    reduceLoopAddressing(prog, fn);
    // the constants that retired counters leave, when the loop addressing made its pointers; no
    // copies here, as reading a loop's pointer in place of its copy would keep both live and
    // cost registers
    if (fn->locals.size() != localsBefore) simplifyValues(prog, fn, false);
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

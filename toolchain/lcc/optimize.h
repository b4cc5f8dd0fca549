// The optimising middle: passes that rewrite a parsed program's syntax trees before code
// generation. Each pass keeps the program's meaning exactly (wrapping 32-bit arithmetic, every
// memory access of the source, volatile objects untouched); at level 0 none runs, so the code
// generator sees the parser's trees unchanged.
#pragma once

#include "local_uses.h"
#include "program.h"

namespace corvida::lcc {

struct CompileOptions {
    int optimizationLevel = 2; // 0: the straightforward code; from 1: the passes below
    // Each function's code made as soon as its definition is parsed, where that gives the same
    // text (early_code.h); off, all of it after the parse, the path that is compared with it.
    bool codeWhileParsing = true;
};

void optimizeProgram(Program& prog, const CompileOptions& options);
// The passes in their order on one function's body; what optimizeProgram does to each function,
// and what a function whose code is made while parsing gets.
void optimizeFunction(Program& prog, Obj* fn, int optimizationLevel);

// Passes (one file each, with the analyses they use in their own files).
// Inlining (inlining.cpp): a call to a small static function defined before the caller becomes
// the function's body, its arguments held in fresh locals. keepInlineBody, called as each
// definition is parsed (when prog.inlining is enabled), keeps a copy of a body that qualifies.
void keepInlineBody(Program& prog, Obj* fn, bool hasStaticLocal);
void inlineSmallCalls(Program& prog, Obj* fn);
// The labels of the loops copied into `fn` from the code generator's numbers, as its code is
// made.
void numberCopiedLabels(Program& prog, Obj* fn);
// Constant and copy propagation (constant_propagation.cpp): a read of a plain local that holds
// the same integer constant, or (with `copies`) a copy of another local unchanged since, on
// every path to it becomes that constant or a read of that local; operations on constants fold
// with C's semantics, and an `if` or loop whose condition became constant loses what never runs.
// `uses` is what findLocalUses says of the body; returns whether anything changed.
bool propagateConstants(Program& prog, Obj* fn, bool copies, const LocalUses& uses);
// Dead code (dead_code.cpp): assignments to plain locals that nothing reads give way to their
// values (which go when they have no effect), and statements after a jump that no label
// reaches go.
// `uses` is what findLocalUses says of the body when `usesCurrent`; it is found again otherwise.
void removeDeadCode(Program& prog, Obj* fn, LocalUses& uses, bool usesCurrent);
// Address forwarding (address_forwarding.cpp): a pointer local that only holds the address of a
// scalar local, set before every use, and is only dereferenced reads and writes that local
// instead; a local that no tree addresses any more is then a plain local. Returns whether
// anything changed.
bool forwardLocalAddresses(Obj* fn);
// Loop addressing (strength_reduction.cpp): addresses that step with a loop's counter become
// pointers, one per group that differs by constants; a counted loop's counter that only indexes
// memory retires, the loop testing a pointer against its end (loop_counter.h), and a small body
// with an even trip count is unrolled by two (loop_unrolling.cpp). Registers are budgeted per
// loop from the locals' live ranges (live_ranges.h), which the code generator also uses to let
// locals share registers.
void reduceLoopAddressing(Program& prog, Obj* fn);
// Loop-invariant code motion (loop_invariants.cpp): a pure word expression (pure_expressions.h)
// inside a loop whose locals the loop never assigns is computed once before the loop, into a
// local of its own, while registers are free over the loop.
void hoistLoopInvariants(Program& prog, Obj* fn);
// Common subexpressions (common_subexpressions.cpp): a pure word expression that a stretch of
// straight-line statements without calls computes twice, its locals unchanged in between, is
// computed once into a local of its own, while a register is free.
void shareCommonSubexpressions(Program& prog, Obj* fn);
// Repeated loads (shared_loads.cpp): in a condition `A && B` or `A || B` inside a loop that only
// reads, a word that B loads again from an address A has loaded is read from a new local that
// A's load sets, while a register is free over the loop.
void shareRepeatedLoads(Program& prog, Obj* fn);
// Loop-invariant constants (loop_constants.cpp): a constant that a loop would load into a
// register on every iteration is loaded once before the loop, into a local of its own, while
// registers are free over the loop.
void hoistLoopConstants(Program& prog, Obj* fn);

} // namespace corvida::lcc

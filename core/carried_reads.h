#pragma once
// Which parts of the carried state (mipsvm/platform.h) a finished run read before writing
// them, worked out from its fetched records (AccessStream). A run reads nothing else that a
// run before it may have left: the data segment is restored first. So another run from a state
// that agrees with this run's start on every part read before written executes exactly the
// same records with the same values, makes the same accesses, prints the same bytes and ends
// in the state this run ended in when it started from that: no run is needed to know it.

#include "access_stream.h"
#include "isa/program_image.h"
#include "mipsvm/platform.h"

#include <cstdint>

namespace corvida {

// A set of carried locations: bit n of `regs` is Rn, bit 32 + n is Fn; `other` holds HI, LO
// and the floating condition (kHi, kLo, kFpCond) and the spare bytes past the segment.
struct CarriedSet {
    static constexpr uint8_t kHi = 1, kLo = 2, kFpCond = 4, kSpare = 8;
    uint64_t regs = 0;
    uint8_t other = 0;
};

// The locations one record reads and those it always writes, as its type's row of the
// instruction set says (CarriedUse) for the record's operands (a write that depends on a branch
// being taken is not counted, so that a later read stays counted as reading the carried value).
// Within a record, reads are taken to come first. A record of no known type reads everything.
void carriedUseOf(const InstructionRecord& record, CarriedSet& reads, CarriedSet& writes);

// The locations the run whose accesses `stream` holds (finished, not overflowed) read before
// writing; `code` holds `codeRecords` records, every fetched index among them. R0 and F0 count as
// written: a run clears them first. An access that may touch the spare bytes past the data segment
// (a data address within 8 bytes below `szDataSeg`) counts as reading them.
CarriedSet carriedReads(const AccessStream& stream, const InstructionRecord* code,
                        uint32_t codeRecords, uint32_t szDataSeg);

// Whether a and b hold the same values at every location of `set`.
bool agreeOn(const CarriedState& a, const CarriedState& b, const CarriedSet& set);

// agreeOn(a, b, carriedReads(stream, code, codeRecords, szDataSeg)), with the walk over the
// fetches cut short once the answer is known: at the first location where a and b differ that
// the run reads before writing, or once the run has written every such location.
bool agreeWhereRead(const CarriedState& a, const CarriedState& b, const AccessStream& stream,
                    const InstructionRecord* code, uint32_t codeRecords, uint32_t szDataSeg);

} // namespace corvida

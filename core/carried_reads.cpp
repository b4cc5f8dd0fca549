#include "carried_reads.h"

#include "isa/instruction_set.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace corvida {
namespace {

uint64_t r(unsigned n) {
    return uint64_t{1} << (n & 31);
}
uint64_t f(unsigned n) {
    return uint64_t{1} << (32 + (n & 31));
}
uint64_t fd(unsigned n) { // a double: Fn and F(n + 1)
    return f(n) | f(n + 1);
}

// What one record reads and always writes: registers (as CarriedSet::regs), then HI, LO and
// the condition (as CarriedSet::other).
struct Use {
    uint64_t reads = 0, writes = 0;
    uint8_t readsOther = 0, writesOther = 0;
};

constexpr uint8_t kHi = CarriedSet::kHi, kLo = CarriedSet::kLo, kFpCond = CarriedSet::kFpCond;

} // namespace

void carriedUseOf(const InstructionRecord& record, CarriedSet& reads, CarriedSet& writes) {
    // The record's operands under the names the run loop reads them by.
    const OperationOperands op = record.operation();
    const ShiftOperands sh = record.shift();
    const BranchOperands br = record.branch();
    const JumpOperands jp = record.jump();
    const MemoryOperands mem = record.memory();
    const FloatMemoryOperands fm = record.floatMemory();
    const FloatOperands fp = record.floating();
    const FloatCompareOperands fc = record.floatCompare();
    const CoprocessorMoveOperands cm = record.coprocessorMove();
    // No such record runs, or a kind not below: count it as reading everything.
    Use use{~uint64_t{0}, 0, 0xFF, 0};
    if (static_cast<uint32_t>(record.type) < kInstructionTypeCount) {
        switch (kInstructionSet[record.type].carriedUse) {
        case CarriedUse::Nothing: use = Use{}; break;
        case CarriedUse::RdFromRsRt: use = Use{r(op.rs) | r(op.rt), r(op.rd)}; break;
        case CarriedUse::RdFromRs: use = Use{r(op.rs), r(op.rd)}; break;
        case CarriedUse::RdOnly: use = Use{0, r(op.rd)}; break;
        case CarriedUse::RdFromHi: use = Use{0, r(op.rd), kHi}; break;
        case CarriedUse::RdFromLo: use = Use{0, r(op.rd), kLo}; break;
        case CarriedUse::ShiftRdFromRsRt: use = Use{r(sh.rs) | r(sh.rt), r(sh.rd)}; break;
        case CarriedUse::ShiftRdFromRs: use = Use{r(sh.rs), r(sh.rd)}; break;
        case CarriedUse::HiLoFromRsRt: use = Use{r(br.rs) | r(br.rt), 0, 0, kHi | kLo}; break;
        case CarriedUse::HiFromRs: use = Use{r(br.rs), 0, 0, kHi}; break;
        case CarriedUse::LoFromRs: use = Use{r(br.rs), 0, 0, kLo}; break;
        case CarriedUse::ReadsRsRt: use = Use{r(br.rs) | r(br.rt)}; break;
        case CarriedUse::ReadsRs: use = Use{r(br.rs)}; break;
        case CarriedUse::ReadsFpCond: use = Use{0, 0, kFpCond}; break;
        case CarriedUse::JumpsToRs: use = Use{r(jp.rs)}; break;
        case CarriedUse::LinksR31: use = Use{0, r(kReturnAddress)}; break;
        case CarriedUse::LinksR31FromRs: use = Use{r(jp.rs), r(kReturnAddress)}; break;
        case CarriedUse::Load: use = Use{r(mem.base), r(mem.rt)}; break;
        case CarriedUse::Store: use = Use{r(mem.base) | r(mem.rt)}; break;
        case CarriedUse::LoadSingle: use = Use{r(fm.base), f(fm.ft)}; break;
        case CarriedUse::LoadDouble: use = Use{r(fm.base), fd(fm.ft)}; break;
        case CarriedUse::StoreSingle: use = Use{r(fm.base) | f(fm.ft)}; break;
        case CarriedUse::StoreDouble: use = Use{r(fm.base) | fd(fm.ft)}; break;
        case CarriedUse::RtFromFs: use = Use{f(cm.fs), r(cm.rt)}; break;
        case CarriedUse::FsFromRt: use = Use{r(cm.rt), f(cm.fs)}; break;
        case CarriedUse::SingleFromSingle: use = Use{f(fp.fs), f(fp.fd)}; break;
        case CarriedUse::DoubleFromDouble: use = Use{fd(fp.fs), fd(fp.fd)}; break;
        case CarriedUse::SingleFromDouble: use = Use{fd(fp.fs), f(fp.fd)}; break;
        case CarriedUse::DoubleFromSingle: use = Use{f(fp.fs), fd(fp.fd)}; break;
        case CarriedUse::SingleFromSingles: use = Use{f(fp.fs) | f(fp.ft), f(fp.fd)}; break;
        case CarriedUse::DoubleFromDoubles: use = Use{fd(fp.fs) | fd(fp.ft), fd(fp.fd)}; break;
        case CarriedUse::CondFromSingles: use = Use{f(fc.fs) | f(fc.ft), 0, 0, kFpCond}; break;
        case CarriedUse::CondFromDoubles: use = Use{fd(fc.fs) | fd(fc.ft), 0, 0, kFpCond}; break;
        }
    }
    reads.regs = use.reads;
    reads.other = use.readsOther;
    writes.regs = use.writes;
    writes.other = use.writesOther;
}

namespace {

// Whether bits first .. end - 1 (first < end) are all set.
bool allSet(const std::vector<uint64_t>& bits, uint32_t first, uint32_t end) {
    const uint32_t last = end - 1;
    for (uint32_t w = first / 64; w <= last / 64; ++w) {
        uint64_t mask = ~uint64_t{0};
        if (w == first / 64) mask &= ~uint64_t{0} << (first % 64);
        if (w == last / 64) mask &= ~uint64_t{0} >> (63 - last % 64);
        if ((bits[w] & mask) != mask) return false;
    }
    return true;
}

// Calls visit(reads, writes) with what each record the run fetched reads and writes, at its
// first fetch and in that order, until visit returns false. A record adds nothing the second
// time it runs: what it reads was read or written at its first, and both sets only grow. Most
// fetch runs repeat records run before (a loop's body), and are passed over whole.
template <class Visit>
void forEachFirstFetch(const AccessStream& stream, const InstructionRecord* code,
                       uint32_t codeRecords, Visit visit) {
    std::vector<uint64_t> seen((size_t{codeRecords} + 63) / 64);
    for (size_t r = 0; r < stream.runCount(); ++r) {
        const uint32_t start = stream.runs()[r].start;
        const size_t length = stream.runEnd(r) - stream.runs()[r].first;
        const uint32_t end = start + static_cast<uint32_t>(length);
        if (allSet(seen, start, end)) continue;
        for (uint32_t index = start; index != end; ++index) {
            uint64_t& word = seen[index / 64];
            const uint64_t bit = uint64_t{1} << (index % 64);
            if (word & bit) continue;
            word |= bit;
            CarriedSet reads, writes;
            carriedUseOf(code[index], reads, writes);
            if (!visit(reads, writes)) return;
        }
    }
}

// Whether an access may touch the spare bytes past the data segment. Every address is looked
// at, without a branch, so that the loop runs on whole vectors.
bool touchesSpare(const AccessStream& stream, uint32_t szDataSeg) {
    const uint32_t* addresses = stream.addresses();
    bool touches = false;
    for (size_t k = 0; k < stream.dataCount(); ++k)
        touches |= (addresses[k] < szDataSeg) & (szDataSeg - addresses[k] < 8);
    return touches;
}

// The locations at which a and b hold different values.
CarriedSet differing(const CarriedState& a, const CarriedState& b) {
    CarriedSet d;
    for (unsigned n = 0; n < 32; ++n) {
        d.regs |= static_cast<uint64_t>(a.regs[n] != b.regs[n]) << n;
        d.regs |= static_cast<uint64_t>(a.fregs[n] != b.fregs[n]) << (32 + n);
    }
    if (a.hi != b.hi) d.other |= CarriedSet::kHi;
    if (a.lo != b.lo) d.other |= CarriedSet::kLo;
    if (a.fpCond != b.fpCond) d.other |= CarriedSet::kFpCond;
    if (!std::equal(std::begin(a.spare), std::end(a.spare), std::begin(b.spare)))
        d.other |= CarriedSet::kSpare;
    return d;
}

} // namespace

CarriedSet carriedReads(const AccessStream& stream, const InstructionRecord* code,
                        uint32_t codeRecords, uint32_t szDataSeg) {
    CarriedSet readFirst, written;
    written.regs = r(0) | f(0);
    forEachFirstFetch(stream, code, codeRecords,
                      [&](const CarriedSet& reads, const CarriedSet& writes) {
                          readFirst.regs |= reads.regs & ~written.regs;
                          readFirst.other |= static_cast<uint8_t>(reads.other & ~written.other);
                          written.regs |= writes.regs;
                          written.other |= writes.other;
                          return true;
                      });
    // The spare bytes are never counted as written: whether a store covers all four is not
    // worth working out.
    if (!stream.dataKept() || touchesSpare(stream, szDataSeg))
        readFirst.other |= CarriedSet::kSpare;
    return readFirst;
}

bool agreeWhereRead(const CarriedState& a, const CarriedState& b, const AccessStream& stream,
                    const InstructionRecord* code, uint32_t codeRecords, uint32_t szDataSeg) {
    // Only where a and b differ matters: the walk ends at the first such location read before
    // written, or once all of them are written (the spare bytes never are).
    const CarriedSet d = differing(a, b);
    CarriedSet written;
    written.regs = r(0) | f(0);
    bool readsADifference = false;
    forEachFirstFetch(stream, code, codeRecords,
                      [&](const CarriedSet& reads, const CarriedSet& writes) {
                          if ((reads.regs & d.regs & ~written.regs) != 0 ||
                              (reads.other & d.other & ~written.other) != 0) {
                              readsADifference = true;
                              return false;
                          }
                          written.regs |= writes.regs;
                          written.other |= writes.other;
                          return (d.regs & ~written.regs) != 0 || (d.other & ~written.other) != 0;
                      });
    if (readsADifference) return false;
    return !(d.other & CarriedSet::kSpare) ||
           (stream.dataKept() && !touchesSpare(stream, szDataSeg));
}

bool agreeOn(const CarriedState& a, const CarriedState& b, const CarriedSet& set) {
    for (unsigned n = 0; n < 32; ++n) {
        if ((set.regs >> n & 1) && a.regs[n] != b.regs[n]) return false;
        if ((set.regs >> (32 + n) & 1) && a.fregs[n] != b.fregs[n]) return false;
    }
    if ((set.other & CarriedSet::kHi) && a.hi != b.hi) return false;
    if ((set.other & CarriedSet::kLo) && a.lo != b.lo) return false;
    if ((set.other & CarriedSet::kFpCond) && a.fpCond != b.fpCond) return false;
    if ((set.other & CarriedSet::kSpare) &&
        !std::equal(std::begin(a.spare), std::end(a.spare), std::begin(b.spare)))
        return false;
    return true;
}

} // namespace corvida

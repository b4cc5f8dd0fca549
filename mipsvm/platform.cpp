/*
 * Binds the simulator to image buffers its caller owns, applies configurations, and copies the
 * processor state that outlives a run. The constructor ends in configure, which asks accepts
 * before touching anything and then hands the shapes and one shared voltage to the caches and
 * buses. carriedState and setCarriedState move registers and spare bytes out and in, and
 * startsAlike compares two such copies.
 */
#include "platform.h"

#include "internal_check.h"

#include <bit>
#include <cstring>

namespace corvida {

namespace {

// The cache and bus models work with shifts and masks, so every size must be a power of two.
bool isCacheShape(int32_t size, int32_t line, int32_t assoc) {
    // The sign test matters: INT32_MIN converts to 0x80000000, which has a single bit set.
    auto powerOfTwo = [](int32_t v) { return v > 0 && std::has_single_bit(uint32_t(v)); };
    return powerOfTwo(size) && powerOfTwo(line) && powerOfTwo(assoc);
}

bool isBusWidth(int32_t w) {
    return w == 4 || w == 8 || w == 16 || w == 32;
}

} // namespace

Platform::Platform(uint32_t szDataSeg, uint32_t szCodeSeg, uint8_t* dataSeg,
                   const uint8_t* copyOfDataSeg, const InstructionRecord* codeSeg,
                   OutputSink* loader)
    : szDataSeg_(szDataSeg), szCodeSeg_(szCodeSeg), dataSeg_(dataSeg),
      copyOfDataSeg_(copyOfDataSeg), codeSeg_(codeSeg), loader_(loader) {
    CORVIDA_CHECK(szDataSeg && szCodeSeg);
    CORVIDA_CHECK(dataSeg && codeSeg && copyOfDataSeg);
    CORVIDA_CHECK(loader);
    // These values pass accepts, so the result is not examined. The call also overwrites dataSeg
    // with the copy.
    configure(16384, 16, 1, 16384, 16, 1, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 32, Bi, 3.3);
}

// A line and associativity of 65536 each multiply to 2^32, which 32 bits cannot hold.
bool Platform::accepts(int32_t iSize, int32_t iLine, int32_t iAssoc, int32_t dSize, int32_t dLine,
                       int32_t dAssoc, int32_t ciW, int32_t ciAW, int32_t cdW, int32_t cdAW,
                       int32_t mW, int32_t mAW) {
    if (!isCacheShape(iSize, iLine, iAssoc) || !isCacheShape(dSize, dLine, dAssoc)) return false;
    for (int32_t w : {ciW, ciAW, cdW, cdAW, mW, mAW})
        if (!isBusWidth(w)) return false;
    // A cache must hold at least one line per way. Formed in 64 bits: the operands are
    // arbitrary positive powers of two here.
    return int64_t{iSize} >= int64_t{iLine} * iAssoc && int64_t{dSize} >= int64_t{dLine} * dAssoc;
}

bool Platform::configure(int32_t iSize, int32_t iLine, int32_t iAssoc, int32_t dSize, int32_t dLine,
                         int32_t dAssoc, int32_t ciW, int32_t ciC, int32_t ciAW, int32_t ciAC,
                         int32_t cdW, int32_t cdC, int32_t cdAW, int32_t cdAC, int32_t mW,
                         int32_t mC, int32_t mAW, int32_t mAC, double volts) {
    if (!accepts(iSize, iLine, iAssoc, dSize, dLine, dAssoc, ciW, ciAW, cdW, cdAW, mW, mAW))
        return false;

    std::memset(execCount, 0, sizeof execCount);
    icache.configure(uint32_t(iSize), uint32_t(iLine), uint32_t(iAssoc), volts);
    dcache.configure(uint32_t(dSize), uint32_t(dLine), uint32_t(dAssoc), volts);
    ciBus.configure(uint32_t(ciW), BusCode(ciC), uint32_t(ciAW), BusCode(ciAC), volts);
    cdBus.configure(uint32_t(cdW), BusCode(cdC), uint32_t(cdAW), BusCode(cdAC), volts);
    memBus.configure(uint32_t(mW), BusCode(mC), uint32_t(mAW), BusCode(mAC), volts);
    voltage = volts;
    // Every run starts from the data the assembler left; the 4 spare bytes are not restored.
    std::memcpy(dataSeg_, copyOfDataSeg_, szDataSeg_);
    return true;
}

// Neither sink is deleted here; the caller keeps the new one alive while runs may use it.
OutputSink* Platform::setOutputSink(OutputSink* sink) {
    CORVIDA_CHECK(sink);
    OutputSink* previous = loader_;
    loader_ = sink;
    return previous;
}

bool startsAlike(const CarriedState& a, const CarriedState& b) {
    // Clearing happens in local copies, so regs[0] of 5 against 0 still compares equal, while a
    // differing spare byte does not.
    CarriedState x = a, y = b;
    x.regs[0] = y.regs[0] = 0;
    x.fregs[0] = y.fregs[0] = 0;
    return x == y;
}

CarriedState Platform::carriedState() const {
    CarriedState s;
    std::memcpy(s.regs, regs_, sizeof regs_);
    std::memcpy(s.fregs, fregs_, sizeof fregs_);
    s.hi = hi_;
    s.lo = lo_;
    s.fpCond = fpCond_;
    // A word stored at szDataSeg_ - 1 passes the bounds test and leaves three bytes here, which a
    // later run can read.
    std::memcpy(s.spare, dataSeg_ + szDataSeg_, sizeof s.spare);
    return s;
}

// The segment and pc_ are left alone, since runWith restores the one and execute starts from 0.
void Platform::setCarriedState(const CarriedState& s) {
    std::memcpy(regs_, s.regs, sizeof regs_);
    std::memcpy(fregs_, s.fregs, sizeof fregs_);
    hi_ = s.hi;
    lo_ = s.lo;
    fpCond_ = s.fpCond;
    std::memcpy(dataSeg_ + szDataSeg_, s.spare, sizeof s.spare);
}

} // namespace corvida

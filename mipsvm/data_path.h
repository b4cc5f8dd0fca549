#pragma once
// Inline bodies of the platform's memory paths, shared by the run loop and the out-of-line data
// accessors. Only the simulator's own sources include this.

#include "platform.h"

#include <bit>
#include <cstring>

namespace corvida {

static_assert(std::endian::native == std::endian::little,
              "the data segment is little-endian and is accessed with plain copies");

// Each moved line is lineSize / 4 words on the memory bus, at the access's own address plus 4j
// (not the line's aligned address); for a fetch the address is the record index.
inline void Platform::moveLines(uint32_t lines, uint32_t lineSize, uint32_t address) {
    for (; lines != 0; --lines)
        for (uint32_t j = 0; j < lineSize / 4; ++j)
            memBus.transfer(address + 4 * j);
}

// The instruction cache sees byte address index * 4; the processor bus sees the index itself.
inline const InstructionRecord& Platform::fetch(uint32_t index) {
    ciBus.transfer(index);
    moveLines(icache.read(index * 4), icache.lineSize, index);
    return codeSeg_[index];
}

// Only the first byte's address is compared with the capacity: the 4 spare bytes past the
// segment keep a multi-byte access that starts near its end inside the buffer.
template <typename T> inline T Platform::readData(uint32_t address) {
    T value = 0;
    if (address < szDataSeg_)
        std::memcpy(&value, dataSeg_ + address, sizeof value);
    else
        noteOutsideAccess(address);
    cdBus.transfer(address);
    moveLines(dcache.read(address), dcache.lineSize, address);
    return value;
}

// Accesses outside the segment still reach the models, the output port included.
template <typename T> inline void Platform::writeData(uint32_t address, T value) {
    if (address < szDataSeg_)
        std::memcpy(dataSeg_ + address, &value, sizeof value);
    else if (sizeof value == 1 && address == kOutputPort)
        loader_->putOutputChar(static_cast<char>(value));
    else
        noteOutsideAccess(address);
    cdBus.transfer(address);
    moveLines(dcache.write(address), dcache.lineSize, address);
}

// Off the common path: only accesses that already missed the segment come here.
inline void Platform::noteOutsideAccess(uint32_t address) {
    if (outsideAccesses_++ == 0) firstOutsideAddress_ = address;
}

inline float Platform::readSingle(unsigned n) const {
    return std::bit_cast<float>(fregs_[n & 31]);
}
inline void Platform::writeSingle(unsigned n, float value) {
    fregs_[n & 31] = std::bit_cast<uint32_t>(value);
}

// A double occupies F(n) (low-order word) and F(n + 1) (high-order word).
inline double Platform::readDouble(unsigned n) const {
    const uint64_t bits = uint64_t{fregs_[n & 31]} | uint64_t{fregs_[(n + 1) & 31]} << 32;
    return std::bit_cast<double>(bits);
}
inline void Platform::writeDouble(unsigned n, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    fregs_[n & 31] = static_cast<uint32_t>(bits);
    fregs_[(n + 1) & 31] = static_cast<uint32_t>(bits >> 32);
}

} // namespace corvida

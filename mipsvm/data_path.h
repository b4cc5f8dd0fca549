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
template <bool kInstruction>
inline void Platform::moveLines(uint32_t lines, uint32_t lineSize, uint32_t address) {
    for (; lines != 0; --lines)
        for (uint32_t j = 0; j < lineSize / 4; ++j)
            memBus.transfer<kInstruction>(address + 4 * j);
}

// The platform's own caches and buses, as the run loop's models. kInstruction: see
// bitCountFor.
template <bool kInstruction> struct Platform::OwnModels {
    Platform& p;

    // The instruction cache sees byte address index * 4; the processor bus sees the index.
    void fetch(uint32_t index) {
        p.ciBus.transfer<kInstruction>(index);
        p.moveLines<kInstruction>(p.icache.read(index * 4), p.icache.lineSize, index);
    }
    void read(uint32_t address) {
        p.cdBus.transfer<kInstruction>(address);
        p.moveLines<kInstruction>(p.dcache.read(address), p.dcache.lineSize, address);
    }
    void write(uint32_t address) {
        p.cdBus.transfer<kInstruction>(address);
        p.moveLines<kInstruction>(p.dcache.write(address), p.dcache.lineSize, address);
    }
    void output(char c) { p.loader_->putOutputChar(c); }
};

// Only the first byte's address is compared with the capacity: the 4 spare bytes past the
// segment keep a multi-byte access that starts near its end inside the buffer.
template <typename T, class Models> inline T Platform::readData(Models& models, uint32_t address) {
    T value = 0;
    if (address < szDataSeg_)
        std::memcpy(&value, dataSeg_ + address, sizeof value);
    else
        noteOutsideAccess(address);
    models.read(address);
    return value;
}

// Accesses outside the segment still reach the models, the output port included.
template <typename T, class Models>
inline void Platform::writeData(Models& models, uint32_t address, T value) {
    if (address < szDataSeg_)
        std::memcpy(dataSeg_ + address, &value, sizeof value);
    else if (sizeof value == 1 && address == kOutputPort)
        models.output(static_cast<char>(value));
    else
        noteOutsideAccess(address);
    models.write(address);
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

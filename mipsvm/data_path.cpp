// The processor's paths to memory: instruction fetch and the data reads and writes. Every access
// drives its processor bus, then its cache, then the memory bus for each line the cache moves.
#include "data_path.h"

namespace corvida {

uint8_t Platform::readByte(uint32_t address) {
    OwnModels<false> own{*this};
    return readData<uint8_t>(own, address);
}
uint16_t Platform::readHalf(uint32_t address) {
    OwnModels<false> own{*this};
    return readData<uint16_t>(own, address);
}
uint32_t Platform::readWord(uint32_t address) {
    OwnModels<false> own{*this};
    return readData<uint32_t>(own, address);
}
void Platform::writeByte(uint32_t address, uint8_t value) {
    OwnModels<false> own{*this};
    writeData(own, address, value);
}
void Platform::writeHalf(uint32_t address, uint16_t value) {
    OwnModels<false> own{*this};
    writeData(own, address, value);
}
void Platform::writeWord(uint32_t address, uint32_t value) {
    OwnModels<false> own{*this};
    writeData(own, address, value);
}

} // namespace corvida

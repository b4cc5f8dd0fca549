#pragma once
// A program image built by hand for the simulator's tests: the three buffers the assembler would
// own, a sink that captures the output port, and the platform over them.

#include "mipsvm/platform.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace corvida::test {

struct CapturingSink : OutputSink {
    std::string text;
    void putOutputChar(char c) override { text += c; }
};

inline InstructionRecord rec(InstructionType type, uint8_t r1 = 0, uint8_t r2 = 0, uint8_t r3 = 0,
                             int32_t imm = 0) {
    return InstructionRecord{type, imm, r1, r2, r3};
}
// The immediate forms: r1, r2 and imm (r3 unused).
inline InstructionRecord imm(InstructionType type, uint8_t r1, uint8_t r2, int32_t value) {
    return InstructionRecord{type, value, r1, r2, 0};
}

class TestImage {
  public:
    explicit TestImage(uint32_t szDataSeg = 4096, uint32_t szCodeSeg = 256)
        : data(szDataSeg + 4), pristine(szDataSeg + 4), code(szCodeSeg + 1),
          platform(std::make_unique<Platform>(szDataSeg, szCodeSeg, data.data(), pristine.data(),
                                              code.data(), &sink)) {}

    // The five start-up records: stack pointer, call the initialiser, then main, then back to 0.
    void writeStub(uint32_t initialize, uint32_t main) {
        const auto szDataSeg = static_cast<int32_t>(data.size() - 4);
        code[0] = imm(ADDIU, kStackPointer, 0, szDataSeg - 16);
        code[1] = imm(ADDIU, kReturnAddress, 0, 3);
        code[2] = imm(J, 0, 0, static_cast<int32_t>(initialize));
        code[3] = imm(ADDIU, kReturnAddress, 0, 0);
        code[4] = imm(J, 0, 0, static_cast<int32_t>(main));
    }

    // Places records from `index` on; returns the index after the last one.
    uint32_t put(uint32_t index, std::initializer_list<InstructionRecord> records) {
        for (const InstructionRecord& r : records)
            code.at(index++) = r;
        return index;
    }

    // Static data as the assembler leaves it: in the pristine copy, restored by configure.
    void putData(uint32_t offset, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            pristine.at(offset++) = b;
    }

    uint32_t dataWord(uint32_t offset) const {
        uint32_t v;
        std::memcpy(&v, data.data() + offset, 4);
        return v;
    }

    // The platform's starting configuration.
    void configureDefault() {
        platform->configure(16384, 16, 1, 16384, 16, 1, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0,
                            3.3);
    }

    std::vector<uint8_t> data;
    std::vector<uint8_t> pristine;
    std::vector<InstructionRecord> code;
    CapturingSink sink;
    std::unique_ptr<Platform> platform;
};

} // namespace corvida::test

#pragma once
// The program image shared by the assembler that writes it and the simulator that runs it: the
// decoded instruction record and the fixed places of the code and data segments.

#include "instruction_set.h"

#include <cstdint>

namespace corvida {

// One decoded instruction. Fields a type does not use hold 0. Which register a field names
// depends on the type's operand shape: the destination (or the stored or tested register) is
// always `r1`, a load's or store's base register is `r2`.
struct InstructionRecord {
    int32_t type; // an InstructionType
    int32_t imm;  // immediate, offset, absolute address or target, or branch displacement
    uint8_t r1;
    uint8_t r2;
    uint8_t r3;
};

// Register numbers the image relies on.
constexpr uint8_t kScratchRegister = 1;
constexpr uint8_t kStackPointer = 29;
constexpr uint8_t kFramePointer = 30;
constexpr uint8_t kReturnAddress = 31;

// The first record of the program's own code; records 0 to 4 are the start-up stub.
constexpr uint32_t kFirstProgramRecord = 5;
// Static data starts here; offsets 0 to 3 are never allocated.
constexpr uint32_t kFirstDataOffset = 4;
// Distance of the initial stack pointer below the data segment's capacity.
constexpr uint32_t kStackTopGap = 16;
// A byte stored at this data address goes to the program's output.
constexpr uint32_t kOutputPort = 0xFFFFFFFFu;

} // namespace corvida

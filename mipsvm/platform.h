#pragma once
// The platform simulator: a processor executing decoded instruction records, coupled with two
// caches, three buses, memory and the supply voltage, and the power and timing model that turns
// a finished run into time and power figures.
//
// (Interface agreed between subsystems; the implementation lives in platform.cpp and the
// files beside it.)

#include "bus.h"
#include "cache.h"
#include "mipsasm/instruction.h"

#include <atomic>
#include <cstdint>

namespace corvida {

// Receives the bytes the simulated program stores at the output port.
class OutputSink {
  public:
    virtual void putOutputChar(char c) = 0;

  protected:
    ~OutputSink() = default;
};

enum class RunOutcome {
    Finished, // control returned to record 0; the statistics are computed
    Stopped,  // the stop flag was raised; no statistics
    LeftCode, // pc reached an index at or beyond the code segment's capacity; no statistics
};

// Clock frequency in hertz that a supply voltage allows.
double speed(double volts);
// Joules for n memory words at a supply voltage.
double memEnergy(uint32_t n, double volts);

class Platform {
  public:
    Platform(uint32_t szDataSeg, uint32_t szCodeSeg, uint8_t* dataSeg, const uint8_t* copyOfDataSeg,
             const InstructionRecord* codeSeg, OutputSink* loader);

    // Applies one configuration (values, not indices; the voltage in volts). Refuses, changing
    // nothing, when a cache is smaller than lineSize * assoc.
    bool configure(int32_t iSize, int32_t iLine, int32_t iAssoc, int32_t dSize, int32_t dLine,
                   int32_t dAssoc, int32_t ciW, int32_t ciC, int32_t ciAW, int32_t ciAC, int32_t cdW,
                   int32_t cdC, int32_t cdAW, int32_t cdAC, int32_t mW, int32_t mC, int32_t mAW,
                   int32_t mAC, double volts);

    // Runs the image from record 0 until control returns to record 0. `stop`, when given, is
    // polled (relaxed) after every executed record.
    RunOutcome run(const std::atomic<bool>* stop = nullptr);

    // Derived counts of the last run.
    uint32_t memReads() const;
    uint32_t memWrites() const;

    // Statistics of the last finished run.
    double cpuPower = 0, icachePower = 0, dcachePower = 0, ciBusPower = 0, cdBusPower = 0,
           memBusPower = 0, memPower = 0, totalPower = 0;
    double time = 0;

    uint32_t execCount[kInstructionTypeCount] = {};
    Cache icache, dcache;
    Bus ciBus, cdBus, memBus;
    double voltage = 3.3;

    // ... processor state and private members are the implementation's.
};

} // namespace corvida

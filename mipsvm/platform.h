#pragma once
// The platform simulator: a processor executing decoded instruction records, coupled with two
// caches, three buses, memory and the supply voltage, and the power and timing model that turns
// a finished run into time and power figures. The run loop is execute_loop.h; the rest lives in
// platform.cpp and the files beside it.

#include "bus.h"
#include "cache.h"
#include "isa/program_image.h"
#include "run_summary.h"

#include <atomic>
#include <cstdint>

namespace corvida {

// Receives the bytes the simulated program stores at the output port.
class OutputSink {
  public:
    virtual void putOutputChar(char c) = 0;
    // Called once when a run ends, however it ended: a sink that buffers writes out here.
    virtual void endOfRun() {}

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

// Everything a run reads that the run before it may have left behind: the data segment is
// restored before each run, the processor's registers and the 4 spare bytes past the segment
// are not. Two runs of one image that start from equal states behave identically.
struct CarriedState {
    uint32_t regs[32] = {};
    uint32_t fregs[32] = {};
    uint32_t hi = 0, lo = 0;
    uint8_t fpCond = 0;
    uint8_t spare[4] = {};
    friend bool operator==(const CarriedState&, const CarriedState&) = default;
};
// Whether runs starting from a and b behave alike: equal but for R0 and F0, which a run clears
// before its first record.
bool startsAlike(const CarriedState& a, const CarriedState& b);

class Platform {
  public:
    // The platform reads and writes the image buffers in place and never owns them: dataSeg and
    // copyOfDataSeg hold szDataSeg + 4 bytes, codeSeg szCodeSeg + 1 records. The sink receives
    // the output port's bytes. Null buffers or zero capacities are programming faults.
    Platform(uint32_t szDataSeg, uint32_t szCodeSeg, uint8_t* dataSeg, const uint8_t* copyOfDataSeg,
             const InstructionRecord* codeSeg, OutputSink* loader);

    // Applies one configuration (values, not indices; the voltage in volts). Refuses, changing
    // nothing, when a cache is smaller than lineSize * assoc, and also when a cache size, line or
    // associativity is not a positive power of two or a bus width is not 4, 8, 16 or 32: the
    // models cannot represent those.
    bool configure(int32_t iSize, int32_t iLine, int32_t iAssoc, int32_t dSize, int32_t dLine,
                   int32_t dAssoc, int32_t ciW, int32_t ciC, int32_t ciAW, int32_t ciAC,
                   int32_t cdW, int32_t cdC, int32_t cdAW, int32_t cdAC, int32_t mW, int32_t mC,
                   int32_t mAW, int32_t mAC, double volts);

    // Whether configure would accept these values (the voltage is never refused).
    static bool accepts(int32_t iSize, int32_t iLine, int32_t iAssoc, int32_t dSize, int32_t dLine,
                        int32_t dAssoc, int32_t ciW, int32_t ciAW, int32_t cdW, int32_t cdAW,
                        int32_t mW, int32_t mAW);

    // Runs the image from record 0 until control returns to record 0. `stop`, when given, is
    // polled (relaxed) after every executed record.
    RunOutcome run(const std::atomic<bool>* stop = nullptr);

    // Runs the image as run does, but with the processor's accesses going to `models` instead
    // of the platform's own caches and buses (execute_loop.h defines it; Models provides
    // fetch(index), read(address), write(address) and output(char)). Restores the data segment
    // first and clears execCount, as configure does; computes no statistics.
    template <class Models> RunOutcome runWith(Models& models, const std::atomic<bool>* stop);
    // Runs the image as run does (configure first: it restores the data segment and clears the
    // counters), with the platform's own caches and buses as the models and `observer` shown
    // every access as well (fetch, read, write); the output port's bytes go to the observer's
    // output(char) alone. Computes no statistics. kInstruction: see bitCountFor. Defined in
    // execute_loop.h.
    template <bool kInstruction, class Observer>
    RunOutcome runOwnModelsWith(Observer& observer, const std::atomic<bool>* stop);

    // Where the output port's bytes go from now on; returns the previous sink (never null).
    OutputSink* setOutputSink(OutputSink* sink);

    CarriedState carriedState() const;
    void setCarriedState(const CarriedState& state);

    // The image, for another platform that runs it with a data segment of its own.
    uint32_t szDataSeg() const { return szDataSeg_; }
    uint32_t szCodeSeg() const { return szCodeSeg_; }
    const uint8_t* copyOfDataSeg() const { return copyOfDataSeg_; }
    const InstructionRecord* codeSeg() const { return codeSeg_; }

    // The counters of the last run with the configured shapes, for statisticsOf.
    RunSummary summary() const;

    // Derived counts of the last run.
    uint32_t memReads() const;
    uint32_t memWrites() const;

    // Clock cycles of the last finished run, exactly (time * speed(voltage) only approximately).
    uint64_t cycles() const { return cycles_; }

    // Processor energy in joules for what was executed since the last configure.
    double cpuEnergy() const;

    // Data paths, each driving the processor bus, the data cache and the memory bus. Reads
    // outside the data segment yield 0; writes there are dropped, except a byte written to the
    // output port, which goes to the sink.
    uint8_t readByte(uint32_t address);
    uint16_t readHalf(uint32_t address);
    uint32_t readWord(uint32_t address);
    void writeByte(uint32_t address, uint8_t value);
    void writeHalf(uint32_t address, uint16_t value);
    void writeWord(uint32_t address, uint32_t value);

    // Processor state. A run resets only R0, F0 and pc; everything else carries over, so a
    // caller may preset registers before a run and read them afterwards (the value main
    // returned is in R2). Register numbers are taken modulo 32.
    uint32_t reg(unsigned n) const { return regs_[n & 31]; }
    void setReg(unsigned n, uint32_t value) { regs_[n & 31] = value; }
    uint32_t fpr(unsigned n) const { return fregs_[n & 31]; }
    void setFpr(unsigned n, uint32_t value) { fregs_[n & 31] = value; }
    uint32_t hi() const { return hi_; }
    uint32_t lo() const { return lo_; }
    void setHi(uint32_t value) { hi_ = value; }
    void setLo(uint32_t value) { lo_ = value; }
    bool fpCond() const { return fpCond_ != 0; }
    void setFpCond(bool value) { fpCond_ = value ? 1 : 0; }
    // Index of the next record to fetch; 0 after a finished run.
    uint32_t pc() const { return pc_; }

    // Data accesses of the last run (finished or not) outside the data segment, other than a
    // byte written to the output port, and the address of the first. The model lets them happen
    // (reads yield 0, writes are dropped); a front end warns, as they mean a stray pointer or a
    // stack that grew past address 0.
    uint64_t outsideAccesses() const { return outsideAccesses_; }
    uint32_t firstOutsideAddress() const { return firstOutsideAddress_; }
    // Puts back what an earlier run counted, for a caller that undoes a run of its own.
    void restoreOutsideAccesses(uint64_t count, uint32_t firstAddress) {
        outsideAccesses_ = count;
        firstOutsideAddress_ = firstAddress;
    }

    // Statistics of the last finished run.
    double cpuPower = 0, icachePower = 0, dcachePower = 0, ciBusPower = 0, cdBusPower = 0,
           memBusPower = 0, memPower = 0, totalPower = 0;
    double time = 0;

    uint32_t execCount[kInstructionTypeCount] = {};
    Cache icache, dcache;
    Bus ciBus, cdBus, memBus;
    double voltage = 3.3;

  private:
    template <bool kInstruction> struct OwnModels;
    template <bool kInstruction, class Observer> struct ObservedOwnModels;
    // What every run clears first: R0 and F0, and the count of accesses outside the segment.
    void clearForRun() {
        regs_[0] = 0;
        fregs_[0] = 0;
        outsideAccesses_ = 0;
        firstOutsideAddress_ = 0;
    }
    template <class Models> RunOutcome execute(Models& models, const std::atomic<bool>& stop);
    RunOutcome executeWithBitCountInstruction(const std::atomic<bool>& stop);
    template <bool kInstruction>
    void moveLines(uint32_t lines, uint32_t lineSize, uint32_t address);
    void computeStatistics();

    template <typename T, class Models> T readData(Models& models, uint32_t address);
    template <typename T, class Models> void writeData(Models& models, uint32_t address, T value);
    void noteOutsideAccess(uint32_t address);

    double readDouble(unsigned n) const;
    void writeDouble(unsigned n, double value);
    float readSingle(unsigned n) const;
    void writeSingle(unsigned n, float value);

    uint32_t szDataSeg_;
    uint32_t szCodeSeg_;
    uint8_t* dataSeg_;
    const uint8_t* copyOfDataSeg_;
    const InstructionRecord* codeSeg_;
    OutputSink* loader_;

    uint32_t pc_ = 0;
    uint32_t regs_[32] = {};
    uint32_t lo_ = 0;
    uint32_t hi_ = 0;
    uint32_t fregs_[32] = {};
    uint8_t fpCond_ = 0;

    uint64_t cycles_ = 0;
    uint64_t outsideAccesses_ = 0;
    uint32_t firstOutsideAddress_ = 0;
};

} // namespace corvida

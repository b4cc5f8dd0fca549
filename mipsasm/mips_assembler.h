#pragma once
// The MIPS assembler: reads the compiler's assembly text in one pass and builds the program image
// (code segment of decoded records, data segment and its pristine copy) in buffers that it owns
// for its whole life, so that the simulator can keep pointers to them across assemblies.

#include "isa/program_image.h"
#include "symbol_table.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace corvida {

enum class OperandForm : int32_t {
    Absolute = 0,   // a number, or a symbol with an optional +n
    Register = 1,   // $n, or (register) with nothing before it
    BaseOffset = 2, // offset(register)
    Malformed = 3,  // none of the above; the statement is rejected
};

struct MnemonicEntry;

enum PatchKind : int32_t { PatchCode = 0, PatchByte = 1, PatchHalf = 2, PatchWord = 3 };

// A reference to a symbol that was not yet defined when it was read.
struct Patch {
    Symbol* symbol;
    int32_t codeIndex;  // PatchCode: record whose imm is completed
    int32_t dataOffset; // data patches: where the value goes
    int32_t addend;     // PatchCode: constant added to the address
    PatchKind kind;
};

class MipsAssembler {
  public:
    // Smallest capacities with room for the start-up stub and one statement.
    static constexpr uint32_t kMinDataSeg = 8;
    static constexpr uint32_t kMinCodeSeg = 9;

    // Obtains the three buffers once; throws std::invalid_argument for capacities outside
    // kMinDataSeg/kMinCodeSeg to 0x7FFFFFFF (addresses are signed 32-bit) and std::bad_alloc
    // when memory is short. The buffers are not cleared here.
    MipsAssembler(uint32_t szDataSeg, uint32_t szCodeSeg);
    MipsAssembler(const MipsAssembler&) = delete;
    MipsAssembler& operator=(const MipsAssembler&) = delete;

    // Assembles srcFileName into the image; on failure writes one message to errFileName (which
    // is left empty on success) and returns false, leaving an image that must not be run.
    bool assemble(const std::filesystem::path& srcFileName,
                  const std::filesystem::path& errFileName);

    uint32_t szDataSeg() const { return szDataSeg_; }
    uint32_t szCodeSeg() const { return szCodeSeg_; }
    uint8_t* dataSeg() { return dataSeg_.get(); }
    const uint8_t* dataSeg() const { return dataSeg_.get(); }
    const uint8_t* copyOfDataSeg() const { return copyOfDataSeg_.get(); }
    const InstructionRecord* codeSeg() const { return codeSeg_.get(); }
    uint32_t nextCode() const { return nextCode_; }
    uint32_t nextData() const { return nextData_; }
    bool inText() const { return inText_; }

    // The steps of assemble(), public so that each can be examined on its own. readSource and
    // resolve write their message to the error stream, which only assemble() opens; without it
    // the message is dropped.
    void reset();
    bool readSource(const std::filesystem::path& srcFileName);
    bool resolve();
    void finish();

    // Symbols and pending patches, valid between readSource and finish.
    const SymbolTable& symbols() const { return symbols_; }
    const std::vector<Patch>& patches() const { return patches_; }

    // Statement-level operations over the current token list.
    void tokenize(char* line);
    bool doDirective();
    bool doInstruction();
    bool doLabel();
    Symbol& findOrDefine(std::string_view name, int32_t address);
    // `type` 1, 2, 3 reads a byte, half or word value (PatchByte..PatchWord); 0 reads a size.
    uint32_t parseDataValue(std::string_view text, uint32_t offset, int type);
    // Register number 0 to 31, or -1 (and the statement rejected) for anything else.
    int parseRegister(std::string_view text);
    OperandForm parseOperand(std::string_view text, int& reg, int32_t& value);

  private:
    // Why a statement is rejected; each has its own text in the error message.
    enum class Fault {
        None,
        UnknownInstruction,
        UnknownDirective,
        UnsupportedDirective,
        MissingOperand,
        BadRegister,
        BadOperand,
        UndefinedSubtrahend,
        BadSize,
        LineTooLong,
    };
    static const char* faultText(Fault fault);

    static constexpr std::size_t kMaxTokens = 128;
    static constexpr std::size_t kLineBuffer = 256;

    std::size_t operandCount() const { return tokenCount_ > 0 ? tokenCount_ - 1 : 0; }
    // Operand i (0-based) of the statement, or an empty view when it is missing.
    std::string_view operand(std::size_t i) const;
    bool need(std::size_t operands);
    void reject(Fault fault) {
        if (fault_ == Fault::None) fault_ = fault;
    }

    InstructionRecord& appendRecord(int32_t type);
    void addPatch(Symbol& symbol, int32_t codeIndex, int32_t dataOffset, int32_t addend,
                  PatchKind kind);
    int32_t resolveSymbolOperand(std::string_view name, int32_t value);
    bool readSize(std::string_view text, bool decimalOnly, uint64_t& size);
    void storeData(uint32_t value, uint32_t bytes);
    void advanceData(uint64_t bytes);
    void reportStatement(unsigned lineNumber, const char* statement);
    // Writes one message; `detail`, when given, follows in parentheses.
    void writeError(const char* message, const char* detail = nullptr);

    // Instruction handlers by operand shape; `entry` comes from the mnemonic table.
    void assembleStatement(const MnemonicEntry& entry);
    bool absoluteOperand(std::string_view text, int32_t& value);

    uint32_t szDataSeg_;
    uint32_t szCodeSeg_;
    std::unique_ptr<uint8_t[]> dataSeg_;
    std::unique_ptr<uint8_t[]> copyOfDataSeg_;
    std::unique_ptr<InstructionRecord[]> codeSeg_;
    uint32_t nextCode_ = kFirstProgramRecord;
    uint32_t nextData_ = kFirstDataOffset;
    bool inText_ = false;

    SymbolTable symbols_;
    std::vector<Patch> patches_;
    std::FILE* errStr_ = nullptr;

    std::array<char*, kMaxTokens> tokens_{};
    std::size_t tokenCount_ = 0;
    Fault fault_ = Fault::None;
};

} // namespace corvida

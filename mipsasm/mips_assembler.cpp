/*
 * Turns an assembly source into a program image by running reset, readSource, resolve and finish
 * in that order. readSource cuts the text into statements and offers each one to the directive,
 * instruction and label handlers, which advance nextCode_ and nextData_ and leave any complaint in
 * fault_. References to names not yet defined wait in patches_ until resolve fills them in and
 * writes the start-up stub. The first error ends the run with one message, and finish still closes
 * the error stream and drops the symbols.
 */
#include "mips_assembler.h"

#include "source_reader.h"

#include <cstring>
#include <stdexcept>

namespace corvida {
namespace {

constexpr char kErrorPrefix[] = "\n\nMIPS Assembler error: ";
constexpr uint32_t kMaxCapacity = 0x7FFFFFFFu;

} // namespace

MipsAssembler::MipsAssembler(uint32_t szDataSeg, uint32_t szCodeSeg)
    : szDataSeg_(szDataSeg), szCodeSeg_(szCodeSeg) {
    // The minimum capacities also keep szCodeSeg_ - 4 and szDataSeg_ - 4 in readSource from
    // wrapping below zero.
    if (szDataSeg < kMinDataSeg || szCodeSeg < kMinCodeSeg || szDataSeg > kMaxCapacity ||
        szCodeSeg > kMaxCapacity)
        throw std::invalid_argument("szDataSeg && szCodeSeg");
    // Allocated zeroed so that the spare bytes past the capacities are never indeterminate.
    dataSeg_ = std::make_unique<uint8_t[]>(std::size_t{szDataSeg} + 4);
    copyOfDataSeg_ = std::make_unique<uint8_t[]>(std::size_t{szDataSeg} + 4);
    codeSeg_ = std::make_unique<InstructionRecord[]>(std::size_t{szCodeSeg} + 1);
}

bool MipsAssembler::assemble(const std::filesystem::path& srcFileName,
                             const std::filesystem::path& errFileName) {
    errStr_ = std::fopen(errFileName.c_str(), "w");
    reset();
    // Each step runs only if the one before it succeeded; without an error file the source is not
    // even read. finish() follows in either case, so the stream is closed after a failure too.
    bool ok = errStr_ != nullptr && readSource(srcFileName) && resolve();
    finish();
    return ok;
}

void MipsAssembler::reset() {
    std::memset(dataSeg_.get(), 0, szDataSeg_);
    std::memset(copyOfDataSeg_.get(), 0, szDataSeg_);
    std::fill_n(codeSeg_.get(), szCodeSeg_, InstructionRecord{});
    // Records 0 to 4 are left free here because resolve() can write the stub only when the
    // addresses of main and __initialize__ are known.
    nextCode_ = kFirstProgramRecord;
    nextData_ = kFirstDataOffset;
    inText_ = false;
    symbols_.clear();
    patches_.clear();
}

bool MipsAssembler::readSource(const std::filesystem::path& srcFileName) {
    SourceReader reader(srcFileName);
    if (!reader.isOpen()) {
        writeError("cannot open source file", srcFileName.c_str());
        return false;
    }
    char line[kLineBuffer];
    char remainder[kLineBuffer];
    char statement[kLineBuffer];
    bool remainderPending = false;
    unsigned lineNumber = 0;
    for (;;) {
        tokenCount_ = 0;
        fault_ = Fault::None;
        if (remainderPending) {
            remainderPending = false;
            // Text left over from a semicolon is taken before a new line is read, and lineNumber
            // stays as it is, so statements sharing a line report the same number.
            std::memcpy(line, remainder, std::strlen(remainder) + 1);
        } else {
            SourceReader::Line got = reader.next(line);
            if (got == SourceReader::Line::End) break;
            ++lineNumber;
            if (got == SourceReader::Line::TooLong) {
                reject(Fault::LineTooLong);
                reportStatement(lineNumber, line);
                return false;
            }
        }
        // A semicolon ends the statement; the text from two characters after it is the next one
        // (the character right after the semicolon, normally a space, is dropped).
        if (char* semicolon = std::strchr(line, ';')) {
            std::size_t length = std::strlen(line);
            std::size_t from = static_cast<std::size_t>(semicolon - line) + 2;
            // In "nop; nop" the semicolon is at 3 and the next statement starts at 5. In "nop;"
            // position 5 would lie past the terminator at 4, so it is pulled back and the
            // remainder is empty, which the next round skips.
            if (from > length) from = length;
            std::memcpy(remainder, line + from, length - from + 1);
            remainderPending = true;
            *semicolon = '\0';
        }
        // Lines indented with a space are not statements.
        if (line[0] == '\0' || line[0] == ' ') continue;

        // tokenize() overwrites the separators in `line`, so the error message needs this
        // untouched copy.
        std::memcpy(statement, line, std::strlen(line) + 1);
        tokenize(line);
        // The first handler that recognises the statement ends the chain. Recognised does not mean
        // accepted, which is why fault_ is tested separately below.
        bool actionTaken = tokenCount_ > 0 && (doDirective() || doInstruction() || doLabel());
        if (!actionTaken)
            reject(tokenCount_ > 0 && tokens_[0][0] == '.' ? Fault::UnknownDirective
                                                           : Fault::UnknownInstruction);
        if (fault_ != Fault::None) {
            reportStatement(lineNumber, statement);
            return false;
        }
        // One statement writes at most two records and four data bytes, so checking afterwards
        // never lets a write leave the buffers.
        if (nextCode_ > szCodeSeg_ - 4) {
            writeError("code space overflow");
            return false;
        }
        if (nextData_ > szDataSeg_ - 4) {
            writeError("data space overflow");
            return false;
        }
    }
    return true;
}

// Works in place: the tokens point into `line`, so they are valid only while that buffer is
// unchanged. "lw $4,8($29)" becomes "lw", "$4" and "8($29)".
void MipsAssembler::tokenize(char* line) {
    tokenCount_ = 0;
    for (char* c = line; *c; ++c)
        if (*c == ',') *c = ' ';
    char* c = line;
    while (*c) {
        while (*c == ' ')
            *c++ = '\0';
        if (!*c) break;
        // Tokens beyond kMaxTokens are dropped, but a line of 255 characters cannot exceed it: 128
        // one-character tokens and 127 separators fill it exactly.
        if (tokenCount_ < kMaxTokens) tokens_[tokenCount_++] = c;
        while (*c && *c != ' ')
            ++c;
    }
}

bool MipsAssembler::doLabel() {
    std::string_view first = tokens_[0];
    if (first.empty() || first.back() != ':') return false;
    first.remove_suffix(1);
    // In code a label's address is a record index, in data a byte offset; the section current at
    // this point decides.
    findOrDefine(first, static_cast<int32_t>(inText_ ? nextCode_ : nextData_));
    return true;
}

Symbol& MipsAssembler::findOrDefine(std::string_view name, int32_t address) {
    return symbols_.findOrDefine(name, address);
}

bool MipsAssembler::resolve() {
    for (const Patch& patch : patches_) {
        int32_t address = patch.symbol->address;
        if (address == kUndefinedAddress) {
            writeError("undefined reference", patch.symbol->name.c_str());
            return false;
        }
        uint32_t value = static_cast<uint32_t>(address);
        uint8_t* data = dataSeg_.get() + patch.dataOffset;
        switch (patch.kind) {
        case PatchCode: {
            int32_t& imm = codeSeg_[patch.codeIndex].imm;
            // The field is added to, not replaced, because a branch already holds its own part of
            // the displacement: -8 for a branch at record 7, so a label at 10 gives 2. A jump
            // holds 0 and ends up with the plain address plus addend.
            imm = static_cast<int32_t>(static_cast<uint32_t>(imm) + value +
                                       static_cast<uint32_t>(patch.addend));
            break;
        }
        case PatchByte: data[0] = static_cast<uint8_t>(value); break;
        // Data is stored low byte first, so 0x1234 becomes 0x34, 0x12. Unlike code patches, data
        // patches overwrite what is there and use no addend.
        case PatchHalf:
            data[0] = static_cast<uint8_t>(value);
            data[1] = static_cast<uint8_t>(value >> 8);
            break;
        case PatchWord:
            for (int i = 0; i < 4; ++i)
                data[i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
    }
    const Symbol* main = symbols_.find("main");
    const Symbol* initialize = symbols_.find("__initialize__");
    if (!main || main->address == kUndefinedAddress) {
        writeError("(main) is undefined");
        return false;
    }
    if (!initialize || initialize->address == kUndefinedAddress) {
        writeError("possibly 'Corvida.h' is not included");
        return false;
    }
    // The start-up stub: stack pointer, then __initialize__ returning to record 3, then main
    // returning to record 0, which ends the run.
    InstructionRecord* stub = codeSeg_.get();
    // Adding to register 0 loads a constant; a data capacity of 65536 puts the stack pointer at
    // 65520.
    stub[0] = {ADDIU, static_cast<int32_t>(szDataSeg_ - kStackTopGap), kStackPointer, 0, 0};
    stub[1] = {ADDIU, 3, kReturnAddress, 0, 0};
    stub[2] = {J, initialize->address, 0, 0, 0};
    stub[3] = {ADDIU, 0, kReturnAddress, 0, 0};
    stub[4] = {J, main->address, 0, 0, 0};
    return true;
}

void MipsAssembler::finish() {
    symbols_.clear();
    patches_.clear();
    // The copy must be taken after resolve() has patched the data, or it would lack the addresses
    // filled in there.
    std::memcpy(copyOfDataSeg_.get(), dataSeg_.get(), szDataSeg_);
    if (errStr_) {
        std::fclose(errStr_);
        errStr_ = nullptr;
    }
}

const char* MipsAssembler::faultText(Fault fault) {
    switch (fault) {
    case Fault::None: break;
    case Fault::UnknownInstruction: return "unknown instruction";
    case Fault::UnknownDirective: return "unknown directive";
    case Fault::UnsupportedDirective: return "unsupported directive";
    case Fault::MissingOperand: return "missing operand";
    case Fault::BadRegister: return "bad register";
    case Fault::BadOperand: return "bad operand";
    case Fault::UndefinedSubtrahend: return "subtracted symbol not yet defined";
    case Fault::BadSize: return "bad size";
    case Fault::LineTooLong: return "line longer than 255 characters";
    }
    return "";
}

void MipsAssembler::reportStatement(unsigned lineNumber, const char* statement) {
    char message[96];
    // The statement goes to writeError separately, so this buffer needs room only for the number
    // and the fault text, at most 50 characters.
    std::snprintf(message, sizeof message, "line %u: %s", lineNumber, faultText(fault_));
    writeError(message, statement);
}

void MipsAssembler::writeError(const char* message, const char* detail) {
    if (!errStr_) return;
    std::fputs(kErrorPrefix, errStr_);
    std::fputs(message, errStr_);
    if (detail) {
        std::fputs(" (", errStr_);
        std::fputs(detail, errStr_);
        std::fputc(')', errStr_);
    }
    std::fputs("!!!\n", errStr_);
}

} // namespace corvida

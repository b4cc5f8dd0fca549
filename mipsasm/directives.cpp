// Directives, static data and the numbers they read.
#include "mips_assembler.h"
#include "number_scan.h"

#include <algorithm>
#include <array>

namespace corvida {
namespace {

// Several names share one value: .data, .rdata and .sdata all select Data. Ignored names are
// accepted without effect, while Unsupported names are known but rejected.
enum class Directive { Byte, Half, Word, Space, Common, Data, Text, Ignored, Unsupported };

struct DirectiveName {
    std::string_view name;
    Directive directive;
};

// Keep the rows sorted by name, since findDirective does a binary search. The count must match
// too: a missing row would leave an empty name at the end, which fails the sort check below.
constexpr std::array<DirectiveName, 25> kDirectives{{
    {".align", Directive::Ignored},      {".asciiz", Directive::Unsupported},
    {".byte", Directive::Byte},          {".comm", Directive::Common},
    {".cpload", Directive::Unsupported}, {".cprestore", Directive::Unsupported},
    {".data", Directive::Data},          {".end", Directive::Ignored},
    {".ent", Directive::Ignored},        {".extern", Directive::Ignored},
    {".file", Directive::Unsupported},   {".fmask", Directive::Ignored},
    {".frame", Directive::Ignored},      {".globl", Directive::Ignored},
    {".gpword", Directive::Unsupported}, {".half", Directive::Half},
    {".lcomm", Directive::Common},       {".loc", Directive::Unsupported},
    {".mask", Directive::Ignored},       {".rdata", Directive::Data},
    {".sdata", Directive::Data},         {".set", Directive::Ignored},
    {".space", Directive::Space},        {".text", Directive::Text},
    {".word", Directive::Word},
}};

static_assert(std::is_sorted(kDirectives.begin(), kDirectives.end(),
                             [](const DirectiveName& a, const DirectiveName& b) {
                                 return a.name < b.name;
                             }));

const DirectiveName* findDirective(std::string_view name) {
    auto it = std::lower_bound(
        kDirectives.begin(), kDirectives.end(), name,
        [](const DirectiveName& entry, std::string_view key) { return entry.name < key; });
    // lower_bound returns the first entry not less than name, so an unknown name can land on a
    // neighbour and needs the equality test.
    return it != kDirectives.end() && it->name == name ? &*it : nullptr;
}

// Any size beyond the data segment serves as "too large"; it stays clear of 64-bit wrap-around.
constexpr uint64_t kHugeSize = uint64_t{1} << 40;

} // namespace

// Returns false only when the first token is no known directive. A directive that was rejected
// still returns true, because it has been recognised and reported.
bool MipsAssembler::doDirective() {
    const DirectiveName* entry = findDirective(tokens_[0]);
    if (!entry) return false;
    switch (entry->directive) {
    case Directive::Byte:
        // The value is parsed before storeData moves nextData_, so a patch recorded on the way
        // points at the bytes about to be written.
        if (need(1)) storeData(parseDataValue(operand(0), nextData_, PatchByte), 1);
        break;
    case Directive::Half:
        if (need(1)) storeData(parseDataValue(operand(0), nextData_, PatchHalf), 2);
        break;
    case Directive::Word:
        if (need(1)) storeData(parseDataValue(operand(0), nextData_, PatchWord), 4);
        break;
    case Directive::Space: {
        // Only the leading decimal digits count: 0x10 reserves nothing.
        uint64_t size = 0;
        if (need(1) && readSize(operand(0), true, size)) advanceData(size);
        break;
    }
    case Directive::Common: {
        uint64_t size = 0;
        // The size is read first, so a bad one leaves the name undefined. The name takes the
        // offset before advanceData moves it, and so marks the start of the block.
        if (need(2) && readSize(operand(1), false, size)) {
            findOrDefine(operand(0), static_cast<int32_t>(nextData_));
            advanceData(size);
        }
        break;
    }
    case Directive::Data: inText_ = false; break;
    case Directive::Text: inText_ = true; break;
    case Directive::Ignored: break;
    case Directive::Unsupported: reject(Fault::UnsupportedDirective); break;
    }
    return true;
}

// A type of 0 asks for a plain size, capped at 32 bits; other values are a PatchKind. offset is
// used only when text names a symbol that has no address yet.
uint32_t MipsAssembler::parseDataValue(std::string_view text, uint32_t offset, int type) {
    if (type == 0) {
        uint64_t size = 0;
        return readSize(text, false, size)
                   ? static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu))
                   : 0;
    }
    // A symbol such as ax also passes this test, so a failed hex scan goes on to the integer and
    // symbol cases.
    if (text.size() > 1 && text[1] == 'x') {
        ScannedNumber hex = scanHex(text);
        if (hex.ok) return hex.value;
    }
    ScannedNumber number = scanInteger(text);
    if (number.ok) return number.value;
    // The whole text names a symbol; data values carry no offset.
    Symbol& symbol = findOrDefine(text, kUndefinedAddress);
    if (symbol.address != kUndefinedAddress) return static_cast<uint32_t>(symbol.address);
    // The caller stores the 0 returned below as a placeholder, and the patch records where the
    // address belongs.
    addPatch(symbol, 0, static_cast<int32_t>(offset), 0, static_cast<PatchKind>(type));
    return 0;
}

bool MipsAssembler::readSize(std::string_view text, bool decimalOnly, uint64_t& size) {
    ScannedNumber number;
    if (decimalOnly)
        number = scanDecimal(text);
    else if (text.size() > 1 && text[1] == 'x')
        number = scanHex(text);
    // Unless decimalOnly is set, text that did not scan as hex gets another try as an integer.
    if (!number.ok) number = decimalOnly ? number : scanInteger(text);
    if (!number.ok || number.negative) {
        reject(Fault::BadSize);
        return false;
    }
    size = number.wide ? kHugeSize : number.value;
    return true;
}

// Writes the low byte first: 0x1234 stored as two bytes becomes 0x34, 0x12.
void MipsAssembler::storeData(uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i)
        dataSeg_[nextData_ + i] = static_cast<uint8_t>(value >> (8 * i));
    nextData_ += bytes;
}

// Sizes past the segment saturate, so the overflow check after the statement reports them
// instead of the counter wrapping around.
void MipsAssembler::advanceData(uint64_t bytes) {
    nextData_ = static_cast<uint32_t>(std::min<uint64_t>(nextData_ + bytes, 0xFFFFFFFFu));
}

// The patch keeps a pointer to the symbol, so the symbol must not move in memory while the patch
// is pending.
void MipsAssembler::addPatch(Symbol& symbol, int32_t codeIndex, int32_t dataOffset, int32_t addend,
                             PatchKind kind) {
    patches_.push_back(Patch{&symbol, codeIndex, dataOffset, addend, kind});
}

// Token 0 is the statement's name, so operand i is token i + 1. A missing operand gives an empty
// view.
std::string_view MipsAssembler::operand(std::size_t i) const {
    return i + 1 < tokenCount_ ? std::string_view(tokens_[i + 1]) : std::string_view();
}

// This is a minimum: extra operands pass. On failure the fault is already reported, so callers
// just skip their work.
bool MipsAssembler::need(std::size_t operands) {
    if (operandCount() >= operands) return true;
    reject(Fault::MissingOperand);
    return false;
}

} // namespace corvida

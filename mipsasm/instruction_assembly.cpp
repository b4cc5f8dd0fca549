// Instructions: the statement table, operand reading and the records each statement becomes.
#include "mips_assembler.h"
#include "number_scan.h"

#include <algorithm>
#include <array>

namespace corvida {

namespace {

// Signed overflow is undefined in C++, so the sum is taken in unsigned arithmetic and wraps:
// 2147483647 plus 1 gives -2147483648.
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Wraps like wrapAdd: 5 gives -5, and -2147483648, which has no positive counterpart in 32 bits,
// gives itself.
int32_t wrapNegate(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Displacement from the record after the branch at `index` to `target`.
int32_t displacement(int32_t target, uint32_t index) {
    // Counts from the record after the branch: target 20 from a branch at 12 gives 7, and target 3
    // from 9 gives -7. For an undefined label the target is the placeholder 0, which leaves -index
    // - 1 in the record for the patch to complete.
    return static_cast<int32_t>(static_cast<uint32_t>(target) - index - 1u);
}

using Shape = OperandShape;

} // namespace

struct MnemonicEntry {
    std::string_view name;
    Shape shape = Shape::None;
    // Type of the first or only record; for shapes with alternative forms, the one used for a
    // register third operand or for an absolute jump target.
    int32_t type = 0;
    // Its role depends on the shape: the second record for HiLo, Negate and CompoundBranch, the
    // immediate form for RegisterOrImm and SubtractOrImm, the register form for JumpAndLink. The
    // other shapes do not read it.
    int32_t type2 = 0;
};

namespace {

// Statements that expand to records of other types: compound branches subtract into $1 and
// test it, the rest are conveniences of the compiler's output.
constexpr MnemonicEntry kPseudoStatements[] = {
    {"bge", Shape::CompoundBranch, SUB, BGEZ},
    {"bgeu", Shape::CompoundBranch, SUBU, BGEZ},
    {"bgt", Shape::CompoundBranch, SUB, BGTZ},
    {"bgtu", Shape::CompoundBranch, SUBU, BGTZ},
    {"ble", Shape::CompoundBranch, SUB, BLEZ},
    {"bleu", Shape::CompoundBranch, SUBU, BLEZ},
    {"blt", Shape::CompoundBranch, SUB, BLTZ},
    {"bltu", Shape::CompoundBranch, SUBU, BLTZ},
    {"la", Shape::LoadAddress, ADDIU, 0},
    {"move", Shape::Move, ADDU, 0},
    {"mul", Shape::HiLo, MULT, MFLO},
    {"negu", Shape::Negate, XORI, ADDIU},
    {"not", Shape::Not, XORI, 0},
    {"rem", Shape::HiLo, DIV, MFHI},
    {"remu", Shape::HiLo, DIVU, MFHI},
    {"ulw", Shape::Memory, LW, 0},
    {"usw", Shape::Memory, SW, 0},
};

// Gives the table its size at compile time. The test on the shape must stay the same as in
// sortedStatements, or the array would end up with blank rows or be overrun.
constexpr std::size_t statementCount() {
    std::size_t n = std::size(kPseudoStatements);
    // The comparison adds 1 for a type with a statement of its own and 0 for one without.
    for (const InstructionFacts& facts : kInstructionSet)
        n += facts.shape != Shape::None;
    return n;
}

// Must order names the same way as the comparison in findMnemonic, since the binary search relies
// on the sort.
constexpr bool byName(const MnemonicEntry& a, const MnemonicEntry& b) {
    return a.name < b.name;
}

// Every statement the assembler knows, sorted by name for binary search: the statement of each
// instruction type that has one, and the pseudo-instructions.
constexpr std::array<MnemonicEntry, statementCount()> sortedStatements() {
    std::array<MnemonicEntry, statementCount()> all{};
    std::size_t n = 0;
    for (const InstructionFacts& facts : kInstructionSet)
        if (facts.shape != Shape::None)
            all[n++] = {facts.statement, facts.shape, facts.type, facts.alternate};
    for (const MnemonicEntry& pseudo : kPseudoStatements)
        all[n++] = pseudo;
    // Sorting here, during compilation, means that neither source table has to be kept in
    // alphabetical order.
    std::sort(all.begin(), all.end(), byName);
    return all;
}

constexpr std::array<MnemonicEntry, statementCount()> kMnemonics = sortedStatements();

// Equal names are neighbours after sorting, so checking adjacent pairs is enough. Without this
// check the search would return just one of the duplicates and the other would be unreachable.
static_assert(std::adjacent_find(kMnemonics.begin(), kMnemonics.end(),
                                 [](const MnemonicEntry& a, const MnemonicEntry& b) {
                                     return a.name == b.name;
                                 }) == kMnemonics.end(),
              "two statements share a name");

// Returns nullptr for an unknown name. The search stops at the first entry not below the key,
// which may be a longer name such as bge for the key bg, so equality is tested as well.
const MnemonicEntry* findMnemonic(std::string_view name) {
    auto it = std::lower_bound(
        kMnemonics.begin(), kMnemonics.end(), name,
        [](const MnemonicEntry& entry, std::string_view key) { return entry.name < key; });
    return it != kMnemonics.end() && it->name == name ? &*it : nullptr;
}

} // namespace

// False means only that the mnemonic is unknown. A known statement with bad operands still returns
// true and leaves its reason in fault_. The token list must hold at least one token, because the
// first one is read unchecked.
bool MipsAssembler::doInstruction() {
    const MnemonicEntry* entry = findMnemonic(tokens_[0]);
    if (!entry) return false;
    assembleStatement(*entry);
    return true;
}

// Accepts $n, $fn, $sp and $fp. General and floating-point registers yield the same numbers, so $4
// and $f4 both give 4, and the caller's instruction type decides which file is meant.
int MipsAssembler::parseRegister(std::string_view text) {
    if (!text.empty() && text[0] == '$') {
        ScannedNumber number = scanInteger(text.substr(1));
        // In $f4 the text after the dollar sign is no number, so the scan is repeated behind the
        // f. For $fp this fails too and the name tests below take over.
        if (!number.ok && text.size() > 1 && text[1] == 'f') number = scanInteger(text.substr(2));
        if (number.ok) {
            // A number outside the range, such as $40, skips the name tests and falls through to
            // the rejection.
            if (!number.wide && number.value < 32) return static_cast<int>(number.value);
        } else if (text.substr(0, 3) == "$sp") {
            return kStackPointer;
        } else if (text.substr(0, 3) == "$fp") {
            return kFramePointer;
        }
    }
    reject(Fault::BadRegister);
    return -1;
}

// Sets reg for the Register form, value for Absolute, and both for BaseOffset; the other output
// keeps what the caller put there. An undefined symbol adds a patch for the record at nextCode_,
// so callers must read operands before they append that record.
OperandForm MipsAssembler::parseOperand(std::string_view text, int& reg, int32_t& value) {
    if (!text.empty() && text[0] == '(') {
        reg = parseRegister(text.substr(1));
        return reg < 0 ? OperandForm::Malformed : OperandForm::Register;
    }
    std::size_t open = text.find('(');
    std::string_view head = text.substr(0, open);
    if (open == std::string_view::npos) {
        if (!head.empty() && head[0] == '$') {
            reg = parseRegister(head);
            return reg < 0 ? OperandForm::Malformed : OperandForm::Register;
        }
        // Absolute: a number, or a symbol with an optional +n (8+4 reads as 8).
        ScannedNumber number = scanInteger(head);
        if (number.ok) {
            value = static_cast<int32_t>(number.value);
            return OperandForm::Absolute;
        }
        int32_t addend = 0;
        std::size_t plus = head.find('+');
        if (plus != std::string_view::npos) {
            // The scan starts behind the plus, so tab+8 yields the addend 8 and the name tab.
            ScannedNumber offset = scanDecimal(head.substr(plus + 1));
            if (!offset.ok) {
                reject(Fault::BadOperand);
                return OperandForm::Malformed;
            }
            addend = static_cast<int32_t>(offset.value);
            head = head.substr(0, plus);
        }
        value = resolveSymbolOperand(head, addend);
        return OperandForm::Absolute;
    }

    // The part before the parenthesis is not empty here, since an operand that starts with one has
    // already returned as Register.
    std::string_view inner = text.substr(open + 1);
    inner = inner.substr(0, inner.find(')'));
    reg = parseRegister(inner);
    if (reg < 0) return OperandForm::Malformed;

    // The offset: a number, two numbers joined by + or -, or a symbol with a signed number.
    ScannedNumber first = scanInteger(head);
    // With 8+4($5) the first scan stops after one character, the joint is + and the second scan
    // gives 4, so the offset is 12; 8-4($5) gives 4. A plus or minus without a number after it is
    // rejected.
    if (first.ok) {
        value = static_cast<int32_t>(first.value);
        if (first.used < head.size()) {
            char joint = head[first.used];
            ScannedNumber second = scanInteger(head.substr(first.used + 1));
            if (second.ok && joint == '+') {
                value = static_cast<int32_t>(first.value + second.value);
            } else if (second.ok && joint == '-') {
                value = static_cast<int32_t>(first.value - second.value);
            } else if (second.ok || joint == '+' || joint == '-') {
                reject(Fault::BadOperand);
                return OperandForm::Malformed;
            }
        }
        return OperandForm::BaseOffset;
    }
    int32_t addend = 0;
    std::size_t sign = head.find_first_of("+-");
    if (sign != std::string_view::npos) {
        // Unlike the absolute form, the sign is part of the scanned text, so tab-8($5) gives the
        // addend -8.
        ScannedNumber offset = scanDecimal(head.substr(sign));
        if (!offset.ok) {
            reject(Fault::BadOperand);
            return OperandForm::Malformed;
        }
        addend = static_cast<int32_t>(offset.value);
        head = head.substr(0, sign);
    }
    value = resolveSymbolOperand(head, addend);
    return OperandForm::BaseOffset;
}

// A symbol's address plus `addend` when known; otherwise 0 and a patch on the record about to be
// written at nextCode_.
int32_t MipsAssembler::resolveSymbolOperand(std::string_view name, int32_t addend) {
    // A first mention enters the symbol as undefined, so that a later definition and the patches
    // refer to the same entry.
    Symbol& symbol = findOrDefine(name, kUndefinedAddress);
    if (symbol.address != kUndefinedAddress) return wrapAdd(symbol.address, addend);
    // The addend travels in the patch and the returned value stays 0, so that the caller can still
    // do its displacement arithmetic on the placeholder.
    addPatch(symbol, static_cast<int32_t>(nextCode_), 0, addend, PatchCode);
    return 0;
}

InstructionRecord& MipsAssembler::appendRecord(int32_t type) {
    // There is no bounds check here: the caller must have left room for the two records that a
    // statement can become.
    InstructionRecord& record = codeSeg_[nextCode_++];
    // The buffer is not cleared on construction and is reused across assemblies, and some set
    // layouts leave fields alone, so old contents must be wiped first.
    record = InstructionRecord{};
    record.type = type;
    return record;
}

// Reads an operand that must be absolute: a number, or a label with an optional +n.
bool MipsAssembler::absoluteOperand(std::string_view text, int32_t& value) {
    int reg = 0;
    OperandForm form = parseOperand(text, reg, value);
    if (form == OperandForm::Absolute) return true;
    // After a Malformed operand this changes nothing, because reject keeps the first fault.
    reject(Fault::BadOperand);
    return false;
}

// In each case the operands are read before the first record is appended, so a rejected statement
// writes no record and a patch made while reading names the right index.
void MipsAssembler::assembleStatement(const MnemonicEntry& entry) {
    auto reg = [](int n) { return static_cast<uint8_t>(n); };
    auto badForm = [this] { reject(Fault::BadOperand); };
    int a = 0, b = 0, c = 0;
    int32_t value = 0;
    switch (entry.shape) {
    case Shape::Memory:
    case Shape::LoadAddress: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0) return;
        OperandForm form = parseOperand(operand(1), b, value);
        if (form == OperandForm::Malformed) return;
        // la needs an address, so a bare register is refused here, while a load accepts it with
        // offset 0.
        if (form == OperandForm::Register && entry.shape == Shape::LoadAddress) return badForm();
        // An absolute address uses register $0 as its base: lw $4, 100 becomes base 0 and offset
        // 100, and lw $4, ($5) becomes base 5 and offset 0.
        const uint8_t base = form != OperandForm::Absolute ? reg(b) : 0;
        const int32_t offset = form != OperandForm::Register ? value : 0;
        if (entry.shape == Shape::LoadAddress)
            appendRecord(entry.type)
                .set(OperationOperands{.rd = reg(a), .rs = base, .immediate = offset});
        else
            appendRecord(entry.type)
                .set(MemoryOperands{.rt = reg(a), .base = base, .offset = offset});
        return;
    }
    case Shape::RegisterOrImm:
    case Shape::SubtractOrImm: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        // An undefined symbol reads as 0, just like a literal 0, so growth of the patch list is
        // the only sign that the value is still unknown.
        std::size_t patchesBefore = patches_.size();
        OperandForm form = parseOperand(operand(2), c, value);
        if (form == OperandForm::Malformed) return;
        if (form == OperandForm::BaseOffset) return badForm();
        if (form == OperandForm::Register) {
            appendRecord(entry.type)
                .set(OperationOperands{.rd = reg(a), .rs = reg(b), .rt = reg(c)});
            return;
        }
        if (entry.shape == Shape::SubtractOrImm) {
            // A patch could only add the address; the negated one is unknown until defined.
            if (patches_.size() != patchesBefore) return reject(Fault::UndefinedSubtrahend);
            // The immediate form takes the negated value: a third operand of 3 is stored as -3.
            value = wrapNegate(value);
        }
        appendRecord(entry.type2)
            .set(OperationOperands{.rd = reg(a), .rs = reg(b), .immediate = value});
        return;
    }
    case Shape::HiLo: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || (c = parseRegister(operand(2))) < 0)
            return;
        // The first record leaves its result in the hi and lo registers and the second fetches one
        // of them: rem $2, $4, $5 becomes div $4, $5 and mfhi $2. The branch layout serves because
        // div and mult also read rs and rt from the first two fields.
        appendRecord(entry.type).set(BranchOperands{.rs = reg(b), .rt = reg(c)});
        appendRecord(entry.type2).set(OperationOperands{.rd = reg(a)});
        return;
    }
    case Shape::ThreeRegisters: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || (c = parseRegister(operand(2))) < 0)
            return;
        appendRecord(entry.type).setRegisters(reg(a), reg(b), reg(c));
        return;
    }
    case Shape::TwoRegisters:
    case Shape::Move:
    case Shape::Not:
    case Shape::Negate: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        if (entry.shape == Shape::TwoRegisters)
            return appendRecord(entry.type).setRegisters(reg(a), reg(b));
        // move is addu rd, rs, $0; not is xori rd, rs, -1; negu adds 1 to the not.
        const int32_t inverted = entry.shape == Shape::Move ? 0 : -1;
        appendRecord(entry.type)
            .set(OperationOperands{.rd = reg(a), .rs = reg(b), .immediate = inverted});
        // The second record reads rd, not rs, because the inverted value is there: 5 becomes -6,
        // then -5. This also holds when both operands name the same register.
        if (entry.shape == Shape::Negate)
            appendRecord(entry.type2)
                .set(OperationOperands{.rd = reg(a), .rs = reg(a), .immediate = 1});
        return;
    }
    case Shape::CopyRegister: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0) return;
        // Going through parseOperand also admits a register in parentheses.
        OperandForm form = parseOperand(operand(1), b, value);
        if (form == OperandForm::Malformed) return;
        if (form != OperandForm::Register) return badForm();
        appendRecord(entry.type).setRegisters(reg(a), reg(b));
        return;
    }
    case Shape::Jump: {
        if (!need(1) || !absoluteOperand(operand(0), value)) return;
        // Jumps hold the absolute record index, so no displacement is taken.
        appendRecord(entry.type).set(JumpOperands{.target = value});
        return;
    }
    case Shape::JumpRegister: {
        if (!need(1) || (a = parseRegister(operand(0))) < 0) return;
        appendRecord(entry.type).set(JumpOperands{.rs = reg(a)});
        return;
    }
    case Shape::JumpAndLink: {
        if (!need(1)) return;
        OperandForm form = parseOperand(operand(0), a, value);
        if (form == OperandForm::Malformed) return;
        // A label or number selects the first type, a register the alternate; offset(register) is
        // refused.
        if (form == OperandForm::Absolute)
            appendRecord(entry.type).set(JumpOperands{.target = value});
        else if (form == OperandForm::Register)
            appendRecord(entry.type2).set(JumpOperands{.rs = reg(a)});
        else
            badForm();
        return;
    }
    case Shape::CompareBranch: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || !absoluteOperand(operand(2), value))
            return;
        // The record is not yet appended, so nextCode_ is the index of the branch itself.
        const int32_t offset = displacement(value, nextCode_);
        appendRecord(entry.type).set(BranchOperands{.rs = reg(a), .rt = reg(b), .offset = offset});
        return;
    }
    case Shape::CompoundBranch: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        // The target belongs to the second record, so a patch must name that one.
        ++nextCode_;
        bool targetOk = absoluteOperand(operand(2), value);
        // Restored before the result is tested, so that a rejected target does not leave a gap in
        // the code.
        --nextCode_;
        if (!targetOk) return;
        appendRecord(entry.type)
            .set(OperationOperands{.rd = kScratchRegister, .rs = reg(a), .rt = reg(b)});
        // The subtraction is already appended, so nextCode_ is now the index of the branch. For
        // blt at record 10 with target 20 the branch is record 11 and the offset 8.
        const int32_t offset = displacement(value, nextCode_);
        appendRecord(entry.type2).set(BranchOperands{.rs = kScratchRegister, .offset = offset});
        return;
    }
    case Shape::Immediate: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || !absoluteOperand(operand(2), value))
            return;
        appendRecord(entry.type)
            .set(OperationOperands{.rd = reg(a), .rs = reg(b), .immediate = value});
        return;
    }
    case Shape::LoadUpper: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || !absoluteOperand(operand(1), value))
            return;
        // The immediate is stored unshifted, since lui itself shifts by 16 when it runs: lui $4, 1
        // stores 1 and loads 65536.
        appendRecord(entry.type).set(OperationOperands{.rd = reg(a), .immediate = value});
        return;
    }
    case Shape::OneRegister: {
        if (!need(1) || (a = parseRegister(operand(0))) < 0) return;
        // mfhi and mflo write rd, mthi and mtlo read rs: the same field.
        appendRecord(entry.type).set(OperationOperands{.rd = reg(a)});
        return;
    }
    // appendRecord has already zeroed the operand fields, so nothing is left to set.
    case Shape::NoOperands: appendRecord(entry.type); return;
    case Shape::ZeroBranch: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || !absoluteOperand(operand(1), value))
            return;
        const int32_t offset = displacement(value, nextCode_);
        appendRecord(entry.type).set(BranchOperands{.rs = reg(a), .offset = offset});
        return;
    }
    case Shape::None: return; // never in the statement table
    }
}

} // namespace corvida

// Instructions: the mnemonic table, operand reading and the records each statement becomes.
#include "mips_assembler.h"
#include "number_scan.h"

#include <algorithm>
#include <array>

namespace corvida {

namespace {

int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrapNegate(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Displacement from the record after the branch at `index` to `target`.
int32_t displacement(int32_t target, uint32_t index) {
    return static_cast<int32_t>(static_cast<uint32_t>(target) - index - 1u);
}

// Operand shapes: which operands a mnemonic takes and how they fill its records.
enum class Shape : uint8_t {
    Memory,         // rt, address
    LoadAddress,    // rd, address (no register form)
    RegisterOrImm,  // rd, rs, rt|n: `type` for a register, `type2` for an immediate
    SubtractOrImm,  // as RegisterOrImm, the immediate negated
    HiLo,           // rd, rs, rt: `type` on rs, rt, then `type2` moves the result to rd
    ThreeRegisters, // r1, r2, r3
    TwoRegisters,   // r1, r2
    CopyRegister,   // r1, then r2 that must be a plain register operand
    Move,           // rd, rs as addu rd, rs, $0
    Not,            // rd, rs as xori rd, rs, -1
    Negate,         // rd, rs as not, then add 1
    Jump,           // target: absolute
    JumpRegister,   // rs
    JumpAndLink,    // target or register
    CompareBranch,  // rs, rt, target: relative
    CompoundBranch, // rs, rt, target: `type` subtracts into $1, `type2` tests $1
    Immediate,      // rd, rs, n
    LoadUpper,      // rd, n
    OneRegister,    // r1
    NoOperands,
    ZeroBranch, // rs, target: relative
};

} // namespace

struct MnemonicEntry {
    std::string_view name;
    Shape shape;
    int32_t type;
    int32_t type2;
};

namespace {

// Sorted by name for binary search.
constexpr std::array<MnemonicEntry, 96> kMnemonics{{
    {"abs.d", Shape::TwoRegisters, ABS_D, 0},
    {"abs.s", Shape::TwoRegisters, ABS_S, 0},
    {"add", Shape::ThreeRegisters, ADD, 0},
    {"add.d", Shape::ThreeRegisters, ADD_D, 0},
    {"add.s", Shape::ThreeRegisters, ADD_S, 0},
    {"addi", Shape::Immediate, ADDI, 0},
    {"addiu", Shape::Immediate, ADDIU, 0},
    {"addu", Shape::RegisterOrImm, ADDU, ADDIU},
    {"and", Shape::RegisterOrImm, AND, ANDI},
    {"b", Shape::Jump, J, 0},
    {"bc1f", Shape::Jump, BC1F, 0},
    {"bc1t", Shape::Jump, BC1T, 0},
    {"beq", Shape::CompareBranch, BEQ, 0},
    {"bge", Shape::CompoundBranch, SUB, BGEZ},
    {"bgeu", Shape::CompoundBranch, SUBU, BGEZ},
    {"bgez", Shape::ZeroBranch, BGEZ, 0},
    {"bgezal", Shape::ZeroBranch, BGEZAL, 0},
    {"bgt", Shape::CompoundBranch, SUB, BGTZ},
    {"bgtu", Shape::CompoundBranch, SUBU, BGTZ},
    {"bgtz", Shape::ZeroBranch, BGTZ, 0},
    {"ble", Shape::CompoundBranch, SUB, BLEZ},
    {"bleu", Shape::CompoundBranch, SUBU, BLEZ},
    {"blez", Shape::ZeroBranch, BLEZ, 0},
    {"blt", Shape::CompoundBranch, SUB, BLTZ},
    {"bltu", Shape::CompoundBranch, SUBU, BLTZ},
    {"bltz", Shape::ZeroBranch, BLTZ, 0},
    {"bltzal", Shape::ZeroBranch, BLTZAL, 0},
    {"bne", Shape::CompareBranch, BNE, 0},
    {"c.eq.d", Shape::TwoRegisters, C_EQ_D, 0},
    {"c.eq.s", Shape::TwoRegisters, C_EQ_S, 0},
    {"c.le.d", Shape::TwoRegisters, C_LE_D, 0},
    {"c.le.s", Shape::TwoRegisters, C_LE_S, 0},
    {"c.lt.d", Shape::TwoRegisters, C_LT_D, 0},
    {"c.lt.s", Shape::TwoRegisters, C_LT_S, 0},
    {"cvt.d.s", Shape::CopyRegister, CVT_D_S, 0},
    {"cvt.d.w", Shape::CopyRegister, CVT_D_W, 0},
    {"cvt.s.d", Shape::CopyRegister, CVT_S_D, 0},
    {"cvt.s.w", Shape::TwoRegisters, CVT_S_W, 0},
    {"cvt.w.s", Shape::TwoRegisters, CVT_W_S, 0},
    {"div", Shape::HiLo, DIV, MFLO},
    {"div.d", Shape::ThreeRegisters, DIV_D, 0},
    {"div.s", Shape::ThreeRegisters, DIV_S, 0},
    {"divu", Shape::HiLo, DIVU, MFLO},
    {"j", Shape::JumpRegister, JR, 0},
    {"jal", Shape::JumpAndLink, JAL, JALR},
    {"l.d", Shape::Memory, L_D, 0},
    {"l.s", Shape::Memory, L_S, 0},
    {"la", Shape::LoadAddress, ADDIU, 0},
    {"lb", Shape::Memory, LB, 0},
    {"lbu", Shape::Memory, LBU, 0},
    {"lh", Shape::Memory, LH, 0},
    {"lhu", Shape::Memory, LHU, 0},
    {"lui", Shape::LoadUpper, LUI, 0},
    {"lw", Shape::Memory, LW, 0},
    {"mfc1", Shape::CopyRegister, MFC1, 0},
    {"mfhi", Shape::OneRegister, MFHI, 0},
    {"mflo", Shape::OneRegister, MFLO, 0},
    {"mov.d", Shape::TwoRegisters, MOV_D, 0},
    {"mov.s", Shape::TwoRegisters, MOV_S, 0},
    {"move", Shape::Move, ADDU, 0},
    {"mtc1", Shape::CopyRegister, MTC1, 0},
    {"mthi", Shape::OneRegister, MTHI, 0},
    {"mtlo", Shape::OneRegister, MTLO, 0},
    {"mul", Shape::HiLo, MULT, MFLO},
    {"mul.d", Shape::ThreeRegisters, MUL_D, 0},
    {"mul.s", Shape::ThreeRegisters, MUL_S, 0},
    {"mult", Shape::TwoRegisters, MULT, 0},
    {"multu", Shape::TwoRegisters, MULTU, 0},
    {"neg.d", Shape::TwoRegisters, NEG_D, 0},
    {"neg.s", Shape::TwoRegisters, NEG_S, 0},
    {"negu", Shape::Negate, XORI, ADDIU},
    {"nop", Shape::NoOperands, NOP, 0},
    {"nor", Shape::ThreeRegisters, NOR, 0},
    {"not", Shape::Not, XORI, 0},
    {"or", Shape::RegisterOrImm, OR, ORI},
    {"rem", Shape::HiLo, DIV, MFHI},
    {"remu", Shape::HiLo, DIVU, MFHI},
    {"s.d", Shape::Memory, S_D, 0},
    {"s.s", Shape::Memory, S_S, 0},
    {"sb", Shape::Memory, SB, 0},
    {"sh", Shape::Memory, SH, 0},
    {"sll", Shape::RegisterOrImm, SLLV, SLL},
    {"slt", Shape::ThreeRegisters, SLT, 0},
    {"slti", Shape::Immediate, SLTI, 0},
    {"sltiu", Shape::Immediate, SLTIU, 0},
    {"sltu", Shape::ThreeRegisters, SLTU, 0},
    {"sra", Shape::RegisterOrImm, SRAV, SRA},
    {"srl", Shape::RegisterOrImm, SRLV, SRL},
    {"sub.d", Shape::ThreeRegisters, SUB_D, 0},
    {"sub.s", Shape::ThreeRegisters, SUB_S, 0},
    {"subu", Shape::SubtractOrImm, SUBU, ADDIU},
    {"sw", Shape::Memory, SW, 0},
    {"trunc.w.d", Shape::CopyRegister, CVT_W_D, 0},
    {"ulw", Shape::Memory, LW, 0},
    {"usw", Shape::Memory, SW, 0},
    {"xor", Shape::RegisterOrImm, XOR, XORI},
}};

static_assert(std::is_sorted(kMnemonics.begin(), kMnemonics.end(),
                             [](const MnemonicEntry& a, const MnemonicEntry& b) {
                                 return a.name < b.name;
                             }));

const MnemonicEntry* findMnemonic(std::string_view name) {
    auto it = std::lower_bound(
        kMnemonics.begin(), kMnemonics.end(), name,
        [](const MnemonicEntry& entry, std::string_view key) { return entry.name < key; });
    return it != kMnemonics.end() && it->name == name ? &*it : nullptr;
}

} // namespace

bool MipsAssembler::doInstruction() {
    const MnemonicEntry* entry = findMnemonic(tokens_[0]);
    if (!entry) return false;
    assembleStatement(*entry);
    return true;
}

int MipsAssembler::parseRegister(std::string_view text) {
    if (!text.empty() && text[0] == '$') {
        ScannedNumber number = scanInteger(text.substr(1));
        if (!number.ok && text.size() > 1 && text[1] == 'f') number = scanInteger(text.substr(2));
        if (number.ok) {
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

    std::string_view inner = text.substr(open + 1);
    inner = inner.substr(0, inner.find(')'));
    reg = parseRegister(inner);
    if (reg < 0) return OperandForm::Malformed;

    // The offset: a number, two numbers joined by + or -, or a symbol with a signed number.
    ScannedNumber first = scanInteger(head);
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
    Symbol& symbol = findOrDefine(name, kUndefinedAddress);
    if (symbol.address != kUndefinedAddress) return wrapAdd(symbol.address, addend);
    addPatch(symbol, static_cast<int32_t>(nextCode_), 0, addend, PatchCode);
    return 0;
}

InstructionRecord& MipsAssembler::emit(int32_t type) {
    InstructionRecord& record = codeSeg_[nextCode_++];
    record = InstructionRecord{};
    record.type = type;
    return record;
}

// Reads an operand that must be absolute: a number, or a label with an optional +n.
bool MipsAssembler::absoluteOperand(std::string_view text, int32_t& value) {
    int reg = 0;
    OperandForm form = parseOperand(text, reg, value);
    if (form == OperandForm::Absolute) return true;
    reject(Fault::BadOperand);
    return false;
}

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
        if (form == OperandForm::Register && entry.shape == Shape::LoadAddress) return badForm();
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a);
        if (form != OperandForm::Absolute) record.r2 = reg(b);
        if (form != OperandForm::Register) record.imm = value;
        return;
    }
    case Shape::RegisterOrImm:
    case Shape::SubtractOrImm: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        std::size_t patchesBefore = patches_.size();
        OperandForm form = parseOperand(operand(2), c, value);
        if (form == OperandForm::Malformed) return;
        if (form == OperandForm::BaseOffset) return badForm();
        if (form == OperandForm::Register) {
            InstructionRecord& record = emit(entry.type);
            record.r1 = reg(a), record.r2 = reg(b), record.r3 = reg(c);
            return;
        }
        if (entry.shape == Shape::SubtractOrImm) {
            // A patch could only add the address; the negated one is unknown until defined.
            if (patches_.size() != patchesBefore) return reject(Fault::UndefinedSubtrahend);
            value = wrapNegate(value);
        }
        InstructionRecord& record = emit(entry.type2);
        record.r1 = reg(a), record.r2 = reg(b), record.imm = value;
        return;
    }
    case Shape::HiLo: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || (c = parseRegister(operand(2))) < 0)
            return;
        InstructionRecord& operation = emit(entry.type);
        operation.r1 = reg(b), operation.r2 = reg(c);
        emit(entry.type2).r1 = reg(a);
        return;
    }
    case Shape::ThreeRegisters: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || (c = parseRegister(operand(2))) < 0)
            return;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.r2 = reg(b), record.r3 = reg(c);
        return;
    }
    case Shape::TwoRegisters:
    case Shape::Move:
    case Shape::Not:
    case Shape::Negate: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.r2 = reg(b);
        if (entry.shape == Shape::Not || entry.shape == Shape::Negate) record.imm = -1;
        if (entry.shape == Shape::Negate) {
            InstructionRecord& increment = emit(entry.type2);
            increment.r1 = reg(a), increment.r2 = reg(a), increment.imm = 1;
        }
        return;
    }
    case Shape::CopyRegister: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0) return;
        OperandForm form = parseOperand(operand(1), b, value);
        if (form == OperandForm::Malformed) return;
        if (form != OperandForm::Register) return badForm();
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.r2 = reg(b);
        return;
    }
    case Shape::Jump: {
        if (!need(1) || !absoluteOperand(operand(0), value)) return;
        emit(entry.type).imm = value;
        return;
    }
    case Shape::JumpRegister: {
        if (!need(1) || (a = parseRegister(operand(0))) < 0) return;
        emit(entry.type).r1 = reg(a);
        return;
    }
    case Shape::JumpAndLink: {
        if (!need(1)) return;
        OperandForm form = parseOperand(operand(0), a, value);
        if (form == OperandForm::Malformed) return;
        if (form == OperandForm::Absolute)
            emit(entry.type).imm = value;
        else if (form == OperandForm::Register)
            emit(entry.type2).r1 = reg(a);
        else
            badForm();
        return;
    }
    case Shape::CompareBranch: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || !absoluteOperand(operand(2), value))
            return;
        uint32_t index = nextCode_;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.r2 = reg(b), record.imm = displacement(value, index);
        return;
    }
    case Shape::CompoundBranch: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 || (b = parseRegister(operand(1))) < 0)
            return;
        // The target belongs to the second record, so a patch must name that one.
        ++nextCode_;
        bool targetOk = absoluteOperand(operand(2), value);
        --nextCode_;
        if (!targetOk) return;
        InstructionRecord& difference = emit(entry.type);
        difference.r1 = kScratchRegister, difference.r2 = reg(a), difference.r3 = reg(b);
        uint32_t index = nextCode_;
        InstructionRecord& branch = emit(entry.type2);
        branch.r1 = kScratchRegister, branch.imm = displacement(value, index);
        return;
    }
    case Shape::Immediate: {
        if (!need(3) || (a = parseRegister(operand(0))) < 0 ||
            (b = parseRegister(operand(1))) < 0 || !absoluteOperand(operand(2), value))
            return;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.r2 = reg(b), record.imm = value;
        return;
    }
    case Shape::LoadUpper: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || !absoluteOperand(operand(1), value))
            return;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.imm = value;
        return;
    }
    case Shape::OneRegister: {
        if (!need(1) || (a = parseRegister(operand(0))) < 0) return;
        emit(entry.type).r1 = reg(a);
        return;
    }
    case Shape::NoOperands: emit(entry.type); return;
    case Shape::ZeroBranch: {
        if (!need(2) || (a = parseRegister(operand(0))) < 0 || !absoluteOperand(operand(1), value))
            return;
        uint32_t index = nextCode_;
        InstructionRecord& record = emit(entry.type);
        record.r1 = reg(a), record.imm = displacement(value, index);
        return;
    }
    }
}

} // namespace corvida

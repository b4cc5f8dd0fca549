#include "emit.h"

#include "codegen.h"
#include "diag.h"

#include <cctype>
#include <set>

namespace corvida::lcc {

namespace {

// The assembler reads a data value whose second character is 'x' as a hexadecimal number when it
// can, and lines are limited in length: such names get a generated label that C cannot spell.
bool needsMangling(const std::string& name) {
    if (name.size() > 120) return true;
    if (name.size() >= 2 && name[1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[0])))
        return true;
    return false;
}

void markReachable(Obj* root) {
    std::vector<Obj*> work{root};
    while (!work.empty()) {
        Obj* o = work.back();
        work.pop_back();
        if (o->reachable) continue;
        o->reachable = true;
        for (Obj* r : o->refs)
            if (!r->reachable) work.push_back(r);
        for (const Relocation& r : o->relocs)
            if (!r.target->reachable) work.push_back(r.target);
    }
}

class DataWriter {
  public:
    explicit DataWriter(std::vector<std::string>& out) : out_(out) {}
    void align(int a) {
        int pad = (a - offset_ % a) % a;
        if (pad) space(pad);
    }
    void label(const std::string& l) { out_.push_back(l + ":"); }
    void space(int n) {
        if (n <= 0) return;
        out_.push_back(".space " + std::to_string(n));
        offset_ += n;
    }
    void byte(uint8_t v) {
        out_.push_back(".byte " + std::to_string(v));
        offset_ += 1;
    }
    void word(const std::string& v) {
        out_.push_back(".word " + v);
        offset_ += 4;
    }
    int offset() const { return offset_; }

  private:
    std::vector<std::string>& out_;
    int offset_ = 4; // the assembler reserves the first four bytes
};

void writeObject(DataWriter& w, Obj* o, std::vector<std::string>& fixups) {
    w.align(std::max(1, std::min(o->type->align, 8)));
    w.label(o->label);
    int size = o->type->size;
    if (!o->hasInit) {
        w.space(size);
        return;
    }
    std::vector<const Relocation*> at(static_cast<size_t>(size), nullptr);
    for (const Relocation& r : o->relocs)
        if (r.offset >= 0 && r.offset + 4 <= size) at[static_cast<size_t>(r.offset)] = &r;
    int i = 0;
    while (i < size) {
        if (const Relocation* r = at[static_cast<size_t>(i)]) {
            if (r->addend == 0) {
                w.word(r->target->label);
            } else {
                // data words cannot carry an offset: the initialisation code stores the address
                w.word("0");
                fixups.push_back("la $8," + r->target->label + "+" + std::to_string(r->addend));
                fixups.push_back("sw $8," + o->label + "+" + std::to_string(i));
            }
            i += 4;
            continue;
        }
        // runs of zero bytes become .space
        int z = i;
        while (z < size && o->init[static_cast<size_t>(z)] == 0 && !at[static_cast<size_t>(z)])
            ++z;
        if (z - i >= 4) {
            w.space(z - i);
            i = z;
            continue;
        }
        bool wordOk = (w.offset() % 4 == 0) && i + 4 <= size;
        for (int k = 1; wordOk && k < 4; ++k)
            if (at[static_cast<size_t>(i + k)]) wordOk = false;
        if (wordOk) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= static_cast<uint32_t>(o->init[static_cast<size_t>(i + k)]) << (8 * k);
            w.word(std::to_string(static_cast<int32_t>(v)));
            i += 4;
            continue;
        }
        w.byte(o->init[static_cast<size_t>(i)]);
        ++i;
    }
}

} // namespace

std::string emitProgram(Program& prog, const SourcePos& endPos, bool optimize) {
    int generated = 0;
    for (Obj* o : prog.globals)
        if (!o->label.empty() && o->label.find('.') == std::string::npos && needsMangling(o->label))
            o->label = "G." + std::to_string(++generated);

    Obj* mainFn = nullptr;
    Obj* initFn = nullptr;
    for (Obj* o : prog.globals) {
        if (o->isFunction && o->isDefined && o->name == "main" && !o->isStatic) mainFn = o;
        if (o->isFunction && o->isDefined && o->name == "__initialize__" && !o->isStatic)
            initFn = o;
    }
    if (!mainFn) errorAt(endPos, "the program has no 'main' function");
    if (!initFn)
        errorAt(endPos, "the program has no '__initialize__' function (include corvida.h)");

    for (Obj* o : prog.globals)
        if (!o->isStatic && (o->isDefined || o->isFunction) &&
            o->label.find('.') == std::string::npos)
            if (o->isDefined) markReachable(o);
    for (Obj* o : prog.globals) {
        if (!o->reachable) continue;
        if (!o->isDefined) errorAt(o->pos, std::string("undefined reference to '") + o->name + "'");
    }

    std::vector<std::string> data;
    DataWriter w(data);
    std::vector<std::string> fixups;
    for (Obj* o : prog.globals)
        if (!o->isFunction && o->reachable) writeObject(w, o, fixups);

    CodegenOutput code;
    code.lines.push_back(".text");
    for (Obj* o : prog.globals)
        if (o->isFunction && o->reachable && o->body)
            generateFunction(prog, o, o == initFn ? fixups : std::vector<std::string>{}, code,
                             optimize);

    for (const DataRequest& d : code.data) {
        w.align(d.align);
        w.label(d.label);
        for (const std::string& v : d.words)
            w.word(v);
    }

    std::string out;
    for (const std::string& l : code.lines) {
        out += l;
        out += '\n';
    }
    out += ".data\n";
    for (const std::string& l : data) {
        out += l;
        out += '\n';
    }
    return out;
}

} // namespace corvida::lcc

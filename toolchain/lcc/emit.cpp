#include "emit.h"

#include "codegen.h"
#include "diag.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <set>

namespace corvida::lcc {

namespace {

// The assembler reads a data value whose second character is 'x' as a hexadecimal number when it
// can, and lines are limited in length: such names get a generated label that C cannot spell.
bool needsMangling(const std::string& name) {
    if (name.rfind("G.", 0) == 0) return false;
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

// The same name gets the same generated label in every module, so that references across
// modules still meet.
std::string mangled(const std::string& name) {
    if (name.size() <= 100) return "G." + name;
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return "G." + name.substr(0, 60) + "." + std::to_string(h);
}

std::string whereOf(const SourcePos& pos) {
    return (pos.file ? *pos.file : std::string("<input>")) + ":" + std::to_string(pos.line) + ":" +
           std::to_string(pos.col);
}

// A static local's label carries a number, a string's has no name.
bool isFileScope(const Obj* o) {
    return !o->isLocal && !o->name.empty() &&
           (o->label == o->name || (needsMangling(o->name) && o->label == mangled(o->name)));
}

// The runtime headers define the library's functions and data as statics. In a program they
// stand for the library's own definitions, added by the link step; in the library itself they
// are its exported definitions.
void applyLibraryLinkage(Program& prog, const std::set<const std::string*>& systemFiles,
                         bool libraryMode) {
    for (Obj* o : prog.globals) {
        if (!o->isStatic || !isFileScope(o) || !systemFiles.count(o->pos.file)) continue;
        o->isStatic = false;
        if (libraryMode) continue;
        o->isDefined = false;
        o->isTentative = false;
        o->hasInit = false;
        o->body = nullptr;
        o->init.clear();
        o->relocs.clear();
        o->refs.clear();
    }
}

} // namespace

void mangleLabel(Obj& o) {
    if (!o.label.empty() && o.label.find('.') == std::string::npos && needsMangling(o.label))
        o.label = mangled(o.label);
}

Module buildModule(Program& prog, const std::set<const std::string*>& systemFiles, bool libraryMode,
                   const SourcePos& endPos, bool optimize, EarlyCode* early) {
    applyLibraryLinkage(prog, systemFiles, libraryMode);
    std::set<const Obj*> fileScope;
    for (const Obj* o : prog.globals)
        if (isFileScope(o)) fileScope.insert(o);
    auto atFileScope = [&](const Obj* o) { return fileScope.count(o) != 0; };
    for (Obj* o : prog.globals)
        mangleLabel(*o);

    // Everything a module exports is a root; its statics go only as far as the roots reach.
    for (Obj* o : prog.globals)
        if (!o->isStatic && o->isDefined && atFileScope(o)) markReachable(o);
    if (libraryMode)
        for (Obj* o : prog.globals)
            if (o->isDefined) markReachable(o);

    const bool madeEarly = early && (!early->functions.empty() || early->failed);
    if (madeEarly && !madeInOrder(prog, *early)) throw EarlyCodeMismatch{};

    Module m;
    m.endWhere = whereOf(endPos);
    std::set<std::string> externals;
    for (Obj* o : prog.globals) {
        if (!o->reachable || o->isDefined) continue;
        if (o->isStatic || !atFileScope(o))
            errorAt(o->pos, std::string("undefined reference to '") + o->name + "'");
        if (externals.insert(o->label).second)
            m.externals.push_back({o->label, o->name, whereOf(o->pos)});
    }

    for (Obj* o : prog.globals) {
        if (o->isFunction || !o->reachable || !o->isDefined) continue;
        Block b;
        b.kind = Block::Kind::Object;
        b.label = o->label;
        b.global = !o->isStatic && atFileScope(o);
        b.where = whereOf(o->pos);
        b.tentative = o->isTentative && !o->hasInit;
        b.align = std::max(1, o->type->align);
        b.size = o->type->size + o->flexibleBytes;
        b.hasInit = o->hasInit;
        if (o->hasInit) {
            b.init = o->init;
            b.init.resize(static_cast<size_t>(std::max(0, b.size)), 0);
            for (const Relocation& r : o->relocs)
                b.relocs.push_back({r.offset, r.target->label, r.addend});
        }
        m.blocks.push_back(std::move(b));
    }

    // A function's nodes go once its code is made, those of functions left out at once.
    for (Obj* o : prog.globals)
        if (o->isFunction && o->body && !o->reachable) {
            o->body = nullptr;
            prog.releaseFunctionNodes(o);
        }
    CodegenOutput ownCode;
    CodegenOutput& code = early ? early->code : ownCode;
    size_t nextEarly = 0;
    if (early) {
        renumberEarlyLabels(*early, prog.labelCount);
        prog.labelCount += early->labels;
    }
    for (Obj* o : prog.globals) {
        if (!o->isFunction || !o->reachable) continue;
        if (early && o == early->failed) std::rethrow_exception(early->failure);
        const bool made =
            early && nextEarly < early->functions.size() && early->functions[nextEarly].fn == o;
        if (!made && !o->body) continue;
        if (made) {
            code.lines = std::move(early->functions[nextEarly++].lines);
        } else {
            generateFunction(prog, o, {}, code, optimize);
            o->body = nullptr;
            prog.releaseFunctionNodes(o);
        }
        Block b;
        b.kind = Block::Kind::Function;
        b.label = o->label;
        b.global = !o->isStatic;
        b.where = whereOf(o->pos);
        b.lines = std::move(code.lines);
        code.lines.clear();
        m.blocks.push_back(std::move(b));
    }
    for (DataRequest& d : code.data) {
        Block b;
        b.kind = Block::Kind::Words;
        b.label = d.label;
        b.align = d.align;
        b.words = std::move(d.words);
        m.blocks.push_back(std::move(b));
    }
    return m;
}

} // namespace corvida::lcc

/*
 * Joins the program's modules and an optional library module into one assembly text. Private
 * labels are first prefixed in place, so the caller's modules are changed, and each module's
 * blocks are indexed under their new names. Only then is the table of global names built, and the
 * blocks that main and the program's own start-up hook lead to are marked. Layout prints the
 * marked blocks alone. It builds the data section before the text, because writing the objects
 * yields the address fixups with which the text begins.
 */
#include "link.h"

#include "diag.h"
#include "label_scan.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace corvida::lcc {

namespace {

[[noreturn]] void linkError(const std::string& where, const std::string& text) {
    throw CompileError(where + ": error: " + text);
}

// The data section's text, a line at a time (no string per line: a large table has many).
class DataWriter {
  public:
    explicit DataWriter(std::string& out) : out_(out) {}
    // Pads with .space up to the next multiple of `a`, which must not be zero. At offset 4,
    // align(8) gives (8 - 4) % 8 = 4 bytes; at offset 8 it gives 0 and writes nothing.
    void align(int a) {
        int pad = (a - offset_ % a) % a;
        if (pad) space(pad);
    }
    void label(const std::string& l) { line(l, ":"); }
    void space(int n) {
        if (n <= 0) return;
        line(".space ", std::to_string(n));
        offset_ += n;
    }
    void byte(uint8_t v) {
        line(".byte ", std::to_string(v));
        offset_ += 1;
    }
    void word(const std::string& v) {
        line(".word ", v);
        offset_ += 4;
    }
    int offset() const { return offset_; }

  private:
    // A reference to the caller's string, which must outlive the writer.
    std::string& out_;
    int offset_ = 4; // the assembler reserves the first four bytes

    void line(const std::string& a, const std::string& b) {
        out_ += a;
        out_ += b;
        out_ += '\n';
    }
};

// Writes one object's label and exactly `size` bytes, in the largest units that fit: relocated
// words, zero runs, aligned words, then single bytes. An initialised object's `init` must hold at
// least `size` bytes, since the loop indexes it directly.
void writeObject(DataWriter& w, const Block& o, std::vector<std::string>& fixups) {
    w.align(o.align);
    w.label(o.label);
    const int size = o.size;
    if (!o.hasInit) {
        w.space(size);
        return;
    }
    // Relocations indexed by byte offset, so that the loop below can look one up at each position
    // whatever their order in the block. One that would not fit wholly inside the object is left
    // out, and of two at the same offset the later wins.
    std::vector<const DataRelocation*> at(static_cast<size_t>(size), nullptr);
    for (const DataRelocation& r : o.relocs)
        if (r.offset >= 0 && r.offset + 4 <= size) at[static_cast<size_t>(r.offset)] = &r;
    int i = 0;
    while (i < size) {
        if (const DataRelocation* r = at[static_cast<size_t>(i)]) {
            if (r->addend == 0) {
                w.word(r->target);
            } else {
                // data words cannot carry an offset: the initialisation code stores the address
                w.word("0");
                // With label G.p, target G.a, addend 8 and i = 12, the data holds 0 and the hook
                // runs "la $8,G.a+8" and "sw $8,G.p+12".
                fixups.push_back("la $8," + r->target + "+" + std::to_string(r->addend));
                fixups.push_back("sw $8," + o.label + "+" + std::to_string(i));
            }
            i += 4;
            continue;
        }
        // runs of zero bytes become .space
        int z = i;
        // The run also ends at a relocation, whose init bytes may be zero although its word is
        // not. Runs shorter than four bytes fall through to the word or byte case.
        while (z < size && o.init[static_cast<size_t>(z)] == 0 && !at[static_cast<size_t>(z)])
            ++z;
        if (z - i >= 4) {
            w.space(z - i);
            i = z;
            continue;
        }
        // Alignment is judged by the offset in the whole section, not in the object, as a zero run
        // may end anywhere: after six zero bytes from an aligned start, the next two go out as
        // .byte. A relocation within the four bytes also rules out a word.
        bool wordOk = (w.offset() % 4 == 0) && i + 4 <= size;
        for (int k = 1; wordOk && k < 4; ++k)
            if (at[static_cast<size_t>(i + k)]) wordOk = false;
        if (wordOk) {
            // Bytes are joined lowest first: 1, 2, 0, 0 becomes 1 + 2 * 256 = 513. The signed cast
            // prints four 0xFF bytes as -1.
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= static_cast<uint32_t>(o.init[static_cast<size_t>(i + k)]) << (8 * k);
            w.word(std::to_string(static_cast<int32_t>(v)));
            i += 4;
            continue;
        }
        w.byte(o.init[static_cast<size_t>(i)]);
        ++i;
    }
}

constexpr const char* kStartupHook = "__initialize__";

struct BlockRef {
    size_t module = 0;
    size_t block = 0;
};

// A module's private labels (its statics, strings, constants and branch targets) are renamed
// with its prefix so that modules cannot meet through them.
void makePrivate(Module& m, const std::string& prefix) {
    std::set<std::string> own;
    for (const Block& b : m.blocks) {
        if (!b.global) own.insert(b.label);
        // A line that ends in a colon and has no space is a label, so branch targets inside a
        // function are collected too.
        for (const std::string& l : b.lines)
            if (!l.empty() && l.back() == ':' && l.find(' ') == std::string::npos)
                own.insert(l.substr(0, l.size() - 1));
    }
    // A global function's own label line was collected above; it has to keep its name for other
    // modules to find it.
    for (const Block& b : m.blocks)
        if (b.global) own.erase(b.label);
    auto rename = [&](const std::string& name) { return own.count(name) ? prefix + name : name; };
    for (Block& b : m.blocks) {
        b.label = rename(b.label);
        for (std::string& l : b.lines)
            l = mapLabels(l, rename);
        // Each word gets a directive in front so that mapLabels sees a whole line; substr(6) takes
        // the six characters of ".word " off again.
        for (std::string& w : b.words)
            w = mapLabels(".word " + w, rename).substr(6);
        for (DataRelocation& r : b.relocs)
            r.target = rename(r.target);
    }
}

class Linker {
  public:
    Linker(std::vector<Module>& modules, Module* library) : modules_(modules) {
        for (Module& m : modules_)
            all_.push_back(&m);
        if (library) all_.push_back(library);
        // Without a library the index is one past the end, so "i < libraryIndex_" holds for every
        // module and "i == libraryIndex_" for none.
        libraryIndex_ = library ? all_.size() - 1 : all_.size();
    }

    std::string run() {
        for (size_t i = 0; i < all_.size(); ++i) {
            Module& m = *all_[i];
            // A program's own start-up hook runs after the link step's initialisation.
            if (i < libraryIndex_)
                for (Block& b : m.blocks)
                    if (b.global && b.label == kStartupHook && b.kind == Block::Kind::Function) {
                        if (!userHook_.empty())
                            linkError(b.where, std::string("'") + kStartupHook +
                                                   "' is defined twice: here and at " +
                                                   userHookWhere_);
                        // Clearing `global` before makePrivate gets the hook renamed, to
                        // m1.__initialize__ in the first module, which leaves the plain name free
                        // for the hook that layout writes. It also keeps the hook out of the
                        // global table.
                        b.global = false;
                        userHookWhere_ = b.where;
                        userHook_ = privatePrefix(i) + kStartupHook;
                    }
            makePrivate(m, privatePrefix(i));
            // Indexing must follow makePrivate, as the keys are the renamed labels.
            for (size_t k = 0; k < m.blocks.size(); ++k)
                index_[i][m.blocks[k].label] = {i, k};
            for (const ExternalUse& e : m.externals)
                externals_[i][e.label] = &e;
        }
        defineGlobals();
        // as with any linker, every name a program's file uses must be defined somewhere
        for (size_t i = 0; i < libraryIndex_; ++i)
            for (const ExternalUse& e : all_[i]->externals)
                if (!globals_.count(e.label))
                    linkError(e.where, "undefined reference to '" + e.name + "'");
        auto mainIt = globals_.find("main");
        if (mainIt == globals_.end() ||
            all_[mainIt->second.module]->blocks[mainIt->second.block].kind != Block::Kind::Function)
            linkError(modules_.empty() ? "<input>:1:1" : modules_.back().endWhere,
                      "the program has no 'main' function");
        reach(mainIt->second);
        // The reached set is kept between the two calls, so blocks that main already led to are
        // not visited again.
        if (!userHook_.empty()) reach(index_[moduleOfHook()][userHook_]);
        return layout();
    }

  private:
    std::string privatePrefix(size_t module) const {
        return module == libraryIndex_ ? "lib." : "m" + std::to_string(module + 1) + ".";
    }

    size_t moduleOfHook() const {
        for (size_t i = 0; i < libraryIndex_; ++i)
            if (index_.count(i) && index_.at(i).count(userHook_)) return i;
        return 0;
    }

    // The program's definitions first; the library's fill in only the names still missing.
    void defineGlobals() {
        for (size_t i = 0; i < all_.size(); ++i) {
            const bool fromLibrary = i == libraryIndex_;
            for (size_t k = 0; k < all_[i]->blocks.size(); ++k) {
                const Block& b = all_[i]->blocks[k];
                if (!b.global) continue;
                // The start-up hook is written by layout, so a library's function of that name
                // never enters the table.
                if (fromLibrary && b.label == kStartupHook) continue;
                auto [it, fresh] = globals_.emplace(b.label, BlockRef{i, k});
                if (fresh || fromLibrary) continue;
                // Of two tentative definitions the larger stays: sizes 40 and 80 leave the 80-byte
                // block. An initialised one replaces a tentative one whatever their sizes, and two
                // initialised ones are an error. The losing block stays in its module but is no
                // longer in the table, so nothing resolves to it and it is not written.
                Block& first = all_[it->second.module]->blocks[it->second.block];
                if (b.kind == Block::Kind::Object && first.kind == Block::Kind::Object &&
                    (b.tentative || first.tentative)) {
                    // a tentative definition meets the other (C's common objects)
                    if (first.tentative && (!b.tentative || b.size > first.size))
                        it->second = {i, k};
                    continue;
                }
                linkError(b.where, "'" + displayName(b.label) + "' is defined twice: here and at " +
                                       first.where);
            }
        }
    }

    static std::string displayName(const std::string& label) {
        return label.rfind("G.", 0) == 0 ? label.substr(2) : label;
    }

    // Finds the block that `name` means inside `module`: the module's own private block first,
    // then the global table. Null means that no block bears the name, as with a branch target
    // inside a function.
    const BlockRef* resolve(size_t module, const std::string& name) const {
        auto own = index_.find(module);
        // A global block found in the module's own index is passed over, because another module's
        // definition may have replaced it in the global table.
        if (own != index_.end()) {
            auto it = own->second.find(name);
            if (it != own->second.end() && !all_[module]->blocks[it->second.block].global)
                return &it->second;
        }
        auto g = globals_.find(name);
        if (g != globals_.end()) return &g->second;
        // Only library code can fail here, since run has already checked the externals of the
        // program's modules.
        auto ext = externals_.find(module);
        if (ext != externals_.end()) {
            auto e = ext->second.find(name);
            if (e != ext->second.end())
                linkError(e->second->where, "undefined reference to '" + e->second->name + "'");
        }
        return nullptr;
    }

    // Marks all blocks that can be reached from `root`, using a work list instead of recursion.
    // The insert into reached_ lets each block be expanded once, which also ends cycles such as
    // two functions calling each other.
    void reach(BlockRef root) {
        std::vector<BlockRef> work{root};
        while (!work.empty()) {
            const BlockRef r = work.back();
            work.pop_back();
            if (!reached_.insert({r.module, r.block}).second) continue;
            const Block& b = all_[r.module]->blocks[r.block];
            // mapLabels serves only as a scanner here: visit hands every name back unchanged and
            // the resulting line is dropped.
            auto visit = [&](const std::string& name) {
                if (const BlockRef* t = resolve(r.module, name)) work.push_back(*t);
                return name;
            };
            for (const std::string& l : b.lines)
                mapLabels(l, visit);
            for (const std::string& w : b.words)
                mapLabels(".word " + w, visit);
            for (const DataRelocation& rel : b.relocs)
                visit(rel.target);
        }
    }

    bool reached(size_t module, size_t block) const { return reached_.count({module, block}) != 0; }

    std::string layout() {
        std::string data;
        DataWriter w(data);
        std::vector<std::string> fixups;
        // Modules are taken in order with the library last, so the program's objects come before
        // the library's.
        for (size_t i = 0; i < all_.size(); ++i)
            for (size_t k = 0; k < all_[i]->blocks.size(); ++k)
                if (all_[i]->blocks[k].kind == Block::Kind::Object && reached(i, k))
                    writeObject(w, all_[i]->blocks[k], fixups);
        for (size_t i = 0; i < all_.size(); ++i)
            for (size_t k = 0; k < all_[i]->blocks.size(); ++k) {
                const Block& b = all_[i]->blocks[k];
                if (b.kind != Block::Kind::Words || !reached(i, k)) continue;
                w.align(b.align);
                w.label(b.label);
                for (const std::string& v : b.words)
                    w.word(v);
            }

        std::string out = ".text\n";
        out += std::string(kStartupHook) + ":\n";
        for (const std::string& f : fixups)
            out += f + "\n";
        // The fixups change only $8, so $31 still holds the return address. A plain branch, not a
        // call, therefore lets the user's hook return straight to the caller of __initialize__.
        out += userHook_.empty() ? "j $31\n" : "b " + userHook_ + "\n";
        for (size_t i = 0; i < all_.size(); ++i)
            for (size_t k = 0; k < all_[i]->blocks.size(); ++k) {
                const Block& b = all_[i]->blocks[k];
                if (b.kind != Block::Kind::Function || !reached(i, k)) continue;
                // No label is added for a function, unlike for data: its lines carry their own.
                for (const std::string& l : b.lines) {
                    out += l;
                    out += '\n';
                }
            }
        out += ".data\n";
        out += data;
        return out;
    }

    std::vector<Module>& modules_;
    // Pointers into modules_, plus the library; the vector must not be resized while the linker
    // runs.
    std::vector<Module*> all_;
    size_t libraryIndex_ = 0;
    // For each module, block labels after renaming, both private and global.
    std::map<size_t, std::unordered_map<std::string, BlockRef>> index_;
    std::map<size_t, std::unordered_map<std::string, const ExternalUse*>> externals_;
    std::unordered_map<std::string, BlockRef> globals_;
    std::set<std::pair<size_t, size_t>> reached_;
    std::string userHook_;
    std::string userHookWhere_;
};

} // namespace

std::string linkProgram(std::vector<Module>& modules, Module* library) {
    return Linker(modules, library).run();
}

} // namespace corvida::lcc

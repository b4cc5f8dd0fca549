// One compiled translation unit as the link step sees it: its functions and data as separate
// blocks, so that only what the program reaches goes into the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvida::lcc {

struct DataRelocation {
    int offset = 0;
    std::string target; // label whose address is stored
    int32_t addend = 0;
};

struct Block {
    enum class Kind { Function, Object, Words };
    Kind kind = Kind::Function;
    std::string label;
    bool global = false;    // visible to the other modules (else private to its own)
    std::string where;      // "file:line:col" of the definition, for messages
    bool tentative = false; // an object defined without an initialiser

    std::vector<std::string> lines; // Function: its code, label line first

    // Object: size bytes, initial value when hasInit, addresses it holds.
    int align = 1;
    int size = 0;
    bool hasInit = false;
    std::vector<uint8_t> init;
    std::vector<DataRelocation> relocs;

    std::vector<std::string> words; // Words (jump tables, constants): one .word each
};

// A name the module uses without defining it.
struct ExternalUse {
    std::string label;
    std::string name;  // as the C source spells it
    std::string where; // "file:line:col" of its declaration
};

struct Module {
    std::string name; // the source file, for messages
    std::vector<Block> blocks;
    std::vector<ExternalUse> externals;
    std::string endWhere; // "file:line:col" of the module's end
};

} // namespace corvida::lcc

/*
 * Saves a Module as plain text and reads it back. After a header line, each line is a record named
 * by its first character: F, O and W open a function, object or words block, and E notes an
 * external use. Lines with '|', B or R carry no block name and belong to the block opened last, so
 * the order of lines matters. Fields are separated by blanks, which means labels and names cannot
 * contain any; the `where` text can, because it comes last. A new field has to be added to the
 * writer and the reader at the same place.
 */
#include "library_object.h"

#include <sstream>

namespace corvida::lcc {

namespace {

// The reader compares the whole line, so text written under a different header is refused.
constexpr const char* kHeader = "corvida-library 1";

// Lines of a block's contents start with '|', so that no assembly line is read as a record.
void contents(std::string& out, const std::vector<std::string>& lines) {
    // An empty line is written as a lone '|', which keeps it apart from the blank lines the reader
    // skips.
    for (const std::string& l : lines)
        out += "|" + l + "\n";
}

const char* kHex = "0123456789abcdef";

// Accepts lower case only, matching what the writer produces; -1 marks any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string writeLibraryObject(const Module& m) {
    std::string out = std::string(kHeader) + "\n";
    for (const Block& b : m.blocks) {
        const std::string g = b.global ? "1" : "0";
        switch (b.kind) {
        case Block::Kind::Function:
            out += "F " + g + " " + b.label + " " + b.where + "\n";
            contents(out, b.lines);
            break;
        case Block::Kind::Object:
            out += "O " + g + " " + (b.tentative ? "1 " : "0 ") + std::to_string(b.align) + " " +
                   std::to_string(b.size) + " " + (b.hasInit ? "1 " : "0 ") + b.label + " " +
                   b.where + "\n";
            if (b.hasInit) {
                out += "B ";
                // High digit first: the byte 63 is written as 3f.
                for (uint8_t v : b.init) {
                    out += kHex[v >> 4];
                    out += kHex[v & 15];
                }
                out += "\n";
            }
            for (const DataRelocation& r : b.relocs)
                out += "R " + std::to_string(r.offset) + " " + std::to_string(r.addend) + " " +
                       r.target + "\n";
            break;
        case Block::Kind::Words:
            // The global flag and `where` are not saved for words, so they come back as false and
            // empty.
            out += "W " + std::to_string(b.align) + " " + b.label + "\n";
            contents(out, b.words);
            break;
        }
    }
    for (const ExternalUse& e : m.externals)
        out += "E " + e.label + " " + e.name + " " + e.where + "\n";
    return out;
}

// Appends to m without clearing it, and after a failure m keeps the blocks read so far, so pass an
// empty module and drop it when the result is false.
bool readLibraryObject(const std::string& text, Module& m, std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        error = "not a library object (no '" + std::string(kHeader) + "' header)";
        return false;
    }
    int number = 1;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // Tested before any fields are parsed, because the rest of such a line is free text.
        if (line[0] == '|') {
            if (m.blocks.empty()) return bad("contents before any block");
            Block& b = m.blocks.back();
            if (b.kind == Block::Kind::Function)
                b.lines.push_back(line.substr(1));
            else if (b.kind == Block::Kind::Words)
                b.words.push_back(line.substr(1));
            else
                return bad("contents in a data object");
            continue;
        }
        std::istringstream fields(line.substr(1));
        Block b;
        int global = 0, tentative = 0, hasInit = 0;
        switch (line[0]) {
        case 'F':
            b.kind = Block::Kind::Function;
            if (!(fields >> global >> b.label)) return bad("malformed function");
            break;
        case 'O':
            b.kind = Block::Kind::Object;
            // A negative size must be stopped here: the casts to size_t further down would turn it
            // into a huge count.
            if (!(fields >> global >> tentative >> b.align >> b.size >> hasInit >> b.label) ||
                b.align < 1 || b.size < 0)
                return bad("malformed object");
            break;
        case 'W':
            b.kind = Block::Kind::Words;
            if (!(fields >> b.align >> b.label) || b.align < 1) return bad("malformed words");
            break;
        case 'B': {
            if (m.blocks.empty() || m.blocks.back().kind != Block::Kind::Object)
                return bad("bytes outside an object");
            Block& o = m.blocks.back();
            std::string hex;
            fields >> hex;
            // Checked before the loop, which indexes two digits for each byte without testing the
            // length.
            if (hex.size() != 2 * static_cast<size_t>(o.size)) return bad("wrong byte count");
            o.init.resize(static_cast<size_t>(o.size));
            for (size_t i = 0; i < o.init.size(); ++i) {
                const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
                if (hi < 0 || lo < 0) return bad("bad byte");
                o.init[i] = static_cast<uint8_t>(hi * 16 + lo);
            }
            continue;
        }
        case 'R': {
            if (m.blocks.empty() || m.blocks.back().kind != Block::Kind::Object)
                return bad("relocation outside an object");
            DataRelocation r;
            if (!(fields >> r.offset >> r.addend >> r.target)) return bad("malformed relocation");
            m.blocks.back().relocs.push_back(r);
            continue;
        }
        case 'E': {
            ExternalUse e;
            if (!(fields >> e.label >> e.name)) return bad("malformed external");
            // std::ws skips the separating blank and getline takes the rest, so blanks inside the
            // text survive.
            std::getline(fields >> std::ws, e.where);
            m.externals.push_back(e);
            continue;
        }
        default: return bad("unknown record");
        }
        // Reached only by F, O and W; the other records have already gone on to the next line.
        b.global = global != 0;
        b.tentative = tentative != 0;
        b.hasInit = hasInit != 0;
        std::getline(fields >> std::ws, b.where);
        m.blocks.push_back(std::move(b));
    }
    // The flag in the O record promises a B line that comes later, so whether it came can be told
    // only once all the text is read.
    for (const Block& b : m.blocks)
        if (b.kind == Block::Kind::Object && b.hasInit &&
            b.init.size() != static_cast<size_t>(b.size)) {
            error = "object '" + b.label + "' has no initial bytes";
            return false;
        }
    m.name = "the runtime library";
    return true;
}

} // namespace corvida::lcc

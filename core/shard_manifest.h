#pragma once
// The small JSON file each shard writes beside its result files, NAME.shard-K-of-N.json: what
// the shard computed (command, sources and their checksums, selection, toolchain, K/N, its range
// of the enumeration), how it ended, and the size and checksum of each file it wrote, so that a
// merge can refuse parts that do not belong together or were changed since.

#include "parameters.h"
#include "selection.h"
#include "shard_plan.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvida {

enum class ShardOutcome {
    Completed,           // every configuration of the range was visited
    LeftCode,            // the program left its code inside the range; a full sweep ends there
    LeftCodeBeforeRange, // a full sweep ends before the range; the shard's files are empty
};

struct SourceRecord {
    std::string path; // as the shard was given it (informative: hosts differ)
    std::string sha256;
    friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

struct ShardFileRecord {
    std::string kind; // "out", "rep" or "par"
    std::string name; // file name, without folder
    uint64_t size = 0;
    std::string sha256;
};

struct ShardManifest {
    std::string command; // "simulate"
    std::string name;    // the result name NAME (the first source's file name)
    std::vector<SourceRecord> sources;
    // Per parameter in parameter order, the labels of the selected values.
    std::array<std::vector<std::string>, kParameterCount> selection;
    std::string toolchain;
    // What the compiler was given beyond its defaults (--cflags): code built at another level
    // gives other figures.
    std::vector<std::string> compilerFlags;
    ShardSpec shard;
    uint64_t total = 0; // configurations of the whole selection
    EnumerationRange range;
    ShardOutcome outcome = ShardOutcome::Completed;
    std::vector<ShardFileRecord> files;
};

// The toolchain's identity: Corvida's version and the compiler that built it.
std::string toolchainVersion();
// The labels of the grid's selected values, per parameter.
std::array<std::vector<std::string>, kParameterCount> selectionLabels(const SelectionGrid& grid);

std::string manifestToJson(const ShardManifest& manifest);
// False, with `error` saying what is wrong, when the text is not a manifest this version reads.
bool manifestFromJson(std::string_view text, ShardManifest& manifest, std::string& error);

// Writes `text` to `path` through a temporary file in the same folder and a rename, so that the
// path never holds a partial file.
bool writeFileAtomically(const std::string& path, std::string_view text, std::string& error);

} // namespace corvida

/*
 * Converts shard manifests to and from JSON and supplies the values a shard records in them.
 * Writing and reading share the format constants and the outcome table, so a name changed there
 * changes both directions at once. Reading checks the format and version before it looks at the
 * other fields, and builds a complete manifest before handing it over. Files reach their final
 * name through a temporary one that is closed before it is renamed.
 */
#include "shard_manifest.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifndef CORVIDA_VERSION
#error "CORVIDA_VERSION must name the project's version"
#endif

namespace corvida {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kFormat = "corvida-shard-manifest";
constexpr int kFormatVersion = 1;

// Serves both directions: outcomeName searches it by value and manifestFromJson by text. A new
// enumerator needs an entry here, or it would be written as "completed" and read back as such.
constexpr std::pair<ShardOutcome, const char*> kOutcomeNames[] = {
    {ShardOutcome::Completed, "completed"},
    {ShardOutcome::LeftCode, "left-code"},
    {ShardOutcome::LeftCodeBeforeRange, "left-code-before-range"},
};

const char* outcomeName(ShardOutcome outcome) {
    for (const auto& [value, name] : kOutcomeNames)
        if (value == outcome) return name;
    return "completed";
}

} // namespace

// Clang is tested first because it defines __GNUC__ as well. The text must be identical across
// shards, as the merge compares it whole.
std::string toolchainVersion() {
    return std::string("corvida ") + CORVIDA_VERSION + " (built by " +
#if defined(__clang__)
           "clang "
#elif defined(__GNUC__)
           "g++ "
#endif
           + __VERSION__ + ")";
}

std::array<std::vector<std::string>, kParameterCount> selectionLabels(const SelectionGrid& grid) {
    std::array<std::vector<std::string>, kParameterCount> labels;
    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j)
            if (grid.isSelected(p, j)) labels[p].push_back(valueLabel(p, j));
    return labels;
}

std::string manifestToJson(const ShardManifest& m) {
    // The JSON type is the ordered one, so keys appear in the file in the order they are inserted,
    // not alphabetically.
    json sources = json::array();
    for (const SourceRecord& s : m.sources)
        sources.push_back({{"path", s.path}, {"sha256", s.sha256}});
    json selection = json::object();
    for (int p = 0; p < kParameterCount; ++p)
        selection[std::string(parameterIdentifier(p))] = m.selection[p];
    json files = json::object();
    // Files are keyed by kind, so of two records with one kind only the later would remain.
    for (const ShardFileRecord& f : m.files)
        files[f.kind] = {{"name", f.name}, {"size", f.size}, {"sha256", f.sha256}};
    const json doc = {
        {"format", kFormat},
        {"version", kFormatVersion},
        {"command", m.command},
        {"name", m.name},
        {"sources", sources},
        {"selection", selection},
        {"toolchain", m.toolchain},
        {"compiler_flags", m.compilerFlags},
        {"shard", {{"index", m.shard.index}, {"count", m.shard.count}}},
        {"configurations", {{"total", m.total}, {"begin", m.range.begin}, {"end", m.range.end}}},
        {"outcome", outcomeName(m.outcome)},
        {"files", files},
    };
    return doc.dump(2) + "\n";
}

bool manifestFromJson(std::string_view text, ShardManifest& m, std::string& error) {
    // The last argument turns parse exceptions off; a syntax error gives a discarded value
    // instead.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not valid JSON";
        return false;
    }
    if (doc.value("format", "") != kFormat || doc.value("version", 0) != kFormatVersion) {
        error = "not a shard manifest of format version " + std::to_string(kFormatVersion);
        return false;
    }
    try {
        // Everything is read into a local manifest, so the caller's `m` keeps its old contents
        // whenever this function returns false.
        ShardManifest r;
        r.command = doc.at("command").get<std::string>();
        r.name = doc.at("name").get<std::string>();
        for (const json& s : doc.at("sources"))
            r.sources.push_back(
                {s.at("path").get<std::string>(), s.at("sha256").get<std::string>()});
        const json& selection = doc.at("selection");
        // at() throws on a missing key, so a manifest must name every parameter, even one whose
        // list of labels is empty.
        for (int p = 0; p < kParameterCount; ++p)
            r.selection[p] =
                selection.at(std::string(parameterIdentifier(p))).get<std::vector<std::string>>();
        r.toolchain = doc.at("toolchain").get<std::string>();
        // absent in manifests written before the compiler took flags: the default level
        r.compilerFlags = doc.value("compiler_flags", std::vector<std::string>{});
        r.shard.index = doc.at("shard").at("index").get<uint32_t>();
        r.shard.count = doc.at("shard").at("count").get<uint32_t>();
        const json& configurations = doc.at("configurations");
        r.total = configurations.at("total").get<uint64_t>();
        r.range.begin = configurations.at("begin").get<uint64_t>();
        r.range.end = configurations.at("end").get<uint64_t>();
        const std::string outcome = doc.at("outcome").get<std::string>();
        bool known = false;
        for (const auto& [value, name] : kOutcomeNames)
            if (outcome == name) {
                r.outcome = value;
                known = true;
            }
        // An outcome this table lacks is refused rather than mapped to the default, which would
        // pass for a completed range.
        if (!known) {
            error = "unknown outcome '" + outcome + "'";
            return false;
        }
        for (const auto& [kind, f] : doc.at("files").items())
            r.files.push_back({kind, f.at("name").get<std::string>(), f.at("size").get<uint64_t>(),
                               f.at("sha256").get<std::string>()});
        m = std::move(r);
        return true;
    } catch (const json::exception& e) {
        error = std::string("malformed manifest: ") + e.what();
        return false;
    }
}

bool writeFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    // The process id keeps two processes that write the same path from sharing a temporary file.
    // Staying in the same folder keeps the rename within one file system.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose stands before `&& ok` so that the file is closed even after a short write. Its
        // result counts too, because buffered bytes may only reach the disk here.
        ok = std::fclose(file) == 0 && ok;
    }
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        // The message is built before the removal, which can set errno itself.
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace corvida

#include "shard_merge.h"

#include "file_checksum.h"
#include "report_csv.h"
#include "report_format.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace corvida {
namespace {

namespace fs = std::filesystem;

// The files of a simulation, as a shard writes them and as the merge joins them: rows after a
// header line are concatenated in shard order; a header-only file must be just its header.
struct Layout {
    const char* kind;   // as the manifest names it
    const char* suffix; // after NAME (or NAME.shard-K-of-N)
    std::string_view (*header)();
    bool headerOnly;
};

std::string_view noHeader() {
    return {};
}

constexpr Layout kLayouts[] = {
    {"out", ".out.txt", &noHeader, false},        {"rep", ".rep.txt", &repHeader, false},
    {"par", ".par.txt", &parHeader, true},        {"rep.csv", ".rep.csv", &repCsvHeader, false},
    {"par.csv", ".par.csv", &parCsvHeader, true},
};
constexpr size_t kTextLayouts = 3; // out, rep, par: always; the CSV files when written

std::string headerLine(const Layout& layout) {
    const std::string_view header = layout.header();
    return header.empty() ? std::string() : std::string(header) + "\n";
}

// K and N of a file named NAME.shard-K-of-N.SUFFIX with a suffix a shard writes.
bool parseShardFileName(const std::string& file, const std::string& name, ShardSpec& spec) {
    const std::string prefix = name + ".shard-";
    if (file.compare(0, prefix.size(), prefix) != 0) return false;
    const char* p = file.c_str() + prefix.size();
    const char* end = file.c_str() + file.size();
    auto [afterK, ek] = std::from_chars(p, end, spec.index);
    if (ek != std::errc() || std::string_view(afterK, end - afterK).substr(0, 4) != "-of-")
        return false;
    auto [afterN, en] = std::from_chars(afterK + 4, end, spec.count);
    if (en != std::errc()) return false;
    const std::string_view suffix(afterN, end - afterN);
    if (suffix == ".json") return true;
    for (const Layout& layout : kLayouts)
        if (suffix == layout.suffix) return true;
    return false;
}

std::string listOf(const std::set<uint32_t>& values) {
    std::string text;
    for (uint32_t v : values)
        text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return static_cast<bool>(in) || in.eof();
}

// The first field in which two manifests of one job may not differ, or empty when none.
std::string differingField(const ShardManifest& a, const ShardManifest& b) {
    if (a.command != b.command) return "the command (" + b.command + " vs " + a.command + ")";
    if (a.sources.size() != b.sources.size()) return "the number of sources";
    for (size_t i = 0; i < a.sources.size(); ++i)
        if (a.sources[i].sha256 != b.sources[i].sha256)
            return "the source's checksum (" + b.sources[i].path + " " + b.sources[i].sha256 +
                   " vs " + a.sources[i].path + " " + a.sources[i].sha256 + ")";
    if (a.selection != b.selection) {
        for (int p = 0; p < kParameterCount; ++p)
            if (a.selection[p] != b.selection[p])
                return "the selection of " + std::string(parameterIdentifier(p));
    }
    if (a.toolchain != b.toolchain)
        return "the toolchain (" + b.toolchain + " vs " + a.toolchain + ")";
    if (a.total != b.total) return "the size of the sweep";
    return {};
}

const ShardFileRecord* fileOf(const ShardManifest& m, std::string_view kind) {
    for (const ShardFileRecord& f : m.files)
        if (f.kind == kind) return &f;
    return nullptr;
}

// Appends `from` (without its first `skip` bytes) to `to`.
bool append(std::FILE* to, const std::string& from, uint64_t skip) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(from.c_str(), "rb"),
                                                       &std::fclose);
    if (!in || std::fseek(in.get(), static_cast<long>(skip), SEEK_SET) != 0) return false;
    char buffer[1 << 16];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, in.get()))
        if (std::fwrite(buffer, 1, n, to) != n) return false;
    return !std::ferror(in.get());
}

struct Shard {
    ShardManifest manifest;
    std::string paths[std::size(kLayouts)];
};

class Merge {
  public:
    Merge(std::string directory, std::string name)
        : directory_(std::move(directory)), name_(std::move(name)) {}

    MergeResult run() {
        std::vector<Shard> shards;
        if (!collect(shards) || !check(shards) || !write(shards)) result_.written = false;
        return result_;
    }

  private:
    std::string pathOf(const std::string& file) const { return directory_ + "/" + file; }

    bool refuse(std::string message) {
        result_.error = std::move(message);
        return false;
    }

    // Finds the manifests of one split of NAME and reads them, in shard order.
    bool collect(std::vector<Shard>& shards) {
        // N -> the K whose manifest is present; data files alone still reveal a split.
        std::map<uint32_t, std::set<uint32_t>> splits;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory_, ec)) {
            ShardSpec spec;
            const std::string file = entry.path().filename().string();
            if (!parseShardFileName(file, name_, spec)) continue;
            std::set<uint32_t>& present = splits[spec.count];
            if (file.ends_with(".json")) present.insert(spec.index);
        }
        if (ec) return refuse("cannot list " + directory_ + ": " + ec.message());
        if (splits.empty())
            return refuse("no shards of " + name_ + " in " + directory_ + " (no file " + name_ +
                          ".shard-K-of-N.json)");
        if (splits.size() > 1) {
            std::string counts;
            for (const auto& [n, ks] : splits)
                counts += (counts.empty() ? "" : " and ") + std::string("of ") + std::to_string(n);
            return refuse(directory_ + " holds shards of " + name_ + " from different splits (" +
                          counts + "); remove the files of the split that does not belong");
        }
        const uint32_t count = splits.begin()->first;
        const std::set<uint32_t>& present = splits.begin()->second;
        std::set<uint32_t> missing;
        for (uint32_t k = 1; k <= count; ++k)
            if (!present.contains(k)) missing.insert(k);
        if (!missing.empty())
            return refuse("missing shard" + std::string(missing.size() > 1 ? "s " : " ") +
                          listOf(missing) + " of " + std::to_string(count) + " (no " +
                          shardStem(name_, {*missing.begin(), count}) +
                          ".json): run them, or wait until they finish");
        result_.shardCount = count;
        for (uint32_t k = 1; k <= count; ++k) {
            const std::string file = shardStem(name_, {k, count}) + ".json";
            std::string text, error;
            Shard shard;
            if (!readText(pathOf(file), text)) return refuse("cannot read " + pathOf(file));
            if (!manifestFromJson(text, shard.manifest, error))
                return refuse(pathOf(file) + ": " + error);
            shards.push_back(std::move(shard));
        }
        return true;
    }

    bool check(std::vector<Shard>& shards) {
        const uint32_t count = static_cast<uint32_t>(shards.size());
        const ShardManifest& first = shards.front().manifest;
        if (fileOf(first, "rep.csv")) layouts_ = std::size(kLayouts);
        uint64_t expectedBegin = 0;
        bool ended = false; // a shard before this one ended the sweep
        for (uint32_t k = 1; k <= count; ++k) {
            Shard& shard = shards[k - 1];
            const ShardManifest& m = shard.manifest;
            const std::string file = shardStem(name_, {k, count}) + ".json";
            if (m.shard != ShardSpec{k, count})
                return refuse(file + " describes shard " + std::to_string(m.shard.index) + " of " +
                              std::to_string(m.shard.count) +
                              ", not its own: a repeated copy of another shard?");
            if (m.name != name_)
                return refuse(file + " belongs to " + m.name + ", not to " + name_);
            if (m.command != "simulate")
                return refuse(file + " is a shard of '" + m.command +
                              "', which this version cannot merge");
            if (const std::string field = differingField(first, m); !field.empty())
                return refuse(file + " does not belong with shard 1 of " + std::to_string(count) +
                              ": it differs in " + field);
            if (m.range.begin != expectedBegin || m.range.end < m.range.begin ||
                (k == count && m.range.end != m.total))
                return refuse(file + " covers configurations " + std::to_string(m.range.begin) +
                              " to " + std::to_string(m.range.end) + ", which do not continue " +
                              "the shards before it; the shards come from different splits");
            expectedBegin = m.range.end;

            if (ended) {
                if (m.outcome != ShardOutcome::LeftCodeBeforeRange)
                    return refuse(file + " ran although an earlier shard's program left its " +
                                  "code; the shards disagree");
                continue;
            }
            if (m.outcome == ShardOutcome::LeftCodeBeforeRange)
                return refuse(file + " says the program left its code before its range, but no " +
                              "earlier shard did; the shards disagree");
            if (m.outcome == ShardOutcome::LeftCode) {
                ended = true;
                result_.outcome = ShardOutcome::LeftCode;
            }
            ++included_;
            if (!checkFiles(shard, file)) return false;
        }
        return true;
    }

    // The shard's files are those its manifest describes, unchanged, with the right headers.
    bool checkFiles(Shard& shard, const std::string& manifestFile) {
        for (size_t i = 0; i < layouts_; ++i) {
            const Layout& layout = kLayouts[i];
            const ShardFileRecord* record = fileOf(shard.manifest, layout.kind);
            if (!record || record->name.find('/') != std::string::npos)
                return refuse(
                    manifestFile + " lists no " + layout.kind + " file" +
                    (i >= kTextLayouts ? " (shard 1 wrote CSV files, this one did not)" : ""));
            shard.paths[i] = pathOf(record->name);
            std::string sha256, error;
            uint64_t size = 0;
            if (!fileChecksum(shard.paths[i], sha256, size, error)) return refuse(error);
            if (size != record->size || sha256 != record->sha256)
                return refuse(shard.paths[i] + " changed after its shard wrote it (size or " +
                              "checksum differs from " + manifestFile + ")");
            const std::string header = headerLine(layout);
            std::string text;
            if (layout.headerOnly) {
                if (!readText(shard.paths[i], text) || text != header)
                    return refuse(shard.paths[i] + " is not the header-only " + layout.kind +
                                  " file of a simulation");
            } else if (!header.empty()) {
                text.resize(header.size());
                std::ifstream in(shard.paths[i], std::ios::binary);
                if (!in.read(text.data(), static_cast<std::streamsize>(text.size())) ||
                    text != header)
                    return refuse(shard.paths[i] + " does not start with the " + layout.kind +
                                  " header");
            }
        }
        for (const ShardFileRecord& record : shard.manifest.files)
            if (layouts_ == kTextLayouts && record.kind == "rep.csv")
                return refuse(manifestFile + " lists CSV files, but shard 1 wrote none");
        return true;
    }

    bool write(const std::vector<Shard>& shards) {
        const std::string suffix = ".merge-" + std::to_string(getpid()) + ".tmp";
        std::vector<std::string> finals, temporaries;
        for (size_t i = 0; i < layouts_; ++i) {
            finals.push_back(pathOf(name_ + kLayouts[i].suffix));
            temporaries.push_back(finals.back() + suffix);
        }
        bool ok = true;
        for (size_t i = 0; i < layouts_ && ok; ++i) {
            const Layout& layout = kLayouts[i];
            const std::string header = headerLine(layout);
            std::FILE* file = std::fopen(temporaries[i].c_str(), "wb");
            ok = file != nullptr;
            if (!ok) break;
            ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
            if (!layout.headerOnly)
                for (size_t s = 0; s < included_ && ok; ++s)
                    ok = append(file, shards[s].paths[i], header.size());
            ok = std::fclose(file) == 0 && ok;
        }
        // Every file is complete before the first takes its final name.
        for (size_t i = 0; i < layouts_ && ok; ++i)
            ok = std::rename(temporaries[i].c_str(), finals[i].c_str()) == 0;
        if (!ok) {
            const std::string reason = std::strerror(errno);
            for (const std::string& t : temporaries)
                std::remove(t.c_str());
            return refuse("cannot write the merged files in " + directory_ + ": " + reason);
        }
        result_.written = true;
        result_.paths = finals;
        return true;
    }

    std::string directory_;
    std::string name_;
    size_t included_ = 0;           // shards whose files make up the result
    size_t layouts_ = kTextLayouts; // the kinds of file shard 1 wrote
    MergeResult result_;
};

} // namespace

MergeResult mergeShards(const std::string& directory, const std::string& name) {
    return Merge(directory, name).run();
}

} // namespace corvida

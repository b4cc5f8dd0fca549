/*
 * Joins the files written by the shards of one split into single result files. A Merge runs three
 * steps in a fixed order: collect reads the manifests in shard order, check compares them with
 * shard 1 and verifies their files, and write produces the result. check leaves behind the file
 * kinds to join and the number of leading shards that contribute, and write depends on both. The
 * layout tables decide how each kind is checked and joined. New files are completed under
 * temporary names, then put in place as a group, with the old ones restored if a rename fails.
 */
#include "shard_merge.h"

#include "file_checksum.h"
#include "report_csv.h"
#include "report_format.h"
#include "result_file.h"

#include <fcntl.h>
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
#include <span>
#include <sstream>

namespace corvida {
namespace {

namespace fs = std::filesystem;

// The files of a job, as a shard writes them and as the merge joins them.
enum class Join {
    Concatenate, // rows after a header line, concatenated in shard order
    HeaderOnly,  // just its header, in every shard and in the result
    Front,       // the front of the whole selection, from the shards' points (FrontJoiner)
    Points,      // read by the front's join; no file of its own in the result
};

struct Layout {
    const char* kind;   // as the manifest names it
    const char* suffix; // after NAME (or NAME.shard-K-of-N)
    std::string_view (*header)();
    Join join;
    bool optional; // written only with --csv: present when shard 1 wrote it
};

// Stands for a file without a header: headerLine then gives an empty string, so nothing is
// compared at the start of the file and nothing is skipped when it is appended.
std::string_view noHeader() {
    return {};
}

// Each kind that is not optional must be listed by every shard whose files are joined. For the
// optional ones shard 1 decides, and the others must agree with it.
constexpr Layout kSimulateLayouts[] = {
    {"out", ".out.txt", &noHeader, Join::Concatenate, false},
    {"rep", ".rep.txt", &repHeader, Join::Concatenate, false},
    {"par", ".par.txt", &parHeader, Join::HeaderOnly, false},
    {"rep.csv", ".rep.csv", &repCsvHeader, Join::Concatenate, true},
    {"par.csv", ".par.csv", &parCsvHeader, Join::HeaderOnly, true},
};

constexpr Layout kFrontLayouts[] = {
    {"out", ".out.txt", &noHeader, Join::Concatenate, false},
    {"front", ".front.txt", &parHeader, Join::Front, false},
    {"front-points", ".front-points.txt", &noHeader, Join::Points, false},
    {"front.csv", ".front.csv", &parCsvHeader, Join::Front, true},
};

// An empty span means a command with no layouts, which check refuses.
std::span<const Layout> layoutsOf(const std::string& command) {
    if (command == "simulate") return kSimulateLayouts;
    if (command == "front") return kFrontLayouts;
    return {};
}

// Accepts the suffixes of both commands, because the names are sorted out before any manifest has
// told which command ran.
bool isShardSuffix(std::string_view suffix) {
    if (suffix == ".json") return true;
    for (const auto layouts :
         {std::span<const Layout>(kSimulateLayouts), std::span<const Layout>(kFrontLayouts)})
        for (const Layout& layout : layouts)
            if (suffix == layout.suffix) return true;
    return false;
}

// Adds the newline that header() leaves out. The length of this string is also the number of bytes
// dropped from each shard's file when it is appended.
std::string headerLine(const Layout& layout) {
    const std::string_view header = layout.header();
    return header.empty() ? std::string() : std::string(header) + "\n";
}

// K and N of a file named NAME.shard-K-of-N.SUFFIX with a suffix a shard writes.
bool parseShardFileName(const std::string& file, const std::string& name, ShardSpec& spec) {
    // For NAME "a", the file "a.shard-2-of-3.rep.txt" gives index 2 and count 3 and leaves
    // ".rep.txt" to be matched.
    const std::string prefix = name + ".shard-";
    if (file.compare(0, prefix.size(), prefix) != 0) return false;
    const char* p = file.c_str() + prefix.size();
    const char* end = file.c_str() + file.size();
    auto [afterK, ek] = std::from_chars(p, end, spec.index);
    if (ek != std::errc() || std::string_view(afterK, end - afterK).substr(0, 4) != "-of-")
        return false;
    auto [afterN, en] = std::from_chars(afterK + 4, end, spec.count);
    if (en != std::errc()) return false;
    // The whole remainder must be a known suffix. A manifest still under its temporary name, such
    // as one ending in ".json.tmp-123", is therefore not taken for a finished shard.
    return isShardSuffix(std::string_view(afterN, end - afterN));
}

// A set iterates in ascending order, so {5, 2} reads "2, 5".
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
    // A file that could not be opened leaves `in` failed without end of file, which gives false.
    // An empty file only marks `s` as failed, so it counts as read, with empty text.
    return static_cast<bool>(in) || in.eof();
}

// The first field in which two manifests of one job may not differ, or empty when none.
std::string differingField(const ShardManifest& a, const ShardManifest& b) {
    // `a` is shard 1 and `b` the shard under check, so each message gives the deviating value
    // first.
    if (a.command != b.command) return "the command (" + b.command + " vs " + a.command + ")";
    if (a.sources.size() != b.sources.size()) return "the number of sources";
    // Sources are compared by checksum and position only. The same file may have had another path
    // on another host, so paths serve just for the message.
    for (size_t i = 0; i < a.sources.size(); ++i)
        if (a.sources[i].sha256 != b.sources[i].sha256)
            return "the source's checksum (" + b.sources[i].path + " " + b.sources[i].sha256 +
                   " vs " + a.sources[i].path + " " + a.sources[i].sha256 + ")";
    // When the arrays differ, some row differs, so the loop is certain to return and name the
    // first such parameter.
    if (a.selection != b.selection) {
        for (int p = 0; p < kParameterCount; ++p)
            if (a.selection[p] != b.selection[p])
                return "the selection of " + std::string(parameterIdentifier(p));
    }
    if (a.toolchain != b.toolchain)
        return "the toolchain (" + b.toolchain + " vs " + a.toolchain + ")";
    if (a.compilerFlags != b.compilerFlags) {
        // An empty list is spelled out, as the message would otherwise show nothing on one side of
        // "vs".
        auto spelled = [](const std::vector<std::string>& flags) {
            std::string text;
            for (const std::string& flag : flags)
                text += (text.empty() ? "" : " ") + flag;
            return text.empty() ? std::string("the default level") : text;
        };
        return "the compiler flags (" + spelled(b.compilerFlags) + " vs " +
               spelled(a.compilerFlags) + ")";
    }
    if (a.total != b.total) return "the size of the sweep";
    return {};
}

// The pointer leads into m.files and holds only while that vector is unchanged. Null means the
// shard lists no file of this kind.
const ShardFileRecord* fileOf(const ShardManifest& m, std::string_view kind) {
    for (const ShardFileRecord& f : m.files)
        if (f.kind == kind) return &f;
    return nullptr;
}

// Appends `from` (without its first `skip` bytes) to the file open at `to`.
bool append(int to, const std::string& from, uint64_t skip) {
    // The deleter closes the file on each way out and is not called when fopen gave null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(from.c_str(), "rb"),
                                                       &std::fclose);
    if (!in || std::fseek(in.get(), static_cast<long>(skip), SEEK_SET) != 0) return false;
    char buffer[1 << 16];
    // fread gives 0 both at the end of the file and on an error, so ferror afterwards tells a
    // complete copy from a broken one.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, in.get()))
        if (!writeAll(to, std::string_view(buffer, n))) return false;
    return !std::ferror(in.get());
}

// paths[i] belongs to layouts_[i] of the Merge. It stays empty for shards that come after the end
// of the sweep, since checkFiles is not run on them.
struct Shard {
    ShardManifest manifest;
    std::vector<std::string> paths; // per layout of the command
};

// Serves a single merge: layouts_ and included_ only grow during check, so run is meant to be
// called once per object.
class Merge {
  public:
    Merge(std::string directory, std::string name, const FrontJoiner* front)
        : directory_(std::move(directory)), name_(std::move(name)), front_(front) {}

    MergeResult run() {
        std::vector<Shard> shards;
        // The short circuit matters: check takes shards.front() and needs collect's order, and
        // write needs the paths that check fills in.
        if (!collect(shards) || !check(shards) || !write(shards)) result_.written = false;
        return result_;
    }

  private:
    std::string pathOf(const std::string& file) const { return directory_ + "/" + file; }

    // Returns false so that a failing step can record its message and leave in one statement.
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
        // Shards of 3 beside shards of 4 give "of 3 and of 4". There is no telling which split is
        // wanted, so neither is chosen.
        if (splits.size() > 1) {
            std::string counts;
            for (const auto& [n, ks] : splits)
                counts += (counts.empty() ? "" : " and ") + std::string("of ") + std::to_string(n);
            return refuse(directory_ + " holds shards of " + name_ + " from different splits (" +
                          counts + "); remove the files of the split that does not belong");
        }
        // Exactly one split is left here, so its N is the number of manifests that must be
        // present.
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
        // Reading in ascending k puts shard k at shards[k - 1], the position that check and the
        // concatenation rely on.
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

    // Shard 1 sets the standard: its command selects the layouts, and the fields of each manifest
    // are compared with its own. This also fills layouts_ and included_, which write uses.
    bool check(std::vector<Shard>& shards) {
        const uint32_t count = static_cast<uint32_t>(shards.size());
        const ShardManifest& first = shards.front().manifest;
        result_.command = first.command;
        const std::string firstFile = shardStem(name_, {1, count}) + ".json";
        if (layoutsOf(first.command).empty())
            return refuse(firstFile + " is a shard of '" + first.command +
                          "', which this version cannot merge");
        // Joining fronts needs the caller's FrontJoiner. Refusing here lets write use the pointer
        // without testing it again.
        if (first.command == "front" && !front_)
            return refuse(firstFile + " is a shard of 'front', which this merge cannot join");
        // The pointers lead into the constexpr tables, so they stay valid for the life of the
        // Merge.
        for (const Layout& layout : layoutsOf(first.command))
            if (!layout.optional || fileOf(first, layout.kind)) layouts_.push_back(&layout);
        // The ranges must form a chain without gap or overlap. With a total of 10, the ranges 0 to
        // 3, 3 to 6 and 6 to 10 pass, while a second range starting at 4 is refused.
        uint64_t expectedBegin = 0;
        bool ended = false; // a shard before this one ended the sweep
        for (uint32_t k = 1; k <= count; ++k) {
            Shard& shard = shards[k - 1];
            const ShardManifest& m = shard.manifest;
            const std::string file = shardStem(name_, {k, count}) + ".json";
            // Catches a manifest copied under another shard's name: the file name alone has been
            // looked at so far.
            if (m.shard != ShardSpec{k, count})
                return refuse(file + " describes shard " + std::to_string(m.shard.index) + " of " +
                              std::to_string(m.shard.count) +
                              ", not its own: a repeated copy of another shard?");
            if (m.name != name_)
                return refuse(file + " belongs to " + m.name + ", not to " + name_);
            if (const std::string field = differingField(first, m); !field.empty())
                return refuse(file + " does not belong with shard 1 of " + std::to_string(count) +
                              ": it differs in " + field);
            if (m.range.begin != expectedBegin || m.range.end < m.range.begin ||
                (k == count && m.range.end != m.total))
                return refuse(file + " covers configurations " + std::to_string(m.range.begin) +
                              " to " + std::to_string(m.range.end) + ", which do not continue " +
                              "the shards before it; the shards come from different splits");
            expectedBegin = m.range.end;

            // Once one shard has left its code, all later ones must report that the sweep ended
            // before their range. They are passed over, so their files are neither verified nor
            // joined.
            if (ended) {
                if (m.outcome != ShardOutcome::LeftCodeBeforeRange)
                    return refuse(file + " ran although an earlier shard's program left its " +
                                  "code; the shards disagree");
                continue;
            }
            if (m.outcome == ShardOutcome::LeftCodeBeforeRange)
                return refuse(file + " says the program left its code before its range, but no " +
                              "earlier shard did; the shards disagree");
            // The shard in which the program left its code still contributes its own files. If
            // shard 2 of 4 does so, included_ ends at 2 and shards 3 and 4 must both be
            // LeftCodeBeforeRange.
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
        // Sized to match layouts_, so that one index serves both.
        shard.paths.assign(layouts_.size(), {});
        for (size_t i = 0; i < layouts_.size(); ++i) {
            const Layout& layout = *layouts_[i];
            const ShardFileRecord* record = fileOf(shard.manifest, layout.kind);
            // The recorded name must be a bare file name, because it is joined to the directory
            // being merged. One with a slash is treated like an absent record.
            if (!record || record->name.find('/') != std::string::npos)
                return refuse(
                    manifestFile + " lists no " + layout.kind + " file" +
                    (layout.optional ? " (shard 1 wrote CSV files, this one did not)" : ""));
            shard.paths[i] = pathOf(record->name);
            std::string sha256, error;
            uint64_t size = 0;
            if (!fileChecksum(shard.paths[i], sha256, size, error)) return refuse(error);
            // The checksum is compared before any content is used, so a file edited or cut short
            // since its shard finished stops the merge.
            if (size != record->size || sha256 != record->sha256)
                return refuse(shard.paths[i] + " changed after its shard wrote it (size or " +
                              "checksum differs from " + manifestFile + ")");
            const std::string header = headerLine(layout);
            std::string text;
            // Here the whole text must equal the header, so a single row after it is refused. The
            // other kinds with a header are compared only over its length.
            if (layout.join == Join::HeaderOnly) {
                if (!readText(shard.paths[i], text) || text != header)
                    return refuse(shard.paths[i] + " is not the header-only " + layout.kind +
                                  " file of a simulation");
            } else if (!header.empty()) {
                text.resize(header.size());
                std::ifstream in(shard.paths[i], std::ios::binary);
                // A file shorter than the header fails the read and is refused in the same way as
                // one with different text.
                if (!in.read(text.data(), static_cast<std::streamsize>(text.size())) ||
                    text != header)
                    return refuse(shard.paths[i] + " does not start with the " + layout.kind +
                                  " header");
            }
        }
        // The loop above finds kinds this shard lacks; this one finds kinds it has in excess, such
        // as CSV files when shard 1 wrote none, whose rows would otherwise be dropped silently.
        for (const ShardFileRecord& record : shard.manifest.files) {
            bool expected = false;
            for (const Layout* layout : layouts_)
                expected = expected || record.kind == layout->kind;
            if (!expected)
                return refuse(manifestFile + " lists a " + record.kind +
                              " file, but shard 1 wrote none");
        }
        return true;
    }

    // Writes the text of one result file to a new temporary file.
    bool writeTemporary(const std::string& path, const Layout& layout, size_t index,
                        const std::vector<Shard>& shards, const std::string& joined) {
        // O_CREAT with O_EXCL makes open fail when the path already exists, so an existing file is
        // never truncated or written through.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        bool ok = true;
        switch (layout.join) {
        case Join::Concatenate: {
            // The header is written once and then skipped in each shard's file. With a header of
            // 40 bytes, copying starts at byte 40 of each, so the result holds one header followed
            // by the rows in shard order.
            const std::string header = headerLine(layout);
            ok = writeAll(fd, header);
            for (size_t s = 0; s < included_ && ok; ++s)
                ok = append(fd, shards[s].paths[index], header.size());
            break;
        }
        case Join::HeaderOnly: ok = writeAll(fd, headerLine(layout)); break;
        case Join::Front: ok = writeAll(fd, joined); break;
        case Join::Points: break;
        }
        // fsync stands before `&& ok` so that it runs in any case, and it comes before the file is
        // renamed, so that a final name is not given to data still waiting to be written out.
        ok = ::fsync(fd) == 0 && ok;
        const int saved = errno;
        ok = ::close(fd) == 0 && ok;
        if (!ok && errno == 0) errno = saved;
        return ok;
    }

    // Works in three stages: join the fronts in memory, write each result to a temporary file,
    // then swap them all in. A failure in the first two leaves the existing results untouched.
    bool write(const std::vector<Shard>& shards) {
        std::string front, frontCsv;
        if (result_.command == "front") {
            std::vector<std::string> points;
            bool csv = false;
            // The optional flag on any kept layout means that shard 1 wrote CSV, so the joiner is
            // asked for that text too. Points are gathered in shard order from the contributing
            // shards only.
            for (size_t i = 0; i < layouts_.size(); ++i) {
                csv = csv || layouts_[i]->optional;
                if (layouts_[i]->join == Join::Points)
                    for (size_t s = 0; s < included_; ++s)
                        points.push_back(shards[s].paths[i]);
            }
            std::string error;
            if (!front_->join(points, csv, front, frontCsv, error))
                return refuse(error + "; no merged file was written");
        }
        const std::string suffix = ".merge-" + std::to_string(getpid()) + ".tmp";
        std::vector<std::string> finals, temporaries;
        bool ok = true;
        // `i` counts layouts, whereas finals and temporaries have no entry for Points. The two
        // lists stay parallel to each other but not to layouts_.
        for (size_t i = 0; i < layouts_.size() && ok; ++i) {
            const Layout& layout = *layouts_[i];
            if (layout.join == Join::Points) continue;
            finals.push_back(pathOf(name_ + layout.suffix));
            // The name is listed before the file is written, so that a half-written file is among
            // those removed on failure.
            temporaries.push_back(finals.back() + suffix);
            // The joined text matters only to the Front kinds; the other kinds ignore this
            // argument.
            ok = writeTemporary(temporaries.back(), layout, i, shards,
                                layout.optional ? frontCsv : front);
        }
        std::string error;
        if (!ok) {
            // errno is turned into text first, because the removals below may change it.
            error = std::strerror(errno);
            for (const std::string& t : temporaries)
                std::remove(t.c_str());
            return refuse("cannot write the merged files in " + directory_ + ": " + error +
                          "; no merged file was changed");
        }
        // On failure this call removes the remaining temporaries itself, so nothing is left to
        // clean up here.
        if (!replaceFilesTogether(temporaries, finals, error)) return refuse(error);
        result_.written = true;
        result_.paths = finals;
        return true;
    }

    std::string directory_;
    std::string name_;
    const FrontJoiner* front_;
    size_t included_ = 0;                // shards whose files make up the result
    std::vector<const Layout*> layouts_; // the kinds of file shard 1 wrote
    MergeResult result_;
};

} // namespace

// `front` may be null unless the shards come from the "front" command.
MergeResult mergeShards(const std::string& directory, const std::string& name,
                        const FrontJoiner* front) {
    return Merge(directory, name, front).run();
}

// The lists must be parallel, temporaries[i] becoming finals[i], and finals must not be empty, as
// the error message names its first entry.
bool replaceFilesTogether(const std::vector<std::string>& temporaries,
                          const std::vector<std::string>& finals, std::string& error) {
    const std::string keptSuffix = ".merge-" + std::to_string(getpid()) + ".old";
    std::vector<bool> kept(finals.size(), false);
    size_t renamed = 0;
    bool ok = true;
    // The old files stay reachable under a second name until every new one is in place.
    for (size_t i = 0; i < finals.size() && ok; ++i) {
        // A hard link keeps the old contents reachable after the rename replaces the name. ENOENT
        // just means there was no earlier file. Any other error stops the work before a single
        // final name has been touched.
        if (::link(finals[i].c_str(), (finals[i] + keptSuffix).c_str()) == 0)
            kept[i] = true;
        else if (errno != ENOENT)
            ok = false;
    }
    // The increment also runs after a rename that failed. If the second of three fails, `renamed`
    // ends at 2 although only one file was replaced.
    for (; ok && renamed < finals.size(); ++renamed)
        ok = std::rename(temporaries[renamed].c_str(), finals[renamed].c_str()) == 0;
    if (!ok) {
        error = "cannot write the merged files in their folder (" + finals.front() +
                "): " + std::strerror(errno) + "; the earlier files were left as they were";
        // After a failed link `renamed` is still 0, and no rename needs to be undone.
        if (renamed > 0) --renamed; // the failed rename changed nothing
        for (size_t i = 0; i < renamed; ++i) {
            // Renaming the kept link puts the old file back over the new one. Where no old file
            // existed, the new one is removed, so the name is absent again.
            if (kept[i])
                std::rename((finals[i] + keptSuffix).c_str(), finals[i].c_str());
            else
                std::remove(finals[i].c_str());
        }
        // Temporaries before this index have already been renamed away; the failed one and those
        // after it still exist.
        for (size_t i = renamed; i < temporaries.size(); ++i)
            std::remove(temporaries[i].c_str());
    }
    // Drops the second names on success and failure alike. Those already renamed back no longer
    // exist, and the failed removal is ignored.
    for (size_t i = 0; i < finals.size(); ++i)
        if (kept[i]) std::remove((finals[i] + keptSuffix).c_str());
    return ok;
}

} // namespace corvida

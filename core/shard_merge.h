#pragma once
// Joins the files of a job's shards into exactly the files one process would have written.

#include "shard_manifest.h"

#include <string>
#include <vector>

namespace corvida {

struct MergeResult {
    // True when the merged files were written. False when the shards were refused or a file
    // could not be written; then no file in the folder was changed.
    bool written = false;
    // Completed, or LeftCode when the program left its code: the merged files end where a
    // single sweep would have ended.
    ShardOutcome outcome = ShardOutcome::Completed;
    std::string command; // the shards' command: "simulate" or "front"
    std::string error;
    std::vector<std::string> paths; // the written files
    uint32_t shardCount = 0;
};

// Joins the fronts of a front job's shards (each the front of its part, with full-precision
// figures) into the front of the whole selection, as the front file's text and, when `csv`, the
// front CSV file's text. The filtering lives with the search, above this layer.
class FrontJoiner {
  public:
    virtual ~FrontJoiner() = default;
    // `pointFiles` in shard order. False, with `error`, when a file cannot be read.
    virtual bool join(const std::vector<std::string>& pointFiles, bool csv, std::string& front,
                      std::string& frontCsv, std::string& error) const = 0;
};

// Finds NAME.shard-K-of-N.json and the files beside them in `directory`, checks that they are the
// N parts of one job (same command, sources, selection and toolchain; ranges that tile the
// enumeration; files unchanged since their shard wrote them), and writes there what one run
// writes: for simulate NAME.out.txt, NAME.rep.txt and NAME.par.txt (and the CSV files); for
// front NAME.out.txt and NAME.front.txt (and NAME.front.csv), the front through `front`
// (shards of front are refused without one). Never touches a shard's own files; the merged
// files replace the old ones all together or not at all.
MergeResult mergeShards(const std::string& directory, const std::string& name,
                        const FrontJoiner* front = nullptr);

// Replaces each of `finals` with the matching complete temporary file in the same folder: every
// old file is kept aside (a hard link) until all renames succeed, and put back when one fails,
// so the folder holds either all the new files or all the old ones. The temporaries are removed
// on failure. False with `error` on failure.
bool replaceFilesTogether(const std::vector<std::string>& temporaries,
                          const std::vector<std::string>& finals, std::string& error);

} // namespace corvida

#pragma once
// Joins the files of a sweep's shards into exactly the files one process would have written.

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
    std::string error;
    std::vector<std::string> paths; // the written out, rep and par files
    uint32_t shardCount = 0;
};

// Finds NAME.shard-K-of-N.json and the files beside them in `directory`, checks that they are the
// N parts of one job (same command, sources, selection and toolchain; ranges that tile the
// sweep; files unchanged since their shard wrote them), and writes NAME.out.txt, NAME.rep.txt
// and NAME.par.txt there. Never touches a shard's own files.
MergeResult mergeShards(const std::string& directory, const std::string& name);

} // namespace corvida

#pragma once
// Parsing the `corvida` command line (CLI11): the jobs, their options, help and version.

#include "core/selection.h"
#include "core/shard_plan.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace corvida::cli {

struct Invocation {
    std::string command; // "simulate", "explore", "front", "run" or "merge"
    std::vector<std::string> sources;
    SelectionGrid grid;
    std::string outputDirectory; // empty: the working directory
    bool quiet = false;
    bool csv = false;
    std::optional<ShardSpec> shard;         // simulate --shard K/N
    std::string compareWith;                // front: a par file to compare with the exact front
    unsigned jobs = 0;                      // threads; 0: one per core
    std::vector<std::string> compilerFlags; // --cflags: optimisation level for lcc
};

// Value of parseCommandLine when the job is to run.
constexpr int kRunJob = -1;

// Fills `inv` from the arguments and returns kRunJob; or prints help or the version to `out`
// (returns 0) or a usage error to `err` (returns 2).
int parseCommandLine(int argc, const char* const* argv, Invocation& inv, std::ostream& out,
                     std::ostream& err);

} // namespace corvida::cli

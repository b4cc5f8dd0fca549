#pragma once
// One shard of a simulation sweep or of a front search as a process runs it: its file names, its
// range, and the manifest it leaves when it ends.

#include "shard_manifest.h"
#include "simultr.h"

#include <string>
#include <vector>

namespace corvida {

class Loader;

class ShardRun {
  public:
    // `sources` as given on the command line; the first names the result files, which go to
    // `resultFolder` (the loader's result folder).
    ShardRun(Loader& loader, ShardSpec spec, std::vector<std::string> sources,
             std::string resultFolder);

    // Before the load: points the loader's result files at NAME.shard-K-of-N.* and removes the
    // manifest an earlier run of this shard left, so that until this run ends no manifest
    // vouches for files that are being rewritten.
    bool prepare(std::string& error);
    ShardSpec spec() const { return spec_; }
    // After the load: this shard's part of the loader's selection (for simulate).
    EnumerationRange range() const;
    // After the job: checksums the shard's files (the CSV files too when the loader writes
    // them) and writes its manifest. A stopped job leaves none (returns true).
    bool finish(DriverOutcome outcome, std::string& error);
    // After a finished front search of the enumeration range `range`: the same for the out,
    // front and front points files (and the front CSV file).
    bool finishFront(EnumerationRange range, const std::string& pointsPath, std::string& error);

    std::string manifestPath() const;

  private:
    bool writeManifest(ShardManifest& m,
                       const std::vector<std::pair<std::string, std::string>>& files,
                       std::string& error);

    Loader& loader_;
    ShardSpec spec_;
    std::vector<std::string> sources_;
    std::string resultFolder_;
    std::string name_;
};

} // namespace corvida

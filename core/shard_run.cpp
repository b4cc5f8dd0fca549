/*
 * Brackets one shard's work: prepare runs before the load, range once the selection is known, and
 * finish or finishFront after the results are on disk. Both finishing calls only gather the
 * outcome, range and file paths; writeManifest adds the checksums and the job's description.
 * Selection and total are read from the loader's grid at that point, so the grid must not change
 * between the run and the manifest.
 */
#include "shard_run.h"

#include "file_checksum.h"
#include "loader.h"

#include <cstdio>
#include <filesystem>

namespace corvida {

// name_ is taken from the member sources_, because the parameter has been moved from by then; this
// relies on sources_ being declared before name_. An empty list makes at(0) throw.
ShardRun::ShardRun(Loader& loader, ShardSpec spec, std::vector<std::string> sources,
                   std::string resultFolder)
    : loader_(loader), spec_(spec), sources_(std::move(sources)),
      resultFolder_(std::move(resultFolder)),
      name_(std::filesystem::path(sources_.at(0)).filename().string()) {}

std::string ShardRun::manifestPath() const {
    return resultFolder_ + "/" + shardStem(name_, spec_) + ".json";
}

bool ShardRun::prepare(std::string& error) {
    loader_.setResultInfix(shardStem("", spec_));
    std::error_code ec;
    // A manifest that does not exist is no error here; ec is set only when the removal itself
    // fails.
    std::filesystem::remove(manifestPath(), ec);
    if (ec) {
        error = "cannot remove the old manifest " + manifestPath() + ": " + ec.message();
        return false;
    }
    return true;
}

EnumerationRange ShardRun::range() const {
    // The shards of one job must all plan with the same cost model and selection, or their ranges
    // would overlap or leave gaps.
    return shardRange(decodeSelection(loader_.grid()), spec_, EngineCost());
}

bool ShardRun::finish(DriverOutcome outcome, std::string& error) {
    ShardManifest m;
    switch (outcome) {
    case DriverOutcome::Completed: m.outcome = ShardOutcome::Completed; break;
    case DriverOutcome::LeftCode: m.outcome = ShardOutcome::LeftCode; break;
    case DriverOutcome::LeftCodeBeforeRange: m.outcome = ShardOutcome::LeftCodeBeforeRange; break;
    case DriverOutcome::Stopped: return true;
    }
    m.command = "simulate";
    m.range = range();
    std::vector<std::pair<std::string, std::string>> files = {
        {"out", loader_.outPath()}, {"rep", loader_.repPath()}, {"par", loader_.parPath()}};
    if (loader_.csv()) {
        files.emplace_back("rep.csv", loader_.repCsvPath());
        files.emplace_back("par.csv", loader_.parCsvPath());
    }
    return writeManifest(m, files, error);
}

bool ShardRun::finishFront(EnumerationRange range, const std::string& pointsPath,
                           std::string& error) {
    ShardManifest m;
    m.command = "front";
    m.range = range;
    std::vector<std::pair<std::string, std::string>> files = {
        {"out", loader_.outPath()}, {"front", loader_.frontPath()}, {"front-points", pointsPath}};
    if (loader_.csv()) {
        // Swaps the last four characters, so the front path must end in a four-character extension
        // such as .txt.
        std::string csv = loader_.frontPath();
        csv.replace(csv.size() - 4, 4, ".csv"); // NAME.front.txt -> NAME.front.csv
        files.emplace_back("front.csv", csv);
    }
    return writeManifest(m, files, error);
}

bool ShardRun::writeManifest(ShardManifest& m,
                             const std::vector<std::pair<std::string, std::string>>& files,
                             std::string& error) {
    m.name = name_;
    for (const std::string& source : sources_) {
        SourceRecord record{source, {}};
        uint64_t size = 0;
        if (!fileChecksum(source, record.sha256, size, error)) return false;
        m.sources.push_back(std::move(record));
    }
    m.selection = selectionLabels(loader_.grid());
    m.toolchain = toolchainVersion();
    m.compilerFlags = loader_.compilerFlags();
    m.shard = spec_;
    m.total = spaceSize64(decodeSelection(loader_.grid()));
    for (const auto& [kind, path] : files) {
        // Only the file name is recorded, without its folder, so the record does not depend on
        // where the folder lies.
        ShardFileRecord record{kind, std::filesystem::path(path).filename().string(), 0, {}};
        if (!fileChecksum(path, record.sha256, record.size, error)) return false;
        m.files.push_back(std::move(record));
    }
    // Written last: a checksum that fails returns earlier, and no manifest then describes an
    // incomplete set of files.
    return writeFileAtomically(manifestPath(), manifestToJson(m), error);
}

} // namespace corvida

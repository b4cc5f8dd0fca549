/*
 * Runs a front search on a worker thread and publishes its result as text, optionally also as CSV
 * and as a file of points. The output files are first written with their header alone and
 * rewritten with rows only after a finished search. The progress total is set before the search
 * starts, in the same unit the search counts in. The outcome is stored last, once the front, the
 * statistics and the write result are in place.
 */
#include "explorer/front_job.h"

#include "core/report_csv.h"
#include "core/report_format.h"
#include "explorer/front_shard.h"
#include "mipsasm/mips_assembler.h"

#include <fstream>

namespace corvida {

namespace {

// Writes each line of `text` and flushes it, so that no reader sees half a line.
void writeLines(std::ofstream& out, std::string_view text) {
    // A last line without a newline is written too: "a\nb" goes out as two bytes, then one.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        out.write(text.data() + at, static_cast<std::streamsize>(next - at));
        out.flush();
        at = next;
    }
}

} // namespace

namespace {

// A header line, then one row per front point: the par file's layout in text or CSV.
template <class Line, class FormatRow>
std::string frontText(std::string_view header, const std::vector<FrontPoint>& points,
                      FormatRow formatRow) {
    std::string text(header);
    text += '\n';
    for (const FrontPoint& p : points) {
        Line line;
        formatRow(p.config, p.power, p.time, line);
        text += line.view();
        text += '\n';
    }
    return text;
}

} // namespace

std::string frontFileText(const std::vector<FrontPoint>& points) {
    return frontText<ReportLine>(parHeader(), points, [](auto&&... a) { formatParRow(a...); });
}

std::string frontCsvText(const std::vector<FrontPoint>& points) {
    return frontText<CsvLine>(parCsvHeader(), points, [](auto&&... a) { formatParCsvRow(a...); });
}

bool writeFrontFile(const std::string& path, const std::string& csvPath,
                    const std::vector<FrontPoint>& points) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    writeLines(out, frontFileText(points));
    // Stream error bits stick, so this one test covers a failed open as well as any failed write
    // or flush before it.
    if (csvPath.empty()) return static_cast<bool>(out);
    std::ofstream csv(csvPath, std::ios::out | std::ios::trunc);
    writeLines(csv, frontCsvText(points));
    return out && csv;
}

uint64_t FrontJob::progressUnit(const SelectedValues& selected) {
    // Rounding the unit up keeps the step count within 2^31. For example, 2^31 + 1 configurations
    // give unit 2 and, rounded up in Run, 2^30 + 1 steps.
    constexpr uint64_t kMost = uint64_t{1} << 31;
    const uint64_t total = spaceSize64(selected);
    return total <= kMost ? 1 : (total + kMost - 1) / kMost;
}

void FrontJob::Run() {
    const SelectedValues selected = decodeSelection(loader_.grid());
    loader_.done.store(0, std::memory_order_relaxed);
    const uint64_t unit = progressUnit(selected);
    loader_.total.store(static_cast<uint32_t>((spaceSize64(selected) + unit - 1) / unit),
                        std::memory_order_relaxed);
    loader_.openOutput();
    // A stopped or failed search leaves the header alone: no row of an incomplete front.
    std::string csvPath;
    if (loader_.csv()) {
        csvPath = loader_.frontPath();
        // Whatever the last four characters are, they are replaced, so the path must end in a
        // four-character extension.
        csvPath.replace(csvPath.size() - 4, 4, ".csv"); // NAME.front.txt -> NAME.front.csv
    }
    written_.store(writeFrontFile(loader_.frontPath(), csvPath, {}));

    FrontSearch search(loader_.platform(), selected);
    search.setJobs(loader_.jobs());
    search.setPart(partIndex_, partCount_);
    search.setProgressUnit(unit);
    search.setMuteOutput([this](bool muted) { loader_.setOutputDiscarded(muted); });
    const FrontOutcome outcome = search.run(&stopFlag(), &loader_.done);
    loader_.setOutputDiscarded(false);
    stats_ = search.statistics();
    // Cleared whatever the outcome, so after a stopped or failed search the front is empty while
    // the statistics are those of that search.
    front_.clear();
    if (outcome == FrontOutcome::Finished) {
        front_ = search.front().points();
        // The search rounds its steps down and may cover one part only, so its count can end short
        // of the total; a finished job is shown as complete.
        loader_.done.store(loader_.total.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
        bool written = writeFrontFile(loader_.frontPath(), csvPath, front_);
        // The call stands before the && so that the points are written even when the front file
        // failed.
        if (!pointsPath_.empty()) written = writeFrontPoints(pointsPath_, front_) && written;
        written_.store(written);
    }
    outcome_.store(outcome);
}

} // namespace corvida

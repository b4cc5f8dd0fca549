#include "explorer/front_job.h"

#include "core/report_csv.h"
#include "core/report_format.h"
#include "mipsasm/mips_assembler.h"

#include <fstream>

namespace corvida {

namespace {

void writeLine(std::ofstream& out, std::string_view line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
    out.flush();
}

} // namespace

bool writeFrontFile(const std::string& path, const std::string& csvPath,
                    const std::vector<FrontPoint>& points) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    writeLine(out, parHeader());
    for (const FrontPoint& p : points) {
        ReportLine line;
        formatParRow(p.config, p.power, p.time, line);
        writeLine(out, line.view());
    }
    if (csvPath.empty()) return static_cast<bool>(out);
    std::ofstream csv(csvPath, std::ios::out | std::ios::trunc);
    writeLine(csv, parCsvHeader());
    for (const FrontPoint& p : points) {
        CsvLine line;
        formatParCsvRow(p.config, p.power, p.time, line);
        writeLine(csv, line.view());
    }
    return out && csv;
}

void FrontJob::Run() {
    const SelectedValues selected = decodeSelection(loader_.grid());
    loader_.done.store(0, std::memory_order_relaxed);
    loader_.total.store(spaceSize(selected), std::memory_order_relaxed);
    loader_.openOutput();
    // A stopped or failed search leaves the header alone: no row of an incomplete front.
    std::string csvPath;
    if (loader_.csv()) {
        csvPath = loader_.frontPath();
        csvPath.replace(csvPath.size() - 4, 4, ".csv"); // NAME.front.txt -> NAME.front.csv
    }
    written_.store(writeFrontFile(loader_.frontPath(), csvPath, {}));

    FrontSearch search(loader_.platform(), selected);
    search.setJobs(loader_.jobs());
    search.setMuteOutput([this](bool muted) { loader_.setOutputDiscarded(muted); });
    const FrontOutcome outcome = search.run(&stopFlag(), &loader_.done);
    loader_.setOutputDiscarded(false);
    stats_ = search.statistics();
    front_.clear();
    if (outcome == FrontOutcome::Finished) {
        front_ = search.front().points();
        loader_.done.store(loader_.total.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
        written_.store(writeFrontFile(loader_.frontPath(), csvPath, front_));
    }
    outcome_.store(outcome);
}

} // namespace corvida

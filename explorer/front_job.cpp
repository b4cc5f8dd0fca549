#include "explorer/front_job.h"

#include "core/report_format.h"
#include "mipsasm/mips_assembler.h"

#include <fstream>

namespace corvida {

bool writeFrontFile(const std::string& path, const std::vector<FrontPoint>& points) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    out << parHeader() << '\n';
    out.flush();
    for (const FrontPoint& p : points) {
        ReportLine line;
        formatParRow(p.config, p.power, p.time, line);
        out.write(line.view().data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
        out.flush();
    }
    return static_cast<bool>(out);
}

void FrontJob::Run() {
    const SelectedValues selected = decodeSelection(loader_.grid());
    loader_.done.store(0, std::memory_order_relaxed);
    loader_.total.store(spaceSize(selected), std::memory_order_relaxed);
    loader_.openOutput();
    // A stopped or failed search leaves the header alone: no row of an incomplete front.
    written_.store(writeFrontFile(loader_.frontPath(), {}));

    MipsAssembler& image = loader_.assembler();
    FrontSearch search(loader_.platform(), image.dataSeg() + image.szDataSeg(), selected);
    search.setMuteOutput([this](bool muted) { loader_.setOutputMuted(muted); });
    const FrontOutcome outcome = search.run(&stopFlag(), &loader_.done);
    loader_.setOutputMuted(false);
    stats_ = search.statistics();
    front_.clear();
    if (outcome == FrontOutcome::Finished) {
        front_ = search.front().points();
        loader_.done.store(loader_.total.load(std::memory_order_relaxed),
                           std::memory_order_relaxed);
        written_.store(writeFrontFile(loader_.frontPath(), front_));
    }
    outcome_.store(outcome);
}

} // namespace corvida

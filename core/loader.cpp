#include "loader.h"

#include "mipsasm/mips_assembler.h"
#include "process.h"
#include "report_csv.h"
#include "report_format.h"
#include "toolchain_location.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace corvida {
namespace {

void writeLine(std::ofstream& stream, std::string_view line) {
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream.put('\n');
    stream.flush();
}

// Truncates and opens one result file with its header (if any); a failure leaves the stream
// failed, so that every later write to it is dropped.
void openResult(std::ofstream& stream, const std::string& path, std::string_view header) {
    if (stream.is_open()) stream.close();
    stream.clear();
    stream.open(path, std::ios::out | std::ios::trunc);
    if (!header.empty()) writeLine(stream, header);
}

} // namespace

Loader::Loader(std::string directory)
    : directory_(std::move(directory)),
      assembler_(std::make_unique<MipsAssembler>(kDataCapacity, kCodeCapacity)),
      platform_(std::make_unique<Platform>(assembler_->szDataSeg(), assembler_->szCodeSeg(),
                                           assembler_->dataSeg(), assembler_->copyOfDataSeg(),
                                           assembler_->codeSeg(), this)) {}

Loader::~Loader() = default;

void Loader::setResultPaths(const std::string& sourcePath) {
    const std::string name = std::filesystem::path(sourcePath).filename().string();
    const std::string stem =
        (resultDirectory_.empty() ? directory_ : resultDirectory_) + "/" + name;
    outPath_ = stem + ".out.txt";
    repPath_ = stem + ".rep.txt";
    parPath_ = stem + ".par.txt";
    repCsvPath_ = stem + ".rep.csv";
    parCsvPath_ = stem + ".par.csv";
}

bool Loader::prepareIntermediates(std::string& message) {
    std::string error;
    if (!intermediates_.ensure(error)) {
        message = "No folder for the intermediate files: " + error;
        return false;
    }
    const std::string& folder = intermediates_.path();
    preprocessedPath_ = folder + "/cpp.o";
    compiledPath_ = folder + "/lcc.o";
    errorPath_ = folder + "/error.txt";
    // Nothing of an earlier build may be mistaken for this one's.
    std::error_code ignored;
    for (const std::string* path : {&preprocessedPath_, &compiledPath_})
        std::filesystem::remove(*path, ignored);
    std::ofstream(errorPath_, std::ios::trunc).flush();
    return true;
}

bool Loader::build(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    if (!prepareIntermediates(message)) return false;
    const std::filesystem::path source(sourcePath);

    // A toolchain dropped into the working directory takes precedence over the shipped one.
    std::string tools = toolchainDirectory_;
    if (tools.empty()) {
        std::vector<std::string> searched;
        tools = findToolchain(directory_, searched);
        if (tools.empty()) {
            // The message stays the stage's own; the error file says what is missing.
            std::ofstream errors(errorPath_, std::ios::trunc);
            errors << "no C toolchain (cpp and lcc) found in:";
            for (const std::string& folder : searched)
                errors << " " << folder;
            errors << "\n";
            message = "C preprocessor failed on input!";
            return false;
        }
    }

    // The preprocessor gets the bare file name and runs in the source's folder, so that the
    // source's own includes resolve beside it. Its complaints go to the error file.
    if (!runProgram(tools + "/cpp", {"cpp", source.filename().string(), preprocessedPath_},
                    source.parent_path().string(), errorPath_)) {
        message = "C preprocessor failed on input!";
        return false;
    }
    if (!runProgram(tools + "/lcc", {"lcc", "-target=mips-ultrix", "-errout=" + errorPath_,
                                     preprocessedPath_, compiledPath_})) {
        message = "C compiler failed on input! (see " + errorPath_ + ")";
        return false;
    }
    if (!assembler_->assemble(compiledPath_, errorPath_)) {
        message = "Assembler failed on input!";
        return false;
    }
    return true;
}

bool Loader::loadAssembly(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    if (!prepareIntermediates(message)) return false;
    if (!assembler_->assemble(sourcePath, errorPath_)) {
        message = "Assembler failed on input!";
        return false;
    }
    return true;
}

void Loader::openReports() {
    // A file that cannot be opened leaves its stream failed, and every write to it is dropped
    // until the next job; the front ends ask outFailed() and friends to tell the user.
    openResult(out_, outPath_, {});
    openResult(rep_, repPath_, repHeader());
    openResult(par_, parPath_, parHeader());
    if (csv_) {
        openResult(repCsv_, repCsvPath_, repCsvHeader());
        openResult(parCsv_, parCsvPath_, parCsvHeader());
    } else {
        for (std::ofstream* s : {&repCsv_, &parCsv_})
            if (s->is_open()) s->close();
    }
    reportRows_ = 0;
}

void Loader::writeReportRow() {
    writeReportRow(figuresOf(*platform_));
}

void Loader::writeReportRow(const ReportFigures& figures) {
    ReportLine line;
    formatRepRow(figures, line);
    writeLine(rep_, line.view());
    if (csv_) {
        CsvLine row;
        formatRepCsvRow(figures, row);
        writeLine(repCsv_, row.view());
    }
    ++reportRows_;
}

void Loader::writeOutput(std::string_view bytes) {
    if (bytes.empty()) return;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (echo_) std::fwrite(bytes.data(), 1, bytes.size(), echo_);
}

void Loader::writeParetoRow(const Configuration& config, double power, double time) {
    ReportLine line;
    formatParRow(config, power, time, line);
    writeLine(par_, line.view());
    if (csv_) {
        CsvLine row;
        formatParCsvRow(config, power, time, row);
        writeLine(parCsv_, row.view());
    }
}

void Loader::putOutputChar(char c) {
    out_.put(c);
    out_.flush();
    if (echo_) std::fputc(static_cast<unsigned char>(c), echo_);
}

} // namespace corvida

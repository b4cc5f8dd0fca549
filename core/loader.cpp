#include "loader.h"

#include "mipsasm/mips_assembler.h"
#include "process.h"
#include "report_format.h"

#include <filesystem>

namespace corvida {
namespace {

void writeLine(std::ofstream& stream, const ReportLine& line) {
    stream.write(line.view().data(), static_cast<std::streamsize>(line.size()));
    stream.put('\n');
    stream.flush();
}

} // namespace

Loader::Loader(std::string directory)
    : directory_(std::move(directory)), preprocessedPath_(directory_ + "/cpp.o"),
      compiledPath_(directory_ + "/lcc.o"), errorPath_(directory_ + "/error.txt"),
      assembler_(std::make_unique<MipsAssembler>(kDataCapacity, kCodeCapacity)),
      platform_(std::make_unique<Platform>(assembler_->szDataSeg(), assembler_->szCodeSeg(),
                                           assembler_->dataSeg(), assembler_->copyOfDataSeg(),
                                           assembler_->codeSeg(), this)) {}

Loader::~Loader() = default;

void Loader::setResultPaths(const std::string& sourcePath) {
    const std::string name = std::filesystem::path(sourcePath).filename().string();
    const std::string stem = directory_ + "/" + name;
    outPath_ = stem + ".out.txt";
    repPath_ = stem + ".rep.txt";
    parPath_ = stem + ".par.txt";
    frontPath_ = stem + ".front.txt";
}

bool Loader::build(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    const std::filesystem::path source(sourcePath);

    // A toolchain dropped into the working directory takes precedence over the shipped one.
    std::string tools = toolchainDirectory_;
    if (tools.empty()) {
        tools = directory_;
        if (!isExecutableFile(tools + "/cpp") || !isExecutableFile(tools + "/lcc"))
            tools = executableDirectory();
    }

    // The preprocessor gets the bare file name and runs in the source's folder, so that the
    // source's own includes resolve beside it.
    if (!runProgram(tools + "/cpp", {"cpp", source.filename().string(), preprocessedPath_},
                    source.parent_path().string())) {
        message = "C preprocessor failed on input!";
        return false;
    }
    if (!runProgram(tools + "/lcc", {"lcc", "-target=mips-ultrix", "-errout=" + errorPath_,
                                     preprocessedPath_, compiledPath_})) {
        message = "C compiler failed on input! (see err.txt)";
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
    if (!assembler_->assemble(sourcePath, errorPath_)) {
        message = "Assembler failed on input!";
        return false;
    }
    return true;
}

void Loader::openReports() {
    for (std::ofstream* s : {&out_, &rep_, &par_})
        if (s->is_open()) s->close();
    // A file that cannot be opened leaves its stream failed, and every write to it is dropped
    // until the next job; the front ends ask outFailed() and friends to tell the user.
    out_.clear();
    out_.open(outPath_, std::ios::out | std::ios::trunc);
    rep_.clear();
    rep_.open(repPath_, std::ios::out | std::ios::trunc);
    par_.clear();
    par_.open(parPath_, std::ios::out | std::ios::trunc);
    rep_ << repHeader() << '\n';
    rep_.flush();
    par_ << parHeader() << '\n';
    par_.flush();
}

void Loader::writeReportRow() {
    const ReportFigures f = figuresOf(*platform_);
    ReportLine line;
    formatRepRow(f, line);
    writeLine(rep_, line);
}

void Loader::writeParetoRow(const Configuration& config, double power, double time) {
    ReportLine line;
    formatParRow(config, power, time, line);
    writeLine(par_, line);
}

void Loader::openOutput() {
    if (out_.is_open()) out_.close();
    out_.clear();
    out_.open(outPath_, std::ios::out | std::ios::trunc);
}

void Loader::putOutputChar(char c) {
    if (outputMuted_) return;
    out_.put(c);
    out_.flush();
    if (echo_) std::fputc(static_cast<unsigned char>(c), echo_);
}

} // namespace corvida

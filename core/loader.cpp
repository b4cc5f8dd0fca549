#include "loader.h"

#include "mipsasm/mips_assembler.h"
#include "process.h"
#include "report_format.h"
#include "source_file.h"

#include <cstring>
#include <filesystem>

namespace corvida {
namespace {

// One write per line, so that a reader never sees half a row; no allocation per row.
void writeLine(ResultFile& file, const ReportLine& line) {
    char text[sizeof(ReportLine) + 1];
    const std::string_view row = line.view();
    std::memcpy(text, row.data(), row.size());
    text[row.size()] = '\n';
    file.write({text, row.size() + 1});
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
    sourcePath_ = sourcePath;
    const std::string name = std::filesystem::path(sourcePath).filename().string();
    const std::string stem = directory_ + "/" + name;
    outPath_ = stem + ".out.txt";
    repPath_ = stem + ".rep.txt";
    parPath_ = stem + ".par.txt";
}

// Checks the source and empties the error file, so that whatever it holds after a failure comes
// from this build; refuses a link planted at the error file's path.
bool Loader::prepareBuild(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    toolchainNotice_.clear();
    std::string errorFileProblem;
    const bool errorFileReady = prepareScratchFile(errorPath_, errorFileProblem);
    if (!checkSourceFile(sourcePath, message)) return false;
    if (!errorFileReady) message = errorFileProblem;
    return errorFileReady;
}

std::string Loader::chooseToolchain() {
    if (!toolchainDirectory_.empty()) return toolchainDirectory_;
    // A toolchain dropped into the working directory takes precedence over the shipped one, and
    // the front ends say so.
    if (isExecutableFile(directory_ + "/cpp") && isExecutableFile(directory_ + "/lcc")) {
        toolchainNotice_ = "using the cpp and lcc found in the working folder " + directory_ +
                           " instead of the shipped toolchain";
        return directory_;
    }
    return executableDirectory();
}

bool Loader::build(const std::string& sourcePath, std::string& message) {
    if (!prepareBuild(sourcePath, message)) return false;
    const std::filesystem::path source(sourcePath);
    const std::string tools = chooseToolchain();

    std::string reason;
    if (!prepareScratchFile(preprocessedPath_, reason) ||
        !prepareScratchFile(compiledPath_, reason)) {
        message = reason;
        return false;
    }
    // The preprocessor gets the bare file name and runs in the source's folder, so that the
    // source's own includes resolve beside it. Its messages go to the error file, where the
    // front ends show them.
    ProgramRun preprocess;
    preprocess.workingDirectory = source.parent_path().string();
    preprocess.stderrPath = errorPath_;
    preprocess.stop = stop_;
    if (!runProgram(tools + "/cpp", {"cpp", source.filename().string(), preprocessedPath_},
                    preprocess, reason)) {
        message = "C preprocessor failed on input! (" + reason + ")";
        return false;
    }
    ProgramRun compile;
    compile.stderrPath = errorPath_;
    compile.stop = stop_;
    if (!runProgram(tools + "/lcc",
                    {"lcc", "-target=mips-ultrix", "-errout=" + errorPath_, preprocessedPath_,
                     compiledPath_},
                    compile, reason)) {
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
    if (!prepareBuild(sourcePath, message)) return false;
    if (!assembler_->assemble(sourcePath, errorPath_)) {
        message = "Assembler failed on input!";
        return false;
    }
    return true;
}

bool Loader::claimResultFiles(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    message.clear();
    output_.claim(outPath_);
    rep_.claim(repPath_);
    par_.claim(parPath_);
    claimed_ = true;
    for (const std::string& error : resultFileErrors())
        message += (message.empty() ? "" : "\n") + error;
    if (message.empty()) return true;
    releaseResultFiles();
    return false;
}

void Loader::releaseResultFiles() {
    output_.release();
    rep_.close();
    par_.close();
    claimed_ = false;
}

std::vector<std::string> Loader::resultFileErrors() const {
    std::vector<std::string> errors;
    if (output_.fileFailed()) errors.push_back(output_.fileError());
    if (rep_.failed()) errors.push_back(rep_.error());
    if (par_.failed()) errors.push_back(par_.error());
    return errors;
}

void Loader::setOutputEcho(std::FILE* echo) {
    if (echo) std::fflush(echo);
    output_.setEcho(echo ? fileno(echo) : -1);
}

void Loader::openReports() {
    // Claimed by the front end before the job started, or here; a file that cannot be claimed
    // keeps its error, and every write to it is dropped until the next job.
    if (!claimed_ || !output_.fileOpen() || !rep_.isOpen() || !par_.isOpen() ||
        output_.filePath() != outPath_ || rep_.path() != repPath_ || par_.path() != parPath_) {
        output_.claim(outPath_);
        rep_.claim(repPath_);
        par_.claim(parPath_);
        claimed_ = true;
    }
    output_.restart();
    rep_.truncate();
    par_.truncate();
    rep_.write(std::string(repHeader()) + '\n');
    par_.write(std::string(parHeader()) + '\n');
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

} // namespace corvida

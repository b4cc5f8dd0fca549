/*
 * Turns a C or assembly source into an assembled image for the platform and writes the result
 * files of the jobs run on it. A build sets the result paths, clears the intermediates, checks the
 * sources, then passes them through cpp, lcc and the assembler, stopping at the first stage that
 * fails. A job's results then go through files that are claimed, emptied, given their headers and
 * appended to row by row. The two halves meet in the paths: opening the reports claims whatever
 * paths the last load or claim set, so one of those has to come first.
 */
#include "loader.h"

#include "mipsasm/mips_assembler.h"
#include "process.h"
#include "report_csv.h"
#include "report_format.h"
#include "source_file.h"
#include "toolchain_location.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace corvida {
namespace {

// One write per line, so that a reader never sees half a row; no allocation per row.
void writeLine(ResultFile& file, std::string_view line) {
    // Text and newline go out in a single write. A line of 4095 characters just fits with its
    // newline; from 4096 on, a string is allocated instead.
    char text[4096];
    if (line.size() >= sizeof text) {
        file.write(std::string(line) + '\n');
        return;
    }
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = '\n';
    file.write({text, line.size() + 1});
}

// Empties a claimed result file and writes its header (if any).
void restartResult(ResultFile& file, std::string_view header) {
    file.truncate();
    if (!header.empty()) writeLine(file, header);
}

} // namespace

// The platform is built from the assembler's segments, so assembler_ must stay declared before
// platform_: members are initialised in declaration order. output_ is declared after both and does
// not exist yet when `this` is passed as the sink, so nothing may be printed during construction.
Loader::Loader(std::string directory)
    : directory_(std::move(directory)),
      assembler_(std::make_unique<MipsAssembler>(kDataCapacity, kCodeCapacity)),
      platform_(std::make_unique<Platform>(assembler_->szDataSeg(), assembler_->szCodeSeg(),
                                           assembler_->dataSeg(), assembler_->copyOfDataSeg(),
                                           assembler_->codeSeg(), this)) {}

// Defined here because the header only forward-declares MipsAssembler, and unique_ptr needs the
// complete type to delete it.
Loader::~Loader() = default;

// Only the file name of the source counts, extension included: /src/fir.c with directory /work and
// infix ".shard-2-of-4" gives /work/fir.c.shard-2-of-4.out.txt. Sources of the same name in
// different folders therefore share their result paths.
void Loader::setResultPaths(const std::string& sourcePath) {
    sourcePath_ = sourcePath;
    const std::string name = std::filesystem::path(sourcePath).filename().string();
    const std::string stem =
        (resultDirectory_.empty() ? directory_ : resultDirectory_) + "/" + name + resultInfix_;
    outPath_ = stem + ".out.txt";
    repPath_ = stem + ".rep.txt";
    parPath_ = stem + ".par.txt";
    frontPath_ = stem + ".front.txt";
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
    // A file that is not there, as on the first build, is no error.
    for (const std::string* path : {&preprocessedPath_, &compiledPath_})
        std::filesystem::remove(*path, ignored);
    // Opening with trunc creates the error file or empties it, so it can be read even when no
    // stage writes to it.
    std::ofstream(errorPath_, std::ios::trunc).flush();
    return true;
}

// The intermediates come before the source check, so that a refused source leaves an empty error
// file and not the previous build's diagnostics.
bool Loader::prepareBuild(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    toolchainNotice_.clear();
    if (!prepareIntermediates(message)) return false;
    return checkSourceFile(sourcePath, message);
}

bool Loader::build(const std::string& sourcePath, std::string& message) {
    return build(std::vector<std::string>{sourcePath}, message);
}

bool Loader::build(const std::vector<std::string>& sourcePaths, std::string& message) {
    if (sourcePaths.empty()) {
        message = "No source to build";
        return false;
    }
    if (!prepareBuild(sourcePaths.front(), message)) return false;
    // The first source was checked by prepareBuild; the others are checked here, before any tool
    // is started.
    for (size_t i = 1; i < sourcePaths.size(); ++i)
        if (!checkSourceFile(sourcePaths[i], message)) return false;

    // A toolchain dropped into the working directory takes precedence over the shipped one.
    std::string tools = toolchainDirectory_;
    // A directory given by setToolchainDirectory is taken as it is, with neither a search nor a
    // notice.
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
        // The front ends say so when a toolchain dropped into the working folder is used.
        if (tools == directory_)
            toolchainNotice_ = "using the cpp and lcc found in the working folder " + directory_ +
                               " instead of the shipped toolchain";
    }

    // The preprocessor gets the bare file name and runs in the source's folder, so that the
    // source's own includes resolve beside it. Its complaints go to the error file.
    std::vector<std::string> compileArguments = {"lcc", "-target=mips-ultrix"};
    compileArguments.insert(compileArguments.end(), compilerFlags_.begin(), compilerFlags_.end());
    compileArguments.push_back("-errout=" + errorPath_);
    std::string reason;
    for (size_t i = 0; i < sourcePaths.size(); ++i) {
        const std::filesystem::path source(sourcePaths[i]);
        // The first source keeps cpp.o; for later ones the ".o" is cut off and the position put
        // in, so the second becomes cpp2.o and the third cpp3.o.
        const std::string preprocessed =
            i == 0 ? preprocessedPath_
                   : preprocessedPath_.substr(0, preprocessedPath_.size() - 2) +
                         std::to_string(i + 1) + ".o";
        ProgramRun preprocess;
        preprocess.workingDirectory = source.parent_path().string();
        preprocess.stderrPath = errorPath_;
        preprocess.stop = stop_;
        if (!runProgram(tools + "/cpp", {"cpp", source.filename().string(), preprocessed},
                        preprocess, reason)) {
            message = "C preprocessor failed on input! (" + reason + ")";
            if (sourcePaths.size() > 1) message += " in " + source.filename().string();
            return false;
        }
        compileArguments.push_back(preprocessed);
    }
    // The output goes last, after the inputs in source order. Two sources end the command with
    // cpp.o cpp2.o lcc.o.
    compileArguments.push_back(compiledPath_);
    ProgramRun compile;
    compile.stop = stop_;
    if (!runProgram(tools + "/lcc", compileArguments, compile, reason)) {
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
    if (!prepareBuild(sourcePath, message)) return false;
    if (!assembler_->assemble(sourcePath, errorPath_)) {
        message = "Assembler failed on input!";
        return false;
    }
    return true;
}

// Goes on after a refused file, so that the errors of all of them can be reported together. With
// CSV off, the CSV files of an earlier job are closed rather than kept claimed.
bool Loader::claimAll() {
    output_.claim(outPath_);
    rep_.claim(repPath_);
    par_.claim(parPath_);
    if (csv_) {
        repCsv_.claim(repCsvPath_);
        parCsv_.claim(parCsvPath_);
    } else {
        repCsv_.close();
        parCsv_.close();
    }
    return resultFileErrors().empty();
}

bool Loader::claimResultFiles(const std::string& sourcePath, std::string& message) {
    setResultPaths(sourcePath);
    message.clear();
    if (claimAll()) return true;
    // The errors are collected before the release, which gives back the files that were claimed
    // successfully: a refused job keeps none locked.
    for (const std::string& error : resultFileErrors())
        message += (message.empty() ? "" : "\n") + error;
    releaseResultFiles();
    return false;
}

// Closes the CSV files whatever csv_ says now, since it may have been switched off after they were
// claimed.
void Loader::releaseResultFiles() {
    output_.release();
    for (ResultFile* file : {&rep_, &par_, &repCsv_, &parCsv_})
        file->close();
}

std::vector<std::string> Loader::resultFileErrors() const {
    std::vector<std::string> errors;
    if (output_.fileFailed()) errors.push_back(output_.fileError());
    for (const ResultFile* file : {&rep_, &par_})
        if (file->failed()) errors.push_back(file->error());
    // With CSV off, an old error of a CSV file does not count against the job.
    if (csv_)
        for (const ResultFile* file : {&repCsv_, &parCsv_})
            if (file->failed()) errors.push_back(file->error());
    return errors;
}

void Loader::setOutputEcho(std::FILE* echo) {
    // The copy goes straight to the descriptor, past stdio's buffer; text still waiting there
    // would otherwise appear after program output that was printed later.
    if (echo) std::fflush(echo);
    output_.setEcho(echo ? fileno(echo) : -1);
}

// An earlier claim is reused only if every needed file is open at its present path. After claiming
// for a.c and then building b.c the paths differ, and switching CSV on after the claim leaves its
// files unopened; both cases claim everything anew.
void Loader::openReports() {
    // Claimed by the front end before the job started, or here; a file that cannot be claimed
    // keeps its error, and every write to it is dropped until the next job.
    const bool claimed = output_.fileOpen() && output_.filePath() == outPath_ && rep_.isOpen() &&
                         rep_.path() == repPath_ && par_.isOpen() && par_.path() == parPath_ &&
                         (!csv_ || (repCsv_.isOpen() && repCsv_.path() == repCsvPath_ &&
                                    parCsv_.isOpen() && parCsv_.path() == parCsvPath_));
    if (!claimed) claimAll();
    output_.restart();
    restartResult(rep_, repHeader());
    restartResult(par_, parHeader());
    if (csv_) {
        restartResult(repCsv_, repCsvHeader());
        restartResult(parCsv_, parCsvHeader());
    }
    reportRows_ = 0;
}

// Reads the figures from the platform as it stands, so call it before the next configuration or
// run changes them. Figures obtained elsewhere go to the overload below.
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
    // One per call, whether or not a CSV row was written too.
    ++reportRows_;
}

// The par files are not held. csv_ must keep its value until writeHeldResults, or the rep CSV file
// would be held and never written out, or the reverse.
void Loader::holdResultWrites() {
    output_.holdWrites();
    rep_.holdWrites();
    if (csv_) repCsv_.holdWrites();
}

void Loader::writeHeldResults() {
    output_.writeHeld();
    rep_.writeHeld();
    if (csv_) repCsv_.writeHeld();
}

void Loader::writeOutput(std::string_view bytes) {
    if (outputDiscarded_) return;
    if (bytes.size() == 1)
        output_.put(bytes[0]); // as the run prints it
    else
        output_.put(bytes);
}

// Does not touch reportRows_, which counts rep rows alone.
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

// Leaves the rep and par files alone, so an earlier job's rows in them survive. An out file
// claimed for another path is claimed again at the present one.
void Loader::openOutput() {
    if (!output_.fileOpen() || output_.filePath() != outPath_) output_.claim(outPath_);
    output_.restart();
}

} // namespace corvida

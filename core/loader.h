#pragma once
// The workbench's one model object: the working directory and the paths derived from it, the
// assembler and the platform that runs its image, the parameter selection, the progress
// counters of the running job and the three result files. The build's intermediate files
// (cpp.o, lcc.o, error.txt) live in a private folder of this Loader, removed with it, so that
// jobs running at once in one working directory never share them.

#include "configuration.h"
#include "mipsvm/platform.h"
#include "private_folder.h"
#include "program_output.h"
#include "report_format.h"
#include "result_file.h"
#include "selection.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvida {

class MipsAssembler;
struct ReportFigures;

class Loader final : public OutputSink {
  public:
    // Capacities of the program image.
    static constexpr uint32_t kDataCapacity = 0xFFFFF;
    static constexpr uint32_t kCodeCapacity = 0x7FFF;

    // `directory` is the working directory at start-up; result files go there.
    explicit Loader(std::string directory);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Compiles a C source file (a path; its folder is the preprocessor's working directory) and
    // assembles the result. On failure `message` holds the failed stage's message and its reason
    // (anything but a regular file of a sane size is refused first, see checkSourceFile), and
    // the error file holds the diagnostics of this build only (the preprocessor's included). The
    // result paths are set from the source's file name first, whether or not the build succeeds.
    bool build(const std::string& sourcePath, std::string& message);
    // A program of several C files: each is preprocessed in its own folder and compiled on its
    // own, then all are linked into one image. The first names the result files.
    bool build(const std::vector<std::string>& sourcePaths, std::string& message);
    // Assembles an assembly source file directly, skipping the C toolchain. Sets the result
    // paths like `build`.
    bool loadAssembly(const std::string& sourcePath, std::string& message);

    // Non-empty after a build that used the cpp and lcc dropped into the working directory
    // instead of the shipped toolchain: a sentence the front ends show, so that nobody runs a
    // planted toolchain unawares.
    const std::string& toolchainNotice() const { return toolchainNotice_; }

    // While raised, a running preprocessor or compiler is ended (with everything it started)
    // and the build fails.
    void setStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

    // Opens and locks the result files of `sourcePath` for a job before it starts (and sets the
    // result paths), so that a file that cannot be written, a link planted at its path, or a
    // second job on the same source is refused before any work is done. False with `message`
    // naming every refused file and why. The files stay locked until releaseResultFiles, the
    // next claim or the loader's end.
    bool claimResultFiles(const std::string& sourcePath, std::string& message);
    void releaseResultFiles();

    // Folder that holds `cpp` and `lcc` for `build`. Empty (the default) means: the working
    // directory when it holds both programs, else the toolchain shipped with the running
    // executable (see findToolchain).
    void setToolchainDirectory(std::string dir) { toolchainDirectory_ = std::move(dir); }
    // Options for the C compiler at the next build, such as "-O0" for the straightforward code
    // instead of the optimised default; lcc refuses what it does not know.
    void setCompilerFlags(std::vector<std::string> flags) { compilerFlags_ = std::move(flags); }
    const std::vector<std::string>& compilerFlags() const { return compilerFlags_; }

    // Folder of the result files; empty (the default) means the working directory. Takes
    // effect at the next load.
    void setResultDirectory(std::string dir) { resultDirectory_ = std::move(dir); }
    // Also writes NAME.rep.csv and NAME.par.csv beside the text files from the next
    // openReports on.
    void setCsv(bool on) { csv_ = on; }

    // Result files. Only these operations write them: each rep and par line is written whole,
    // when it is complete (lines complete together: together, see holdResultWrites); the
    // program's output at each newline, at the end of each run and at least every 100 ms.
    // A rep row in the text and the CSV file comes from one set of figures. openReports claims
    // the files unless claimResultFiles already did, then empties them.
    void openReports();
    void writeReportRow();
    void writeReportRow(const ReportFigures& figures);
    // Program output, as putOutputChar for each byte (also dropped while discarded); written out
    // at the end of the configuration (endOfRun).
    void writeOutput(std::string_view bytes);
    void writeParetoRow(const Configuration& config, double power, double time);
    void putOutputChar(char c) override {
        if (!outputDiscarded_) output_.put(c);
    }
    void endOfRun() override { output_.flush(); }
    // Writes out what the program printed so far.
    void flushOutput() { output_.flush(); }
    // From holdResultWrites to writeHeldResults, the program output and the rep rows collect
    // and are written out together (every 64 KiB, and the output at least every 100 ms): for
    // the results of configurations that were all complete before the first was written.
    void holdResultWrites();
    void writeHeldResults();
    // Claims (when not yet claimed) and empties the out file alone, for a job that writes no
    // rep or par file (front).
    void openOutput();

    // Threads a job's evaluations may use; 0 (the default) means one per core.
    void setJobs(unsigned jobs) { jobs_ = jobs; }
    unsigned jobs() const { return jobs_; }

    // Also copies every byte the program prints to `echo` (nullptr: no copy), e.g. stdout.
    void setOutputEcho(std::FILE* echo);
    // Why copying the program's output to the echo failed, or empty.
    std::string echoError() const { return output_.echoError(); }
    // Drops the program's output instead, while runs that only recreate state or repeat one
    // already recorded are made.
    void setOutputDiscarded(bool discarded) { outputDiscarded_ = discarded; }

    // Inserted between the source's name and ".out.txt" etc. in the result paths, e.g.
    // ".shard-2-of-4"; set before build or loadAssembly.
    void setResultInfix(std::string infix) { resultInfix_ = std::move(infix); }

    const std::string& directory() const { return directory_; }
    // The source of the last build or load, as given.
    const std::string& sourcePath() const { return sourcePath_; }
    // The private folder's files; empty until the first load.
    const std::string& preprocessedPath() const { return preprocessedPath_; }
    const std::string& compiledPath() const { return compiledPath_; }
    const std::string& errorPath() const { return errorPath_; }
    const std::string& outPath() const { return outPath_; }
    const std::string& repPath() const { return repPath_; }
    const std::string& parPath() const { return parPath_; }
    const std::string& frontPath() const { return frontPath_; }
    const std::string& repCsvPath() const { return repCsvPath_; }
    const std::string& parCsvPath() const { return parCsvPath_; }
    bool csv() const { return csv_; }

    // Whether a result file could not be opened or written since it was last claimed.
    bool outFailed() const { return output_.fileFailed(); }
    bool repFailed() const { return rep_.failed(); }
    bool parFailed() const { return par_.failed(); }
    bool repCsvFailed() const { return csv_ && repCsv_.failed(); }
    bool parCsvFailed() const { return csv_ && parCsv_.failed(); }
    // One "cannot write PATH: reason" per failed result file.
    std::vector<std::string> resultFileErrors() const;

    // Rows written to the rep file since the last openReports.
    uint64_t reportRows() const { return reportRows_; }

    MipsAssembler& assembler() { return *assembler_; }
    const MipsAssembler& assembler() const { return *assembler_; }
    Platform& platform() { return *platform_; }
    const Platform& platform() const { return *platform_; }
    SelectionGrid& grid() { return grid_; }
    const SelectionGrid& grid() const { return grid_; }

    // Progress of the running job: written by the job's thread, read by the interface (relaxed).
    std::atomic<uint32_t> total{0};
    std::atomic<uint32_t> done{0};

  private:
    void setResultPaths(const std::string& sourcePath);
    // Makes the private folder and clears the last build's files from it.
    bool prepareIntermediates(std::string& message);
    // Checks the source and prepares the intermediates; sets the result paths.
    bool prepareBuild(const std::string& sourcePath, std::string& message);
    bool claimAll();

    std::string directory_;
    std::string sourcePath_;
    PrivateFolder intermediates_;
    std::string preprocessedPath_;
    std::string compiledPath_;
    std::string errorPath_;
    std::string outPath_;
    std::string repPath_;
    std::string parPath_;
    std::string frontPath_;
    std::string repCsvPath_;
    std::string parCsvPath_;
    std::string resultDirectory_;
    std::vector<std::string> compilerFlags_;
    std::string toolchainDirectory_;
    std::string toolchainNotice_;
    const std::atomic<bool>* stop_ = nullptr;
    bool csv_ = false;
    uint64_t reportRows_ = 0;

    std::unique_ptr<MipsAssembler> assembler_;
    std::unique_ptr<Platform> platform_;
    SelectionGrid grid_;

    ProgramOutput output_;
    ResultFile rep_;
    ResultFile par_;
    ResultFile repCsv_;
    ResultFile parCsv_;
    bool outputDiscarded_ = false;
    std::string resultInfix_;
    unsigned jobs_ = 0;
};

} // namespace corvida

#pragma once
// The workbench's one model object: the working directory and the paths derived from it, the
// assembler and the platform that runs its image, the parameter selection, the progress
// counters of the running job and the three result files. The build's intermediate files
// (cpp.o, lcc.o, error.txt) live in a private folder of this Loader, removed with it, so that
// jobs running at once in one working directory never share them.

#include "configuration.h"
#include "mipsvm/platform.h"
#include "private_folder.h"
#include "report_format.h"
#include "selection.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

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
    // assembles the result. On failure `message` holds the failed stage's message and the error
    // file holds the diagnostics of this build only (the preprocessor's included). The result
    // paths are set from the source's file name first, whether or not the build succeeds.
    bool build(const std::string& sourcePath, std::string& message);
    // Assembles an assembly source file directly, skipping the C toolchain. Sets the result
    // paths like `build`.
    bool loadAssembly(const std::string& sourcePath, std::string& message);

    // Folder that holds `cpp` and `lcc` for `build`. Empty (the default) means: the working
    // directory when it holds both programs, else the toolchain shipped with the running
    // executable (see findToolchain).
    void setToolchainDirectory(std::string dir) { toolchainDirectory_ = std::move(dir); }

    // Folder of the result files; empty (the default) means the working directory. Takes
    // effect at the next load.
    void setResultDirectory(std::string dir) { resultDirectory_ = std::move(dir); }
    // Also writes NAME.rep.csv and NAME.par.csv beside the text files from the next
    // openReports on.
    void setCsv(bool on) { csv_ = on; }

    // Result files. Only these operations write them; each line is flushed as written. A rep
    // row in the text and the CSV file comes from one set of figures.
    void openReports();
    void writeReportRow();
    void writeReportRow(const ReportFigures& figures);
    // Program output, as putOutputChar for each byte but flushed once.
    void writeOutput(std::string_view bytes);
    void writeParetoRow(const Configuration& config, double power, double time);
    void putOutputChar(char c) override;

    // Threads a job's evaluations may use; 0 (the default) means one per core.
    void setJobs(unsigned jobs) { jobs_ = jobs; }
    unsigned jobs() const { return jobs_; }

    // Also copies every byte the program prints to `echo` (nullptr: no copy), e.g. stdout.
    void setOutputEcho(std::FILE* echo) { echo_ = echo; }

    const std::string& directory() const { return directory_; }
    // The private folder's files; empty until the first load.
    const std::string& preprocessedPath() const { return preprocessedPath_; }
    const std::string& compiledPath() const { return compiledPath_; }
    const std::string& errorPath() const { return errorPath_; }
    const std::string& outPath() const { return outPath_; }
    const std::string& repPath() const { return repPath_; }
    const std::string& parPath() const { return parPath_; }
    const std::string& repCsvPath() const { return repCsvPath_; }
    const std::string& parCsvPath() const { return parCsvPath_; }
    bool csv() const { return csv_; }

    // Whether a result file could not be opened by the last openReports.
    bool outFailed() const { return out_.fail(); }
    bool repFailed() const { return rep_.fail(); }
    bool parFailed() const { return par_.fail(); }
    bool repCsvFailed() const { return csv_ && repCsv_.fail(); }
    bool parCsvFailed() const { return csv_ && parCsv_.fail(); }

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

    std::string directory_;
    PrivateFolder intermediates_;
    std::string preprocessedPath_;
    std::string compiledPath_;
    std::string errorPath_;
    std::string outPath_;
    std::string repPath_;
    std::string parPath_;
    std::string repCsvPath_;
    std::string parCsvPath_;
    std::string resultDirectory_;
    std::string toolchainDirectory_;
    bool csv_ = false;
    uint64_t reportRows_ = 0;

    std::unique_ptr<MipsAssembler> assembler_;
    std::unique_ptr<Platform> platform_;
    SelectionGrid grid_;

    std::ofstream out_;
    std::ofstream rep_;
    std::ofstream par_;
    std::ofstream repCsv_;
    std::ofstream parCsv_;
    std::FILE* echo_ = nullptr;
    unsigned jobs_ = 0;
};

} // namespace corvida

#include "run_program.h"

#include "compiler.h"
#include "cpp_command.h"
#include "mips_assembler.h"
#include "platform.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace corvida::testing {

namespace {

namespace fs = std::filesystem;

struct OutputCollector : OutputSink {
    std::string text;
    void putOutputChar(char c) override {
        if (text.size() < (1u << 20)) text += c;
    }
};

fs::path scratchDir() {
    static int counter = 0;
    fs::path d = fs::temp_directory_path() /
                 ("corvida_lcc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(d);
    return d;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string preprocess(const std::string& source, const std::string& name) {
    fs::path dir = scratchDir();
    std::ofstream(dir / name, std::ios::binary) << source;
    std::string out = (dir / "cpp.o").string();
    int status = corvida::runProgram(
        gnuCppPath(), preprocessorArguments(CORVIDA_RUNTIME_HEADERS, (dir / name).string(), out));
    std::string text = status == 0 ? readFile(out) : std::string();
    fs::remove_all(dir);
    return text;
}

namespace {

ProgramRun assembleAndRun(const lcc::CompileResult& r) {
    ProgramRun run;
    if (!r.ok) {
        run.diagnostic = r.diagnostic;
        return run;
    }
    run.compiled = true;
    run.assembly = r.assembly;
    fs::path dir = scratchDir();
    std::ofstream(dir / "lcc.o", std::ios::binary) << r.assembly;
    static MipsAssembler assembler(1048575, 32767);
    bool ok = assembler.assemble(dir / "lcc.o", dir / "error.txt");
    if (!ok) {
        run.diagnostic = readFile(dir / "error.txt");
        fs::remove_all(dir);
        return run;
    }
    fs::remove_all(dir);
    run.assembled = true;
    run.codeRecords = assembler.nextCode();
    OutputCollector sink;
    Platform platform(assembler.szDataSeg(), assembler.szCodeSeg(), assembler.dataSeg(),
                      assembler.copyOfDataSeg(), assembler.codeSeg(), &sink);
    platform.configure(1024, 16, 1, 1024, 16, 1, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 3.3);
    // A runaway program is stopped after a bounded number of records.
    struct Guard {
        std::atomic<bool> stop{false};
    } guard;
    RunOutcome outcome = platform.run(&guard.stop);
    run.output = sink.text;
    run.finished = outcome == RunOutcome::Finished;
    run.exitValue = static_cast<int32_t>(platform.reg(2));
    for (uint32_t c : platform.execCount)
        run.executed += c;
    return run;
}

} // namespace

} // namespace corvida::testing

namespace corvida::testing {

ProgramRun runProgram(const std::string& source, bool includeCorvida, int optimizationLevel) {
    lcc::CompileOptions options;
    options.optimizationLevel = optimizationLevel;
    return assembleAndRun(lcc::compile(
        preprocess(includeCorvida ? "#include <corvida.h>\n" + source : source), options));
}

ProgramRun runProgramFiles(const std::vector<SourceFile>& files) {
    std::vector<lcc::Module> modules;
    for (const SourceFile& f : files) {
        lcc::ModuleResult m = lcc::compileModule(preprocess(f.text, f.name));
        if (!m.ok) {
            ProgramRun run;
            run.diagnostic = m.diagnostic;
            return run;
        }
        modules.push_back(std::move(m.module));
    }
    std::string error;
    const lcc::Module* library = lcc::runtimeLibrary(error);
    if (!library) {
        ProgramRun run;
        run.diagnostic = error;
        return run;
    }
    return assembleAndRun(lcc::linkModules(modules, library));
}

} // namespace corvida::testing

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

std::string preprocess(const std::string& source) {
    fs::path dir = scratchDir();
    std::ofstream(dir / "prog.c", std::ios::binary) << source;
    std::string out = (dir / "cpp.o").string();
    int status =
        corvida::runProgram(gnuCppPath(), preprocessorArguments(CORVIDA_RUNTIME_HEADERS,
                                                                (dir / "prog.c").string(), out));
    std::string text = status == 0 ? readFile(out) : std::string();
    fs::remove_all(dir);
    return text;
}

ProgramRun runProgram(const std::string& source, bool includeCorvida) {
    ProgramRun run;
    std::string text = preprocess(includeCorvida ? "#include <corvida.h>\n" + source : source);
    lcc::CompileResult r = lcc::compile(text);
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

} // namespace corvida::testing

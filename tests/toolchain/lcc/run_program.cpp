/*
 * Takes C source through preprocessor, compiler and assembler to a run on the simulated platform,
 * and reports how far it came. A single source and a set of linked files take different ways to a
 * compile result, then share one path, which returns at the first stage that fails with the fields
 * filled so far. Callers therefore check the stage flags before using later fields. A separate
 * helper searches the resulting assembly for the instructions of one function.
 */
#include "run_program.h"

#include "compiler.h"
#include "cpp_command.h"
#include "mips_assembler.h"
#include "platform.h"
#include "tests/support/temporary_folder.h"

#include <atomic>
#include <sstream>

namespace corvida::testing {

namespace {

// Keeps the first 1048576 characters and drops the rest, so endless printing cannot use up memory.
struct OutputCollector : OutputSink {
    std::string text;
    void putOutputChar(char c) override {
        if (text.size() < (1u << 20)) text += c;
    }
};

} // namespace

std::string preprocess(const std::string& source, const std::string& name) {
    const TemporaryFolder dir("lcc");
    const std::string in = dir.write(name, source).string(), out = dir / "cpp.o";
    // The qualified name is needed: inside corvida::testing, plain runProgram means the function
    // below, which hides the outer one.
    int status =
        corvida::runProgram(gnuCppPath(), preprocessorArguments(CORVIDA_RUNTIME_HEADERS, in, out));
    return status == 0 ? readFile(out) : std::string();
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
    // Built on the first call and shared by later ones, so two runs must not overlap in time.
    static MipsAssembler assembler(1048575, 32767);
    {
        const TemporaryFolder dir("lcc");
        if (!assembler.assemble(dir.write("lcc.o", r.assembly), dir.path() / "error.txt")) {
            run.diagnostic = readFile(dir.path() / "error.txt");
            return run;
        }
    }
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
    // Register 2 is where MIPS code returns an int; the cast makes 0xFFFFFFFF read as -1.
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

// Files are compiled one by one, and the first that fails ends the work with its diagnostic.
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

// Unlike a search by suffix, this needs the function's full label, prefix included. Labels
// containing "L." do not end the function, and an unknown function gives 0.
int countInFunction(const std::string& assembly, const std::string& function,
                    const std::string& mnemonic) {
    std::istringstream lines(assembly);
    std::string line;
    bool inside = false;
    int count = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ':' && line.find("L.") == std::string::npos)
            inside = line == function + ":";
        else if (inside && line.rfind(mnemonic + " ", 0) == 0)
            ++count;
    }
    return count;
}

} // namespace corvida::testing

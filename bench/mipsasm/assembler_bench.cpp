// Source lines assembled per second on large generated programs: one with many functions, labels
// and forward references (symbol table and patch list under load), one of static data only.
#include "mipsasm/mips_assembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace corvida {
namespace {

// Capacities well beyond the workbench's, so that 100,000-line programs fit.
constexpr uint32_t kDataCapacity = 1u << 23;
// The largest code program here, 5,000 functions with 13 instruction lines each, writes about
// 65,000 instructions against this limit of 262,144.
constexpr uint32_t kCodeCapacity = 1u << 18;

// The path of a generated file and its line count. assembleLines deletes the file when it has
// finished, so each value serves one benchmark run.
struct GeneratedSource {
    std::filesystem::path path;
    std::size_t lines = 0;
};

// Only a name is formed here; no file is created. The process id keeps parallel runs apart.
std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("corvida-asm-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Functions of 20 lines that call the next function before it is defined, branch forwards and
// backwards, and address a data block of their own.
GeneratedSource codeProgram(std::size_t functions) {
    GeneratedSource source{scratchFile("code.s")};
    std::ofstream out(source.path);
    // Counts source lines as they are written: one for the call plus one for each newline inside
    // the text.
    auto line = [&](const std::string& text) {
        out << text << '\n';
        source.lines += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    line(".text");
    line("__initialize__:");
    line("j $31");
    for (std::size_t i = 0; i < functions; ++i) {
        std::string n = std::to_string(i);
        // The last function calls f0, so every jal has a target that exists. With 500 functions,
        // f499 is the only one whose call points backwards.
        std::string next = std::to_string(i + 1 < functions ? i + 1 : 0);
        line("f" + n + ":");
        line("addu $sp,$sp,-24");
        line("sw $31,16($sp)");
        line("L.top" + n + ":");
        // The data label is defined after the code that uses it, so this line and the next are
        // forward references too.
        line("la $4,d" + n + "+4");
        line("lw $5,d" + n + "($4)");
        line("bge $4,$5,L.out" + n);
        line("addu $2,$2,$4");
        line("sll $3,$2,2");
        line("beq $2,$0,L.top" + n);
        line("jal f" + next);
        line("mul $2,$2,$3");
        line("L.out" + n + ":");
        line("lw $31,16($sp)");
        line("addu $sp,$sp,24");
        line("j $31");
        line(".data");
        line("d" + n + ":");
        line(".word f" + n);
        // Two statements on one line, which count as a single source line.
        line(".byte 1; .byte 2");
        line(".text");
    }
    line("main:");
    line("j $31");
    // The stream closes as the function returns, so the text is completely written before the
    // assembler opens the file. The total is 21 lines per function plus 5: 10,505 for 500
    // functions.
    return source;
}

GeneratedSource dataProgram(std::size_t blocks) {
    GeneratedSource source{scratchFile("data.s")};
    std::ofstream out(source.path);
    auto line = [&](const std::string& text) {
        out << text << '\n';
        source.lines += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    // One call that writes six lines, the smallest code part with both entry labels, before the
    // data begins.
    line(".text\n__initialize__:\nj $31\nmain:\nj $31\n.data");
    for (std::size_t i = 0; i < blocks; ++i) {
        std::string n = std::to_string(i);
        line("s" + n + ":");
        line(".word s" + n);
        // The decimal digits are read as hexadecimal. They run from 1000 to 9999, so the value
        // always has four digits and fits in 16 bits: block 0 gives 0x1000, which is 4096.
        line(".half 0x" + std::to_string(1000 + i % 9000));
        line(".byte " + std::to_string(i % 256));
        // Refers to a label that the .comm line two lines further down defines.
        line(".word t" + n);
        line(".space 8");
        line(".comm t" + n + ",16");
        line(".word 0x80000000");
        line(".byte -1");
        line(".half s" + n);
    }
    return source;
}

// One assembler object serves all iterations, so each pass must start clean from the state the
// last one left. Reading the source file is part of the measured time.
void assembleLines(benchmark::State& state, const GeneratedSource& source) {
    MipsAssembler assembler(kDataCapacity, kCodeCapacity);
    std::filesystem::path err = scratchFile("error.txt");
    for (auto _ : state) {
        bool ok = assembler.assemble(source.path, err);
        if (!ok) state.SkipWithError("assembly failed");
        benchmark::DoNotOptimize(assembler.nextCode());
    }
    // Items are source lines, so the reported items per second are lines per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * source.lines));
    state.counters["lines"] = static_cast<double>(source.lines);
    std::filesystem::remove(source.path);
    std::filesystem::remove(err);
}

void BM_AssembleCode(benchmark::State& state) {
    // The program is generated while the argument is evaluated, before the timed loop starts.
    assembleLines(state, codeProgram(static_cast<std::size_t>(state.range(0))));
}
// The two sizes differ tenfold, so a lower line rate at 5,000 shows a cost that grows with the
// number of labels.
BENCHMARK(BM_AssembleCode)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AssembleData(benchmark::State& state) {
    assembleLines(state, dataProgram(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_AssembleData)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvida

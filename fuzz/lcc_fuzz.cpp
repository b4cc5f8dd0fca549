// Fuzz target for the C compiler: any text must give either assembly that our assembler accepts
// or one diagnostic line, never a crash or a hang. Seeds in corpus/lcc are valid programs, so
// the mutations explore nearly-valid C as well as noise.

#include "compiler.h"
#include "mips_assembler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("lcc_fuzz_" + std::to_string(::getpid()) + "_" + name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    corvida::lcc::CompileResult r = corvida::lcc::compile(text);
    // Code made while parsing is the text of code made after the parse, or the same diagnostic.
    corvida::lcc::CompileOptions afterParse;
    afterParse.codeWhileParsing = false;
    const corvida::lcc::CompileResult s = corvida::lcc::compile(text, afterParse);
    if (s.ok != r.ok || s.assembly != r.assembly || s.diagnostic != r.diagnostic) {
        std::fprintf(stderr, "code made while parsing differs from code made after it\n");
        std::abort();
    }
    if (!r.ok) {
        if (r.diagnostic.find(": error: ") == std::string::npos ||
            r.diagnostic.find('\n') != std::string::npos)
            std::abort(); // a diagnostic must be one "file:line:col: error: text" line
        return 0;
    }
    // What the compiler accepts, the assembler must accept too (unless it is simply too big).
    static corvida::MipsAssembler assembler(1048575, 32767);
    static const std::filesystem::path src = scratch("lcc.o"), err = scratch("error.txt");
    {
        std::ofstream out(src, std::ios::binary | std::ios::trunc);
        out << r.assembly;
    }
    if (!assembler.assemble(src, err)) {
        std::ifstream in(err);
        std::stringstream msg;
        msg << in.rdbuf();
        if (msg.str().find("overflow") == std::string::npos) {
            std::fprintf(stderr, "assembler rejected compiler output: %s\n", msg.str().c_str());
            std::abort();
        }
    }
    return 0;
}

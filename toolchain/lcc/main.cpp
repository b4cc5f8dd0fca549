// lcc -target=mips-ultrix [-O0|-O1|-O2|-O] -errout=ERRFILE IN OUT
#include "compiler.h"
#include "memory_budget.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: lcc -target=mips-ultrix [-O0|-O1|-O2|-O] -errout=ERRFILE IN OUT\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string errPath, in, out;
    std::vector<std::string> files;
    corvida::lcc::CompileOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-target=", 0) == 0) {
            if (a != "-target=mips-ultrix") {
                std::cerr << "lcc: unknown target '" << a.substr(8) << "'\n";
                return 1;
            }
        } else if (a == "-O0" || a == "-O1" || a == "-O2" || a == "-O") {
            // the last one given wins, as with other compilers; -O is the default level
            options.optimizationLevel = a == "-O0" ? 0 : a == "-O1" ? 1 : 2;
        } else if (a.rfind("-O", 0) == 0) {
            std::cerr << "lcc: unknown optimisation level '" << a << "' (-O0, -O1, -O2 or -O)\n";
            return 1;
        } else if (a.rfind("-errout=", 0) == 0) {
            errPath = a.substr(8);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usage();
    in = files[0];
    out = files[1];
    auto report = [&](const std::string& text) {
        if (!errPath.empty()) {
            std::ofstream err(errPath, std::ios::binary | std::ios::trunc);
            err << text << "\n";
        } else {
            std::cerr << text << "\n";
        }
    };
    std::ifstream src(in, std::ios::binary);
    if (!src) {
        report(in + ":1:1: error: cannot open input file");
        return 1;
    }
    std::string text;
    try {
        src.seekg(0, std::ios::end);
        const std::streamoff size = src.tellg();
        src.seekg(0, std::ios::beg);
        if (size < 0 || static_cast<uint64_t>(size) > corvida::lcc::kMaxInputBytes) {
            report(in + ":1:1: error: the preprocessed program has " + std::to_string(size) +
                   " bytes; the compiler takes at most " +
                   std::to_string(corvida::lcc::kMaxInputBytes >> 20) + " MiB");
            return 1;
        }
        corvida::lcc::limitMemory(static_cast<uint64_t>(size));
        text.resize(static_cast<size_t>(size));
        src.read(text.data(), size);
    } catch (const std::bad_alloc&) {
        report(in + ":1:1: error: out of memory reading the input");
        return 1;
    }
    corvida::lcc::CompileResult r = corvida::lcc::compile(text, options);
    // warnings do not fail the build; they go to the standard error stream
    for (const std::string& w : r.warnings)
        std::cerr << w << "\n";
    const bool outOfMemory =
        !r.ok && r.diagnostic.find(": error: out of memory") != std::string::npos;
    if (outOfMemory && !corvida::lcc::memoryBudgetExceeded()) {
        // The system refused first (a limit of the process or of the machine).
        report(in +
               ":1:1: error: the system ran out of memory compiling this program, below "
               "the compiler's own limit of " +
               std::to_string(corvida::lcc::memoryBudget() >> 20) +
               " MiB; split its largest expressions, initialisers or functions");
        return 1;
    }
    if (!r.ok && corvida::lcc::memoryBudgetExceeded()) {
        // The position of the refused allocation says nothing; the budget does.
        report(in + ":1:1: error: compiling this program needs more than " +
               std::to_string(corvida::lcc::memoryBudget() >> 20) +
               " MiB of memory (256 MiB plus 64 times the size of the preprocessed program); "
               "split its largest expressions, initialisers or functions");
        return 1;
    }
    if (!r.ok) {
        report(r.diagnostic);
        return 1;
    }
    std::ofstream dst(out, std::ios::binary | std::ios::trunc);
    dst << r.assembly;
    dst.close();
    if (!dst) {
        report(out + ":1:1: error: cannot write output file");
        return 1;
    }
    if (!errPath.empty()) {
        std::ofstream err(errPath, std::ios::binary | std::ios::trunc);
    }
    return 0;
}

// lcc -target=mips-ultrix [-O0|-O1|-O2|-O] -errout=ERRFILE IN... OUT: compiles each
// preprocessed IN on its own and links them with the runtime library into one assembly text OUT.
// lcc -library IN OUT: compiles the runtime library's translation unit into its library object.
#include "compiler.h"
#include "library_object.h"
#include "memory_budget.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: lcc -target=mips-ultrix [-O0|-O1|-O2|-O] [-errout=ERRFILE] IN... OUT\n"
    "       lcc -library [-O0|-O1|-O2|-O] IN OUT\n";

int usage() {
    std::cerr << kUsage;
    return 1;
}

int help() {
    std::cout << kUsage << "Limits: each preprocessed input has at most "
              << (corvida::lcc::kMaxInputBytes >> 20) << " MiB; compiling takes at most "
              << (corvida::lcc::kBudgetBase >> 20) << " MiB of memory plus "
              << corvida::lcc::kBudgetPerByte
              << " times the inputs' size, and stops with a message beyond either.\n";
    return 0;
}

using Report = std::function<void(const std::string&)>;

// Reads one preprocessed input within the compiler's limits; the memory budget grows with the
// sum of the inputs, as all of them stay in memory until the link.
bool readInput(const std::string& in, std::string& text, const Report& report) {
    static uint64_t totalBytes = 0;
    std::ifstream src(in, std::ios::binary);
    if (!src) {
        report(in + ":1:1: error: cannot open input file");
        return false;
    }
    try {
        src.seekg(0, std::ios::end);
        const std::streamoff size = src.tellg();
        src.seekg(0, std::ios::beg);
        if (size < 0 || static_cast<uint64_t>(size) > corvida::lcc::kMaxInputBytes) {
            report(in + ":1:1: error: the preprocessed program has " + std::to_string(size) +
                   " bytes; the compiler takes at most " +
                   std::to_string(corvida::lcc::kMaxInputBytes >> 20) + " MiB");
            return false;
        }
        totalBytes += static_cast<uint64_t>(size);
        corvida::lcc::limitMemory(totalBytes);
        text.resize(static_cast<size_t>(size));
        src.read(text.data(), size);
    } catch (const std::bad_alloc&) {
        report(in + ":1:1: error: out of memory reading the input");
        return false;
    }
    return true;
}

void reportFailure(const std::string& in, const std::string& diagnostic, const Report& report) {
    const bool outOfMemory = diagnostic.find(": error: out of memory") != std::string::npos;
    if (outOfMemory && !corvida::lcc::memoryBudgetExceeded()) {
        // The system refused first (a limit of the process or of the machine).
        report(in +
               ":1:1: error: the system ran out of memory compiling this program, below "
               "the compiler's own limit of " +
               std::to_string(corvida::lcc::memoryBudget() >> 20) +
               " MiB; split its largest expressions, initialisers or functions");
        return;
    }
    if (corvida::lcc::memoryBudgetExceeded()) {
        // The position of the refused allocation says nothing; the budget does.
        report(in + ":1:1: error: compiling this program needs more than " +
               std::to_string(corvida::lcc::memoryBudget() >> 20) +
               " MiB of memory (256 MiB plus 64 times the size of the preprocessed program); "
               "split its largest expressions, initialisers or functions");
        return;
    }
    report(diagnostic);
}

} // namespace

int main(int argc, char** argv) {
    std::string errPath, out;
    bool libraryMode = false;
    std::vector<std::string> files;
    corvida::lcc::CompileOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") return help();
        if (a.rfind("-target=", 0) == 0) {
            if (a != "-target=mips-ultrix") {
                std::cerr << "lcc: unknown target '" << a.substr(8) << "'\n";
                return 1;
            }
        } else if (a == "-library") {
            libraryMode = true;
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
    if (files.size() < 2 || (libraryMode && files.size() != 2)) return usage();
    out = files.back();
    files.pop_back();
    auto report = [&](const std::string& text) {
        if (!errPath.empty()) {
            std::ofstream err(errPath, std::ios::binary | std::ios::trunc);
            err << text << "\n";
        } else {
            std::cerr << text << "\n";
        }
    };
    std::vector<corvida::lcc::Module> modules;
    for (const std::string& in : files) {
        std::string text;
        if (!readInput(in, text, report)) return 1;
        corvida::lcc::ModuleResult r = corvida::lcc::compileModule(text, libraryMode, options);
        // warnings do not fail the build; they go to the standard error stream
        for (const std::string& w : r.warnings)
            std::cerr << w << "\n";
        if (!r.ok) {
            reportFailure(in, r.diagnostic, report);
            return 1;
        }
        modules.push_back(std::move(r.module));
    }
    std::string assembly;
    if (libraryMode) {
        assembly = corvida::lcc::writeLibraryObject(modules.front());
    } else {
        std::string error;
        const corvida::lcc::Module* library = corvida::lcc::runtimeLibrary(error);
        if (!library) {
            report(files.front() + ":1:1: error: " + error);
            return 1;
        }
        corvida::lcc::CompileResult r = corvida::lcc::linkModules(modules, library);
        if (!r.ok) {
            reportFailure(files.front(), r.diagnostic, report);
            return 1;
        }
        assembly = std::move(r.assembly);
    }
    std::ofstream dst(out, std::ios::binary | std::ios::trunc);
    dst << assembly;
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

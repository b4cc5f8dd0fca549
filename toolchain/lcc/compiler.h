// The compiler as a library: preprocessed C text in, assembly text or one diagnostic out.
#pragma once

#include "module.h"
#include "optimize.h"

#include <string>
#include <vector>

namespace corvida::lcc {

struct CompileResult {
    bool ok = false;
    std::string assembly;
    std::string diagnostic; // "file:line:col: error: text" when !ok
    std::vector<std::string> warnings;
};

struct ModuleResult {
    bool ok = false;
    Module module;
    std::string diagnostic;
    std::vector<std::string> warnings;
};

// One translation unit. In `libraryMode` the runtime headers' definitions are exported (the
// library's own build); otherwise they stand for the library's.
ModuleResult compileModule(const std::string& preprocessedSource, bool libraryMode = false,
                           const CompileOptions& options = {});

// Links the modules of one program with the runtime library (`library` may be null).
CompileResult linkModules(std::vector<Module>& modules, const Module* library);

// The runtime library this build of the compiler uses, read once; null with `error` set when
// it cannot be found or read.
const Module* runtimeLibrary(std::string& error);
// Where it was looked for: `libraryFile` when set, else beside the compiler, else the build's.
void setRuntimeLibraryFile(std::string libraryFile);

// One translation unit linked with the runtime library: a whole program.
CompileResult compile(const std::string& preprocessedSource, const CompileOptions& options = {});

} // namespace corvida::lcc

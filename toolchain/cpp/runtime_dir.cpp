#include "runtime_dir.h"

#include <filesystem>
#include <system_error>

namespace corvida {

namespace fs = std::filesystem;

namespace {

bool holdsRuntimeHeaders(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "corvida.h", ec);
}

} // namespace

std::string builtInRuntimeIncludeDir() {
    return CORVIDA_RUNTIME_INCLUDE_DIR;
}

std::string findRuntimeIncludeDir(const std::string& builtIn, const std::string& executablePath) {
    const fs::path exeDir =
        executablePath.empty() ? fs::path() : fs::path(executablePath).parent_path();
    // An installed prefix first (PREFIX/libexec/corvida/cpp or PREFIX/bin/cpp beside
    // PREFIX/share/corvida/include): its headers belong to its programs.
    if (!exeDir.empty())
        for (const fs::path& candidate : {exeDir / ".." / ".." / "share" / "corvida" / "include",
                                          exeDir / ".." / "share" / "corvida" / "include"})
            if (holdsRuntimeHeaders(candidate)) return candidate.lexically_normal().string();
    if (!builtIn.empty() && holdsRuntimeHeaders(builtIn)) return builtIn;
    if (exeDir.empty()) return {};
    // A moved tree: bin/cpp beside runtime/include, or one or two levels below it.
    for (const fs::path& candidate :
         {exeDir / "runtime" / "include", exeDir / ".." / "runtime" / "include",
          exeDir / ".." / ".." / "runtime" / "include"}) {
        if (holdsRuntimeHeaders(candidate)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string currentExecutablePath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

} // namespace corvida

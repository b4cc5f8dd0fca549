/*
 * Lists candidate directories, some relative to the running program's own path and one fixed at
 * build time, and returns the first that holds the runtime library as a regular file.
 */
#include "runtime_library_path.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace corvida::lcc {

namespace fs = std::filesystem;

std::string findRuntimeLibrary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    // If the link cannot be read, the build-time directory is the sole candidate left.
    if (!ec) {
        const fs::path exeDir = self.parent_path();
        candidates.push_back(exeDir / ".." / ".." / "share" / "corvida" / "lib");
        candidates.push_back(exeDir / ".." / "share" / "corvida" / "lib");
    }
    candidates.push_back(CORVIDA_RUNTIME_LIBRARY_DIR);
    if (!ec) candidates.push_back(self.parent_path() / ".." / "lib");
    for (const fs::path& dir : candidates) {
        const fs::path file = dir / kRuntimeLibraryName;
        if (fs::is_regular_file(file, ec)) return file.lexically_normal().string();
    }
    return {};
}

} // namespace corvida::lcc

/*
 * Lists the candidate folders in order of preference, then returns the first that holds both
 * programs.
 */
#include "toolchain_location.h"

#include "process.h"

#include <filesystem>

namespace corvida {

bool holdsToolchain(const std::string& folder) {
    return isExecutableFile(folder + "/cpp") && isExecutableFile(folder + "/lcc");
}

std::string findToolchain(const std::string& workingDirectory, std::vector<std::string>& searched) {
    searched.clear();
    searched.push_back(workingDirectory);
    const std::string exeDir = executableDirectory();
    // Without a known executable folder, only the working directory is tried.
    if (!exeDir.empty()) {
        searched.push_back(exeDir);
        // An exeDir of /usr/bin gives /usr/libexec/corvida.
        const std::filesystem::path installed =
            std::filesystem::path(exeDir).parent_path() / "libexec" / "corvida";
        searched.push_back(installed.string());
    }
    for (const std::string& folder : searched)
        if (holdsToolchain(folder)) return folder;
    return {};
}

} // namespace corvida

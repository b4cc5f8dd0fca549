#pragma once
// Where the C toolchain (`cpp` and `lcc`) that builds a loaded source is found.

#include <string>
#include <vector>

namespace corvida {

// The folder holding both `cpp` and `lcc` as executables, first of: the working directory (a
// toolchain a user drops in), the running executable's folder (a build tree), and
// ../libexec/corvida beside it (an installed prefix). Empty when none holds both; `searched`
// then lists the folders looked in.
std::string findToolchain(const std::string& workingDirectory, std::vector<std::string>& searched);

// Whether `folder` holds both programs as executables.
bool holdsToolchain(const std::string& folder);

} // namespace corvida

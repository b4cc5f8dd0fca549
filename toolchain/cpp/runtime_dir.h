#pragma once
// Where the runtime headers that simulated programs include are found.

#include <string>

namespace corvida {

// The runtime include directory: share/corvida/include of the prefix `executablePath` is
// installed in; else `builtIn` (the source tree's runtime/include, compiled in) when it is still
// there; else a runtime/include found beside or above the directory of `executablePath`.
// Returns an empty string when none holds corvida.h.
std::string findRuntimeIncludeDir(const std::string& builtIn, const std::string& executablePath);

// The runtime/include of the source tree this program was built from.
std::string builtInRuntimeIncludeDir();

// The absolute path of the running executable, or an empty string.
std::string currentExecutablePath();

} // namespace corvida

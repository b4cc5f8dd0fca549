// Where the compiler finds the runtime library it links programs with.
#pragma once

#include <string>

namespace corvida::lcc {

inline constexpr const char* kRuntimeLibraryName = "corvida_runtime.lib";

// An installed prefix first (PREFIX/share/corvida/lib beside PREFIX/bin or PREFIX/libexec/corvida),
// then the build's own, then a moved build tree (bin/ beside lib/). Empty when none exists.
std::string findRuntimeLibrary();

} // namespace corvida::lcc

#pragma once
// What a front end may load: a regular file of a sane size, and how its name says which
// toolchain reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvida {

// The largest source file the front ends load (64 MiB). The compiler's own limit on its
// preprocessed input is the same; anything larger is refused with a message, not tried.
constexpr uint64_t kMaxSourceBytes = uint64_t{64} << 20;

// Whether `path` names a regular file (after links) of at most kMaxSourceBytes that this process
// may read. When not, `message` names the path and the reason: an empty name, a folder, a FIFO,
// a device, a missing or unreadable file, a file too large.
bool checkSourceFile(const std::string& path, std::string& message);

// Whether the name ends in ".s" or ".S": an assembly file that goes straight to the assembler.
// (Our assembler has no preprocessing step, so ".S" is read like ".s", not compiled as C.)
bool isAssemblySource(std::string_view path);

// Several sources are the C files of one program; an assembly file is a whole program. Empty
// when `sources` can be loaded together, else the refusal naming the assembly file.
std::string severalSourcesRefusal(const std::vector<std::string>& sources);

} // namespace corvida

#pragma once
// The status line of a successful load: the sizes of the program image and the source's name.
// Shared by the workbench's status bar and the command line.

#include <string>

namespace corvida {

class Loader;

// "code/data=%lu/%lu (byte) - %s": code bytes (four per record, start-up records included),
// data bytes in use, and `sourceName`.
std::string imageSummary(const Loader& loader, const std::string& sourceName);

} // namespace corvida

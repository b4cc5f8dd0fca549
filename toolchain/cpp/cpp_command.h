#pragma once
// Builds and runs the GNU cpp command line that preprocesses a simulated program.

#include <string>
#include <vector>

namespace corvida {

// The GNU cpp executable the wrapper runs.
std::string gnuCppPath();

// argv for GNU cpp (argv[0] included): no host headers and no host macros, the runtime headers
// on the include path, the target's own macros, `source` read as C and written to `output`.
std::vector<std::string> preprocessorArguments(const std::string& runtimeIncludeDir,
                                               const std::string& source,
                                               const std::string& output);

// Starts `program` with `argv` directly (no shell) and waits for it. Returns its exit status,
// 128 + the signal number when a signal ended it, or 127 when it could not be started.
int runProgram(const std::string& program, const std::vector<std::string>& argv);

} // namespace corvida

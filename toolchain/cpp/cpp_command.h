#pragma once
// Builds and runs the GNU cpp command line that preprocesses a simulated program.

#include <string>
#include <string_view>
#include <vector>

namespace corvida {

// The GNU cpp executable the wrapper runs.
std::string gnuCppPath();

// argv for GNU cpp (argv[0], its absolute path, included): no host headers and no host macros, the
// runtime headers on the include path, the target's own macros, `source` read as C and written to
// `output`.
std::vector<std::string> preprocessorArguments(const std::string& runtimeIncludeDir,
                                               const std::string& source,
                                               const std::string& output);

// Whether an environment entry ("NAME=value") names a variable that redirects where GNU cpp
// finds its own parts or headers, or where it writes dependency output.
bool isRedirectingVariable(std::string_view entry);

// The environment GNU cpp runs with: `inherited` without the redirecting variables, and a fixed
// PATH of the system's folders.
std::vector<std::string> preprocessorEnvironment(char** inherited);

// Starts `program` with `argv` directly (no shell) and waits for it. Returns its exit status,
// 128 + the signal number when a signal ended it, or 127 when it could not be started.
int runProgram(const std::string& program, const std::vector<std::string>& argv);
// As above with exactly `environment` (empty: the caller's).
int runProgram(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& environment);

} // namespace corvida

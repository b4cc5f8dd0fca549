#pragma once
// Starting an external program directly (no shell) and waiting for it.

#include <string>
#include <vector>

namespace corvida {

// Runs `program` with `argv` (argv[0] included) in `workingDirectory` (empty: the caller's) and
// waits for it; its standard error goes to `stderrPath` (truncated) when one is given. Returns
// true only when it could be started and exited with status 0.
bool runProgram(const std::string& program, const std::vector<std::string>& argv,
                const std::string& workingDirectory = {}, const std::string& stderrPath = {});

// Whether `path` names a regular file that this process may execute.
bool isExecutableFile(const std::string& path);

// Folder of the running executable, or empty when it cannot be read.
std::string executableDirectory();

} // namespace corvida

#pragma once
// Starting an external program directly (no shell) and waiting for it.

#include <atomic>
#include <string>
#include <vector>

namespace corvida {

struct ProgramRun {
    std::string workingDirectory; // empty: the caller's
    std::string stderrPath;       // empty: the caller's standard error; else this file, emptied
    const std::atomic<bool>* stop = nullptr; // raised: the program and its children are ended
};

// Runs `program` with `argv` (argv[0] included) in `workingDirectory` (empty: the caller's) and
// waits for it; its standard error goes to `stderrPath` (truncated) when one is given. Returns
// true only when it could be started and exited with status 0.
bool runProgram(const std::string& program, const std::vector<std::string>& argv,
                const std::string& workingDirectory = {}, const std::string& stderrPath = {});

// As above, in a process group of its own so that a stop ends the program and everything it
// started. On failure `failure` says why: it could not be started (and the reason), it exited
// with a status, a signal ended it, or it was stopped.
bool runProgram(const std::string& program, const std::vector<std::string>& argv,
                const ProgramRun& how, std::string& failure);

// Whether `path` names a regular file that this process may execute.
bool isExecutableFile(const std::string& path);

// Folder of the running executable, or empty when it cannot be read.
std::string executableDirectory();

} // namespace corvida

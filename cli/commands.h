#pragma once
// The `corvida` command line: simulate, explore or run a program over a parameter selection.

namespace corvida::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // the load failed, or the job could not do or keep its work
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

int runCommandLine(int argc, char** argv);

} // namespace corvida::cli

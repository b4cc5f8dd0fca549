#pragma once
// Exit statuses of `corvida`, the same for every job.

namespace corvida::cli {

constexpr int kExitOk = 0;
// The job failed: the build, a program that left its code, a result file that could not be
// written, an internal error.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Nothing to evaluate: an empty selection, or every configuration refused.
constexpr int kExitNothingToEvaluate = 3;
constexpr int kExitInterrupted = 130;

// The table that --help and the README show.
constexpr const char* kExitCodeHelp = "Exit status:\n"
                                      "  0    done\n"
                                      "  1    the job failed (build error, the program left its "
                                      "code, a result file\n"
                                      "       could not be written, internal error)\n"
                                      "  2    usage error\n"
                                      "  3    nothing to evaluate (an empty selection, every "
                                      "configuration refused)\n"
                                      "  130  interrupted (Ctrl-C); 143 after SIGTERM, 129 "
                                      "after SIGHUP\n";

} // namespace corvida::cli

#pragma once
// Progress of a running job on stderr: on a terminal one line redrawn in place a few times a
// second; otherwise (a log file, a pipe) a line once a second. Either way a final "Done!" line.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace corvida::cli {

class Progress {
  public:
    // `verb` starts each line ("Simulating"). Quiet: nothing is shown at all.
    Progress(std::FILE* stream, std::string verb, bool quiet);

    // Called often while the job runs; shows what is due.
    void tick(uint32_t done, uint32_t total);
    // The final line.
    // "Stopped!" instead of "Done!" when the job was stopped; `done` then counts only the
    // configurations evaluated to their end.
    void finish(uint32_t done, uint32_t total, bool stopped = false);

    // Each counted item stands for `unit` configurations (a job whose space exceeds the 32-bit
    // counters counts in larger steps); the line shows configurations.
    // `exactTotal` is shown as the total (the steps' total may round it up).
    void setUnit(uint64_t unit, uint64_t exactTotal) {
        unit_ = unit == 0 ? 1 : unit;
        exactTotal_ = exactTotal;
    }

    // "VERB S sec  DONE/TOTAL  P%  R configurations/sec  T left"
    static std::string line(const std::string& verb, double seconds, uint32_t done, uint32_t total,
                            bool withTimeLeft, uint64_t unit = 1, uint64_t exactTotal = 0);

  private:
    void show(const std::string& text, bool final);

    std::FILE* stream_;
    std::string verb_;
    bool quiet_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastShown_;
    long secondsShown_ = 0;
    uint64_t unit_ = 1;
    uint64_t exactTotal_ = 0; // 0: total * unit
};

} // namespace corvida::cli

#pragma once
// The bytes a simulated program prints: kept in a small buffer and written to the out file and to
// an optional echo (standard output) at each newline, when the buffer fills, at the end of each
// run, on request, and at least every 100 ms by a flusher thread, so that output stays visible
// while a run goes on without costing a system call per character.

#include "result_file.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace corvida {

class ProgramOutput {
  public:
    static constexpr size_t kCapacity = 4096;
    static constexpr std::chrono::milliseconds kFlushPeriod{100};

    ProgramOutput();
    ~ProgramOutput();
    ProgramOutput(const ProgramOutput&) = delete;
    ProgramOutput& operator=(const ProgramOutput&) = delete;

    // The out file. Claim as ResultFile::claim; restart writes what is pending to the previous
    // contents, then empties the file for a new job.
    bool claim(const std::string& path);
    void restart();
    void release();
    bool fileOpen() const;
    bool fileFailed() const;
    std::string fileError() const;
    std::string filePath() const;

    // Copies every byte also to `fd` (-1: no copy). The first failed copy is kept in echoError
    // until a new copy starts.
    void setEcho(int fd);
    bool echoFailed() const;
    std::string echoError() const;

    // One byte of the program's output: the hot path, no system call unless a line ends.
    void put(char c) {
        std::unique_lock lock(mutex_);
        buffer_.push_back(c);
        if (c == '\n' || buffer_.size() >= kCapacity) {
            flushLocked();
        } else if (!flusherStarted_) {
            startFlusher();
        }
    }
    // Bytes already complete (a replayed run's output): one lock and at most one write.
    void put(std::string_view bytes) {
        if (bytes.empty()) return;
        std::unique_lock lock(mutex_);
        buffer_.append(bytes);
        if (holding_ ? buffer_.size() >= kHeldCapacity
                     : bytes.find('\n') != std::string_view::npos || buffer_.size() >= kCapacity) {
            flushLocked();
        } else if (!flusherStarted_) {
            startFlusher();
        }
    }
    // Writes out what is pending; while writes are held, only a full held buffer.
    void flush();
    // From holdWrites to writeHeld, complete outputs collect up to kHeldCapacity bytes before
    // they are written (the flusher still writes them every 100 ms): the outputs of many
    // configurations that completed together go out in one write.
    static constexpr size_t kHeldCapacity = size_t{64} << 10;
    void holdWrites();
    void writeHeld();

  private:
    void flushLocked();
    void startFlusher();
    void flusherMain();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string buffer_;
    ResultFile file_;
    int echoFd_ = -1;
    std::string echoError_;
    bool flusherStarted_ = false;
    bool holding_ = false;
    bool ending_ = false;
    std::thread flusher_;
};

} // namespace corvida

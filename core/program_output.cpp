/*
 * Collects printed bytes under one mutex and passes them to the out file and the echo through
 * flushLocked, the single place that writes. The public members and the flusher thread all take
 * mutex_ before touching the buffer, the file or the flags. A hold only delays the writes that put
 * and flush would make; the other paths write regardless.
 */
#include "program_output.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace corvida {

ProgramOutput::ProgramOutput() {
    buffer_.reserve(kCapacity);
}

ProgramOutput::~ProgramOutput() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        flushLocked();
    }
    wake_.notify_all();
    // Joined outside the lock, because the flusher must get mutex_ back before it can see ending_
    // and return.
    if (flusher_.joinable()) flusher_.join();
}

bool ProgramOutput::claim(const std::string& path) {
    std::lock_guard lock(mutex_);
    flushLocked();
    return file_.claim(path);
}

void ProgramOutput::restart() {
    std::lock_guard lock(mutex_);
    // Ends a hold left over from the previous job, so the new one starts with normal writes.
    holding_ = false;
    flushLocked();
    file_.truncate();
}

void ProgramOutput::release() {
    std::lock_guard lock(mutex_);
    flushLocked();
    file_.close();
}

bool ProgramOutput::fileOpen() const {
    std::lock_guard lock(mutex_);
    return file_.isOpen();
}

bool ProgramOutput::fileFailed() const {
    std::lock_guard lock(mutex_);
    return file_.failed();
}

std::string ProgramOutput::fileError() const {
    std::lock_guard lock(mutex_);
    return file_.error();
}

std::string ProgramOutput::filePath() const {
    std::lock_guard lock(mutex_);
    return file_.path();
}

void ProgramOutput::setEcho(int fd) {
    std::lock_guard lock(mutex_);
    // Pending bytes go to the old descriptor before it is replaced.
    flushLocked();
    // A new copy starts clean; ending the copy keeps its error for the caller to report.
    if (fd >= 0) echoError_.clear();
    echoFd_ = fd;
}

bool ProgramOutput::echoFailed() const {
    std::lock_guard lock(mutex_);
    return !echoError_.empty();
}

std::string ProgramOutput::echoError() const {
    std::lock_guard lock(mutex_);
    return echoError_;
}

void ProgramOutput::flush() {
    std::lock_guard lock(mutex_);
    if (!holding_ || buffer_.size() >= kHeldCapacity) flushLocked();
}

void ProgramOutput::holdWrites() {
    std::lock_guard lock(mutex_);
    holding_ = true;
    if (buffer_.capacity() < kHeldCapacity) buffer_.reserve(kHeldCapacity + kCapacity);
}

void ProgramOutput::writeHeld() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    flushLocked();
}

// The caller must hold mutex_. After a failed echo, later flushes skip the echo but still write
// the file.
void ProgramOutput::flushLocked() {
    if (buffer_.empty()) return;
    file_.write(buffer_);
    if (echoFd_ >= 0 && echoError_.empty() && !writeAll(echoFd_, buffer_))
        echoError_ = std::strerror(errno);
    buffer_.clear();
}

void ProgramOutput::startFlusher() {
    try {
        flusher_ = std::thread(&ProgramOutput::flusherMain, this);
        flusherStarted_ = true;
    } catch (const std::system_error&) {
        // Without the thread, output is still written at each newline and at the end of a run.
        flusherStarted_ = true;
    }
}

void ProgramOutput::flusherMain() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        // The wait releases mutex_, so put can go on meanwhile; an early wake-up merely flushes
        // sooner.
        wake_.wait_for(lock, kFlushPeriod);
        flushLocked();
    }
}

} // namespace corvida

/*
 * Opens, locks and writes output files through POSIX descriptors, turning failures into messages.
 * In ResultFile, claim comes first, then truncate, then write; the lock is taken before anything
 * is emptied, so a refused claim leaves the existing contents alone. Writes go straight to the
 * descriptor, or gather in held_ between holdWrites and writeHeld. The first error stays in error_
 * and blocks later writes until the next claim.
 */
#include "result_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvida {
namespace {

// Opens `path` for writing without following a final link and without blocking on a FIFO, then
// checks what was opened. Returns the descriptor, or -1 with `reason` set.
int openOwnRegularFile(const std::string& path, std::string& reason) {
    // There is no O_TRUNC, because the contents must survive until the checks, and for ResultFile
    // the lock, have succeeded.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        reason = e == ELOOP   ? "it is a symbolic link, which is not followed"
                 : e == ENXIO ? "it is a FIFO, not a regular file"
                              : std::strerror(e);
        return -1;
    }
    // Examining the descriptor rather than the path ensures that the file checked is the one
    // opened.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
    } else if (st.st_nlink > 1) {
        reason = "it has other hard links, which would be overwritten too";
    } else {
        // Writes block as usual from here on.
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that makes no progress would otherwise loop forever; EIO gives callers an errno
        // to report.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ResultFile::claim(const std::string& path) {
    // Held bytes belong to the previous file, so they are flushed before path_ and error_ are
    // replaced.
    close();
    path_ = path;
    error_.clear();
    std::string reason;
    const int fd = openOwnRegularFile(path, reason);
    if (fd < 0) {
        fail(reason);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            error_ = path + " is being written by another job on the same source; wait for it "
                            "to end, or give this job a folder of its own (--output-dir)";
        else
            fail(std::strerror(e));
        return false;
    }
    fd_ = fd;
    return true;
}

bool ResultFile::truncate() {
    holding_ = false;
    held_.clear();
    if (fd_ < 0) return false;
    // ftruncate leaves the offset alone: without the seek, a write after 500 earlier bytes would
    // land at 500, behind a gap of zeros.
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) < 0) {
        fail(std::strerror(errno));
        return false;
    }
    return true;
}

bool ResultFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed()) return false;
    if (!holding_) return writeOut(bytes);
    held_.append(bytes);
    return held_.size() < kHeldLimit || flushHeld();
}

void ResultFile::holdWrites() {
    holding_ = true;
    // The spare 4096 bytes let the append that crosses the limit fit without reallocating: 65500
    // held plus 200 gives 65700, which flushes within the 69632 reserved.
    if (held_.capacity() < kHeldLimit) held_.reserve(kHeldLimit + 4096);
}

bool ResultFile::writeHeld() {
    holding_ = false;
    return flushHeld();
}

bool ResultFile::flushHeld() {
    if (held_.empty()) return !failed();
    const bool ok = fd_ >= 0 && !failed() && writeOut(held_);
    // Cleared even after a failure, so the unwritten bytes are dropped, not retried.
    held_.clear();
    return ok;
}

bool ResultFile::writeOut(std::string_view bytes) {
    if (writeAll(fd_, bytes)) return true;
    fail(std::strerror(errno));
    return false;
}

void ResultFile::close() {
    writeHeld();
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
    fd_ = -1;
}

void ResultFile::fail(const std::string& text) {
    if (error_.empty()) error_ = "cannot write " + path_ + ": " + text;
}

bool prepareScratchFile(const std::string& path, std::string& message) {
    std::string reason;
    const int fd = openOwnRegularFile(path, reason);
    if (fd < 0) {
        message = "cannot write " + path + ": " + reason;
        return false;
    }
    const bool emptied = ftruncate(fd, 0) == 0;
    // Saved at once, since ::close may change errno.
    const int e = errno;
    ::close(fd);
    if (!emptied) message = "cannot write " + path + ": " + std::strerror(e);
    return emptied;
}

} // namespace corvida

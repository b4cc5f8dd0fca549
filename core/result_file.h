#pragma once
// A file a job writes in a folder other users may share: opened without following a link planted
// at its path, refused when it is not a plain regular file of its own, locked for the job so that
// a second job on the same source cannot mix its rows in, and every write checked.

#include <string>
#include <string_view>

namespace corvida {

class ResultFile {
  public:
    ResultFile() = default;
    ~ResultFile() { close(); }
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Opens `path` for writing (creating it), without truncating it yet, and takes an exclusive
    // lock on it. Refuses a symbolic link, anything but a regular file, a file with other hard
    // links, and a file locked by another job. On failure the file is closed and error() says why.
    bool claim(const std::string& path);
    // Empties the claimed file; a failure is kept like a failed write.
    bool truncate();
    // Writes all of `bytes`. The first failure is kept; later writes are dropped.
    bool write(std::string_view bytes);
    // From holdWrites on, writes collect in memory and reach the file together at writeHeld,
    // or whenever kHeldLimit bytes have collected: one system call for many lines that were
    // complete at the same time. Emptying or closing the file ends the hold.
    static constexpr size_t kHeldLimit = size_t{64} << 10;
    void holdWrites();
    bool writeHeld();
    // Releases the lock and closes the file, after writing what is held; the error, if any,
    // stays until the next claim.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return !error_.empty(); }
    // "cannot write PATH: reason", or empty.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    void fail(const std::string& text);
    bool writeOut(std::string_view bytes);
    bool flushHeld();

    int fd_ = -1;
    bool holding_ = false;
    std::string held_;
    std::string path_;
    std::string error_;
};

// Prepares a file that a child program or another part then writes by name: a link planted at
// `path` is refused rather than followed, as is anything but a regular file with no other hard
// links, and the file is left empty. Returns false with `message` set when refused.
bool prepareScratchFile(const std::string& path, std::string& message);

// Writes all of `bytes` to `fd`, resuming after signals. On failure returns false with errno set.
bool writeAll(int fd, std::string_view bytes);

} // namespace corvida

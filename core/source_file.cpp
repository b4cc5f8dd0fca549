/*
 * Screens source paths before a build: checkSourceFile tests a single path on disk, while
 * severalSourcesRefusal looks only at the names of a list. Both report a problem as text for the
 * user.
 */
#include "source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvida {
namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

bool checkSourceFile(const std::string& path, std::string& message) {
    if (path.empty()) {
        message = "the source file name is empty";
        return false;
    }
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes and a dangling one fails
    // here.
    if (stat(path.c_str(), &st) != 0) {
        message = "cannot read the source file " + path + ": " + std::strerror(errno);
        return false;
    }
    // Tested before anything is opened, since opening a FIFO for reading can block until a writer
    // appears.
    if (!S_ISREG(st.st_mode)) {
        message = "the source " + path + " is " + kindOf(st.st_mode) + ", not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxSourceBytes) {
        message = "the source file " + path + " has " + std::to_string(st.st_size) +
                  " bytes, more than the " + std::to_string(kMaxSourceBytes >> 20) +
                  " MiB a source may have";
        return false;
    }
    // stat succeeds without read permission on the file itself, so that is asked for separately.
    if (access(path.c_str(), R_OK) != 0) {
        message = "cannot read the source file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool isAssemblySource(std::string_view path) {
    return path.size() >= 2 && path[path.size() - 2] == '.' &&
           (path.back() == 's' || path.back() == 'S');
}

std::string severalSourcesRefusal(const std::vector<std::string>& sources) {
    // An empty string means no refusal; a single assembly source is therefore accepted, but a.c
    // with b.s is refused.
    if (sources.size() < 2) return {};
    for (const std::string& source : sources)
        if (isAssemblySource(source))
            return source + " is an assembly program: it cannot be built with other sources";
    return {};
}

} // namespace corvida

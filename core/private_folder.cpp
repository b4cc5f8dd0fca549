/*
 * Creates a uniquely named folder under the system's temporary directory when ensure is first
 * called, and removes it with its contents on destruction.
 */
#include "private_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace corvida {

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

bool PrivateFolder::ensure(std::string& error) {
    if (!path_.empty()) return true;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary directory: " + ec.message();
        return false;
    }
    std::string pattern = (base / "corvida-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        error = "cannot create a folder in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = name.data();
    return true;
}

} // namespace corvida

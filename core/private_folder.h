#pragma once
// A folder of the system's temporary directory that belongs to one Loader: its build's
// intermediate files live there, so that any number of jobs can run at once in one working
// directory. The folder and everything in it are removed with the object.

#include <string>

namespace corvida {

class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Creates the folder on first use (mode 0700, a fresh unique name). False with `error` set
    // when it cannot be made.
    bool ensure(std::string& error);

    // Empty until ensure() succeeded.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace corvida

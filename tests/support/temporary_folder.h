#pragma once
// A fresh folder per use, removed afterwards, and small file helpers; without GoogleTest, so
// that tools built from the test sources (lcc_run_c) can use them too.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace corvida::testing {

inline void writeFile(const std::filesystem::path& path, const std::string& text,
                      bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) ::chmod(path.c_str(), 0755);
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines of a text file, without their line ends.
inline std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Under the system's temporary folder, named for the process, a counter and `tag`, so that
// folders made at the same time, by threads or by processes running in parallel, never meet.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string& tag = "") {
        static std::atomic<int> counter{0};
        std::string name =
            "corvida-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (!tag.empty()) name += "-" + tag;
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes `text` to the file `name` in this folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text,
                                bool executable = false) const {
        const std::filesystem::path file = path_ / name;
        writeFile(file, text, executable);
        return file;
    }

  private:
    std::filesystem::path path_;
};

} // namespace corvida::testing

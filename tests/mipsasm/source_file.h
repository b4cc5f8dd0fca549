#pragma once
// Temporary assembly sources and error files for the assembler tests.

#include "mipsasm/mips_assembler.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace corvida::testing {

// A scratch directory of its own per test process, removed at the end.
class ScratchDir {
  public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("corvida-asm-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::string& name, const std::string& text) const {
        std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two entry functions every complete program needs, for sources that test something else.
inline const std::string kEntryPoints = ".text\n__initialize__:\nj $31\nmain:\nj $31\n";

// Assembles `source` and keeps what the error file received.
struct Assembly {
    ScratchDir dir;
    bool ok = false;
    std::string error;

    Assembly(MipsAssembler& assembler, const std::string& source) {
        std::filesystem::path err = dir.path() / "error.txt";
        ok = assembler.assemble(dir.write("lcc.o", source), err);
        error = readFile(err);
    }
};

inline std::string statementError(unsigned line, const std::string& reason,
                                  const std::string& statement) {
    return "\n\nMIPS Assembler error: line " + std::to_string(line) + ": " + reason + " (" +
           statement + ")!!!\n";
}

} // namespace corvida::testing

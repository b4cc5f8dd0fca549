#pragma once
// Reads an assembly source line by line into a caller's fixed buffer.

#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace corvida {

// Longest line the assembler takes, without its line feed (and carriage return).
constexpr std::size_t kMaxLineLength = 255;

class SourceReader {
  public:
    enum class Line { Read, TooLong, End };

    explicit SourceReader(const std::filesystem::path& fileName);
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // Reads the next line into `line` (kMaxLineLength + 1 characters), terminated by '\0'; a
    // carriage return just before the line feed is dropped. A longer line is consumed whole,
    // its first kMaxLineLength characters kept, and reported as TooLong.
    Line next(char* line);

  private:
    std::FILE* file_;
};

} // namespace corvida

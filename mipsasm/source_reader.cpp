/*
 * Hands out a file line by line, owning the stream from construction to destruction; next reads it
 * unchecked, so isOpen must be true first.
 */
#include "source_reader.h"

namespace corvida {

SourceReader::SourceReader(const std::filesystem::path& fileName)
    : file_(std::fopen(fileName.c_str(), "rb")) {}

SourceReader::~SourceReader() {
    if (file_) std::fclose(file_);
}

SourceReader::Line SourceReader::next(char* line) {
    std::size_t length = 0;
    bool sawAny = false;
    bool tooLong = false;
    for (int c = getc_unlocked(file_); c != EOF; c = getc_unlocked(file_)) {
        sawAny = true;
        if (c == '\n') break;
        // A carriage return is held back until it is known not to end the line.
        if (c == '\r') {
            int after = getc_unlocked(file_);
            // A carriage return that is the file's last character is dropped too.
            if (after == '\n' || after == EOF) break;
            std::ungetc(after, file_);
        }
        if (length < kMaxLineLength)
            line[length++] = static_cast<char>(c);
        else
            tooLong = true;
    }
    line[length] = '\0';
    // An empty line still consumed its line feed, so only a read that starts at the end gives End.
    if (!sawAny) return Line::End;
    return tooLong ? Line::TooLong : Line::Read;
}

} // namespace corvida

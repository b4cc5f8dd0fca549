#pragma once
// SHA-256 of a file's bytes, as `sha256sum` prints it, for telling whether shards and sources
// are the ones a manifest describes.

#include <cstdint>
#include <string>

namespace corvida {

// The 64 hexadecimal digits and the file's size; false (with `error` set) when the file cannot
// be read.
bool fileChecksum(const std::string& path, std::string& sha256, uint64_t& size, std::string& error);

} // namespace corvida

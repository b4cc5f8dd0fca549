/*
 * Streams a file through an OpenSSL SHA-256 context in blocks of 64 KiB, so memory use does not
 * grow with the file. The size returned is the number of bytes read and hashed, not one asked of
 * the file system.
 */
#include "file_checksum.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvida {

bool fileChecksum(const std::string& path, std::string& sha256, uint64_t& size,
                  std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        error = "cannot compute a checksum: the SHA-256 digest is unavailable";
        return false;
    }
    size = 0;
    char buffer[1 << 16];
    // A return of 0 means either the end or an error, so ferror decides after the loop. An empty
    // file skips the body and gets the digest of no bytes.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        EVP_DigestUpdate(context.get(), buffer, n);
        size += n;
    }
    if (std::ferror(file.get())) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    sha256.clear();
    // High half first: byte 0xA7 gives 10 and 7, hence "a7".
    for (unsigned int i = 0; i < length; ++i) {
        sha256 += kHex[digest[i] >> 4];
        sha256 += kHex[digest[i] & 15];
    }
    return true;
}

} // namespace corvida

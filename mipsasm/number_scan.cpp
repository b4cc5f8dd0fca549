/*
 * Turns the start of a text into a 32-bit number. The three readers differ only in the base they
 * hand to one scanner, which skips white space, takes at most one sign, settles the base and
 * gathers digits up to the first character that cannot continue the number.
 */
#include "number_scan.h"

namespace corvida {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Above every base in use, so the digit loop's one comparison also stops at foreign
    // characters.
    return 99;
}

bool hasHexPrefix(std::string_view text, std::size_t pos) {
    // A hex digit must follow the x: "0xg" reads as a plain 0 with one character used.
    return pos + 2 < text.size() && text[pos] == '0' &&
           (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digitValue(text[pos + 2]) < 16;
}

// base 0 picks the base from the prefix as the "i" conversion does.
ScannedNumber scan(std::string_view text, int base) {
    ScannedNumber result;
    std::size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (base == 16 || base == 0) {
        if (hasHexPrefix(text, pos)) {
            pos += 2;
            base = 16;
        } else if (base == 0) {
            base = (pos < text.size() && text[pos] == '0') ? 8 : 10;
        }
    }
    uint64_t magnitude = 0;
    std::size_t digits = 0;
    while (pos < text.size() && digitValue(text[pos]) < base) {
        magnitude =
            magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(text[pos]));
        // Masking at each step keeps the next product within 64 bits and the low 32 bits exact.
        if (magnitude > 0xFFFFFFFFu) {
            result.wide = true;
            magnitude &= 0xFFFFFFFFu;
        }
        ++pos;
        ++digits;
    }
    if (digits == 0) return ScannedNumber{};
    uint32_t value = static_cast<uint32_t>(magnitude);
    result.ok = true;
    result.value = negative ? 0u - value : value;
    result.used = pos;
    // A wide magnitude can wrap to 0: -4294967296 yields value 0 yet counts as negative, while -0
    // does not.
    result.negative = negative && (magnitude != 0 || result.wide);
    return result;
}

} // namespace

ScannedNumber scanInteger(std::string_view text) {
    return scan(text, 0);
}
ScannedNumber scanHex(std::string_view text) {
    return scan(text, 16);
}
ScannedNumber scanDecimal(std::string_view text) {
    return scan(text, 10);
}

} // namespace corvida

#pragma once
// Number readers with the conventions of the C library's formatted input, over bounded text.
// Every reader keeps only the low 32 bits of what it reads, so a constant written with more bits
// wraps instead of saturating, and none of them reads past the end of the view.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvida {

struct ScannedNumber {
    bool ok = false;       // at least one digit was read
    uint32_t value = 0;    // low 32 bits of the number, sign applied
    std::size_t used = 0;  // characters consumed, including leading white space and sign
    bool wide = false;     // the magnitude needed more than 32 bits
    bool negative = false; // written with a minus sign and a magnitude other than 0
};

// Signed integer in any base: decimal, octal after a leading 0, hexadecimal after 0x.
ScannedNumber scanInteger(std::string_view text);
// Hexadecimal integer with an optional sign and an optional 0x prefix.
ScannedNumber scanHex(std::string_view text);
// Signed decimal integer.
ScannedNumber scanDecimal(std::string_view text);

} // namespace corvida

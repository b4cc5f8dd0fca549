#include "report_format.h"
#include "report_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace corvida {
namespace {

// One title per field, in the order formatRepRow adds them. A bus is a single column here, since
// its four numbers are printed as one field.
constexpr const char* kRepTitles[kRepColumns] = {
    "I$-Size",     "I$-Line",    "I$-Assoc",  "D$-Size", "D$-Line",    "D$-Assoc", "C-I$-Bus",
    "C-D$-Bus",    "$-M-Bus",    "Voltage",   "C(W)",    "I$(W)",      "D$(W)",    "C-I$-Bus(W)",
    "C-D$-Bus(W)", "$-M-Bus(W)", "M(W)",      "I$-R",    "I$-R-Miss",  "D$-R",     "D$-R-Miss",
    "D$-W",        "D$-W-Miss",  "M-Read",    "M-Write", "Speed(MHz)", "Cycles",   "Power(W)",
    "Time(sec)",   "Energy(J)",  "EnDel(Js)",
};

constexpr const char* kParTitles[kParColumns] = {
    "I$-Size",  "I$-Line", "I$-Assoc", "D$-Size",  "D$-Line",   "D$-Assoc",  "C-I$-Bus",
    "C-D$-Bus", "$-M-Bus", "Voltage",  "Power(W)", "Time(sec)", "Energy(J)", "EnDel(Js)",
};

// The array size is deduced, so one template serves both title lists.
template <size_t N> std::string headerOf(const char* const (&titles)[N]) {
    ReportLine line;
    for (const char* t : titles)
        line.text(t);
    return std::string(line.view());
}

} // namespace

void ReportLine::text(std::string_view s) {
    // Spaces go in front: "Voltage" has 7 characters and gets 7 spaces. No separator is added, so
    // a field of 14 or more touches the one before it.
    size_t pad = s.size() < kFieldWidth ? kFieldWidth - s.size() : 0;
    // A field wider than 14 characters is written whole, as a stream's field width would.
    if (len_ + pad + s.size() > sizeof buf_) return;
    std::memset(buf_ + len_, ' ', pad);
    std::memcpy(buf_ + len_ + pad, s.data(), s.size());
    len_ += pad + s.size();
}

// std::to_chars with a precision writes exactly what printf's "%.4g" writes (the same
// correctly rounded digits, the exponent with at least two digits), for every double.
size_t formatRealByCharconv(double v, char* out) {
    char t[32];
    const size_t n = static_cast<size_t>(
        std::to_chars(t, t + sizeof t, v, std::chars_format::general, 4).ptr - t);
    const char* e = static_cast<const char*>(std::memchr(t, 'e', n));
    if (!e) {
        std::memcpy(out, t, n);
        out[n] = '\0';
        return n;
    }
    // The files always hold three exponent digits.
    const size_t mantissa = static_cast<size_t>(e - t);
    const size_t digits = n - mantissa - 2;
    std::memcpy(out, t, mantissa + 2); // "d.ddde" and the sign
    size_t m = mantissa + 2;
    for (size_t k = digits; k < 3; ++k)
        out[m++] = '0';
    std::memcpy(out + m, e + 2, digits);
    m += digits;
    out[m] = '\0';
    return m;
}

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kPow10[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000,
                               10000000000000000000u};

// The magnitude m * 2^-a divided by 10^s, exactly: the quotient, whether nothing remains, and
// how the remainder compares with half the divisor (-1 below, 0 at, 1 above).
struct Scaled {
    uint64_t quotient;
    bool exact;
    int half;
};

// With m below 2^53, 1 <= a <= 110 and -21 <= s <= 12 every product below fits in 128 bits.
inline Scaled scaledDown(uint64_t m, int a, int s) {
    uint64_t quotient;
    u128 remainder, divisor;
    if (s <= 0) {
        u128 n = u128{m} * kPow10[std::min(-s, 19)];
        if (-s > 19) n *= kPow10[-s - 19];
        quotient = static_cast<uint64_t>(n >> a);
        divisor = u128{1} << a;
        remainder = n & (divisor - 1);
    } else {
        // The whole part divided by 10^s, then the fraction rejoins the remainder.
        const uint64_t whole = m >> a;
        const uint64_t d = kPow10[s];
        quotient = whole / d;
        remainder = u128{whole % d} << a | (m & ((uint64_t{1} << a) - 1));
        divisor = u128{d} << a;
    }
    const u128 twice = remainder << 1;
    return {quotient, remainder == 0, twice < divisor ? -1 : twice > divisor ? 1 : 0};
}

// "00" to "99".
constexpr char kTwoDigits[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";

// What the quick path prints of a value: its sign, then zero, or four digits (the trailing
// zeros not kept) and the decimal exponent.
struct QuickReal {
    bool negative = false, zero = false;
    int exponent = 0, kept = 0;
    char digits[4] = {};
};

// Zero, or four significant digits of a value of magnitude from 2^-58 up to 2^52; false for
// any other value, which the general path takes. The digits come from exact integer
// arithmetic on the value's binary form, rounded half to even.
inline bool quickReal(double v, QuickReal& r) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    r.negative = (bits >> 63) != 0;
    if ((bits << 1) == 0) { // zero of either sign
        r.zero = true;
        return true;
    }
    const int a = 1075 - static_cast<int>(bits >> 52 & 0x7FF); // v = m * 2^-a
    if (a < 1 || a > 110) return false;
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    // The decimal exponent is floor(log10(2^(52 - a))) or one more.
    int exponent = ((52 - a) * 78913) >> 18;
    Scaled q = scaledDown(m, a, exponent - 3);
    if (q.quotient >= 10000) { // one more: the last digit joins the remainder
        const uint64_t last = q.quotient % 10;
        q = {q.quotient / 10, false, last != 5 ? (last > 5 ? 1 : -1) : q.exact ? 0 : 1};
        ++exponent;
    }
    uint64_t digits = q.quotient;
    if (digits < 1000 || digits >= 10000) return false; // the estimate never misses
    if (q.half > 0 || (q.half == 0 && (digits & 1))) ++digits;
    if (digits == 10000) {
        digits = 1000;
        ++exponent;
    }
    std::memcpy(r.digits, kTwoDigits + 2 * (digits / 100), 2);
    std::memcpy(r.digits + 2, kTwoDigits + 2 * (digits % 100), 2);
    r.kept = digits % 1000 == 0 ? 1 : digits % 100 == 0 ? 2 : digits % 10 == 0 ? 3 : 4;
    r.exponent = exponent;
    return true;
}

// How "%.4g" lays the value out: with an exponent, or in plain digits.
inline bool withExponent(const QuickReal& r) {
    return r.exponent < -4 || r.exponent >= 4;
}

// The length of the text writeQuick writes, at most 11.
inline size_t quickLength(const QuickReal& r) {
    const size_t sign = r.negative;
    const size_t kept = static_cast<size_t>(r.kept);
    if (r.zero) return sign + 1;
    if (withExponent(r)) return sign + (kept > 1 ? kept + 1 : 1) + 5; // "d.ddd" "e-007"
    if (r.exponent < 0) return sign + 1 + static_cast<size_t>(-r.exponent) + kept; // "0.00ddd"
    const size_t whole = static_cast<size_t>(r.exponent) + 1;
    return sign + (kept > whole ? kept + 1 : whole); // "dd.dd"
}

// Writes the value as "%.4g" writes it with a three-digit exponent, at p, in copies of fixed
// sizes that may write up to 4 bytes past its end; returns the end.
inline char* writeQuick(const QuickReal& r, char* p) {
    if (r.negative) *p++ = '-';
    if (r.zero) {
        *p = '0';
        return p + 1;
    }
    const char* d = r.digits;
    const int kept = r.kept;
    if (withExponent(r)) {
        p[0] = d[0];
        p[1] = '.';
        std::memcpy(p + 2, d + 1, 3);
        p += kept > 1 ? kept + 1 : 1;
        const int magnitude = r.exponent < 0 ? -r.exponent : r.exponent;
        p[0] = 'e';
        p[1] = r.exponent < 0 ? '-' : '+';
        p[2] = '0';
        std::memcpy(p + 3, kTwoDigits + 2 * magnitude, 2);
        return p + 5;
    }
    if (r.exponent < 0) {
        std::memcpy(p, "0.000", 5);
        p += 1 - r.exponent;
        std::memcpy(p, d, 4);
        return p + kept;
    }
    const int whole = r.exponent + 1;
    std::memcpy(p, d, 4);
    if (kept <= whole) return p + whole;
    p[whole] = '.';
    std::memcpy(p + whole + 1, d + whole, 4 - static_cast<size_t>(whole));
    return p + kept + 1;
}

} // namespace

size_t formatReal(double v, char* out) {
    QuickReal r;
    if (!quickReal(v, r)) return formatRealByCharconv(v, out);
    char* end = writeQuick(r, out);
    *end = '\0';
    return static_cast<size_t>(end - out);
}

namespace {

// A field's text with room for its padding before it: `at` is preceded by kFieldWidth spaces,
// so that the field is one copy of a fixed size.
struct PaddedText {
    char buffer[kFieldWidth + 64];
    char* at = buffer + kFieldWidth;
    PaddedText() { std::memset(buffer, ' ', kFieldWidth); }
};

} // namespace

void ReportLine::padded(const char* at, size_t n) {
    if (n > kFieldWidth) {
        text({at, n});
        return;
    }
    if (len_ + kFieldWidth > sizeof buf_) return;
    std::memcpy(buf_ + len_, at + n - kFieldWidth, kFieldWidth);
    len_ += kFieldWidth;
}

// Fields are written in place where their length is known first, so that no field's text is
// read back while its bytes are still being stored.
void ReportLine::integer(int64_t v) {
    if (v >= 0 && len_ + kFieldWidth <= sizeof buf_) {
        size_t n = 1;
        while (n < kFieldWidth && static_cast<uint64_t>(v) >= kPow10[n])
            ++n;
        if (n < kFieldWidth) {
            char* field = buf_ + len_;
            std::memset(field, ' ', kFieldWidth);
            std::to_chars(field + kFieldWidth - n, field + kFieldWidth, v);
            len_ += kFieldWidth;
            return;
        }
    }
    PaddedText t;
    padded(t.at, static_cast<size_t>(std::to_chars(t.at, t.at + 32, v).ptr - t.at));
}

void ReportLine::real(double v) {
    QuickReal r;
    if (quickReal(v, r) && len_ + kFieldWidth + 4 <= sizeof buf_) {
        char* field = buf_ + len_;
        std::memset(field, ' ', kFieldWidth);
        writeQuick(r, field + kFieldWidth - quickLength(r));
        len_ += kFieldWidth;
        return;
    }
    PaddedText t;
    padded(t.at, formatReal(v, t.at));
}

void ReportLine::bus(int32_t dataWidth, int32_t dataCode, int32_t addrWidth, int32_t addrCode) {
    PaddedText t;
    char* p = std::to_chars(t.at, t.at + 12, dataWidth).ptr;
    *p++ = '(';
    p = std::to_chars(p, p + 12, dataCode).ptr;
    *p++ = ')';
    *p++ = '/';
    p = std::to_chars(p, p + 12, addrWidth).ptr;
    *p++ = '(';
    p = std::to_chars(p, p + 12, addrCode).ptr;
    *p++ = ')';
    padded(t.at, static_cast<size_t>(p - t.at));
}

size_t formatRealByPrintf(double v, char* out) {
    char t[32];
    int n = std::snprintf(t, sizeof t, "%.4g", v);
    const char* e = std::strchr(t, 'e');
    if (!e) {
        std::memcpy(out, t, n + 1);
        return n;
    }
    size_t mantissa = e - t;
    char sign = e[1];
    int exponent = std::atoi(e + 2);
    // The precision cuts t just before the 'e'; the exponent is read as a number and printed again
    // with %03d, so "07" becomes 7 and then "007".
    int m = std::snprintf(out, 32, "%.*se%c%03d", static_cast<int>(mantissa), t, sign, exponent);
    return m;
}

std::string_view repTitle(int i) {
    return kRepTitles[i];
}

std::string_view repHeader() {
    static const std::string header = headerOf(kRepTitles);
    return header;
}

std::string_view parHeader() {
    static const std::string header = headerOf(kParTitles);
    return header;
}

void formatRepRow(const ReportFigures& f, ReportLine& line) {
    writeRepFields(f, line);
}

// With 2 W and 3 s the energy is 6 J and the energy-delay product 2 * 3 * 3 = 18 Js; a clock of
// 100000000 Hz gives 100 MHz.
DerivedFigures deriveFigures(const ReportFigures& f) {
    // The true cycle count: the product lands just below an integer as often as above it.
    return {f.clockHz / 1000000, std::round(f.clockHz * f.time), energyOf(f.totalPower, f.time),
            energyDelayOf(f.totalPower, f.time)};
}

void formatParRow(const Configuration& c, double power, double time, ReportLine& line) {
    writeParFields(c, power, time, line);
}

} // namespace corvida

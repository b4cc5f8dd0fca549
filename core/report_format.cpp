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

template <size_t N> std::string headerOf(const char* const (&titles)[N]) {
    ReportLine line;
    for (const char* t : titles)
        line.text(t);
    return std::string(line.view());
}

} // namespace

void ReportLine::text(std::string_view s) {
    size_t pad = s.size() < kFieldWidth ? kFieldWidth - s.size() : 0;
    // A field wider than 14 characters is written whole, as a stream's field width would.
    if (len_ + pad + s.size() > sizeof buf_) return;
    std::memset(buf_ + len_, ' ', pad);
    std::memcpy(buf_ + len_ + pad, s.data(), s.size());
    len_ += pad + s.size();
}

void ReportLine::integer(int64_t v) {
    char t[32];
    text({t, static_cast<size_t>(std::to_chars(t, t + sizeof t, v).ptr - t)});
}

void ReportLine::real(double v) {
    char t[32];
    text({t, formatReal(v, t)});
}

void ReportLine::bus(int32_t dataWidth, int32_t dataCode, int32_t addrWidth, int32_t addrCode) {
    char t[64];
    char* p = std::to_chars(t, t + 12, dataWidth).ptr;
    *p++ = '(';
    p = std::to_chars(p, p + 12, dataCode).ptr;
    *p++ = ')';
    *p++ = '/';
    p = std::to_chars(p, p + 12, addrWidth).ptr;
    *p++ = '(';
    p = std::to_chars(p, p + 12, addrCode).ptr;
    *p++ = ')';
    text({t, static_cast<size_t>(p - t)});
}

namespace {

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

// The magnitude m * 2^-a divided by 10^s, exactly: the quotient and how the remainder compares
// with half the divisor (-1 below, 0 at, 1 above).
struct Scaled {
    uint64_t quotient;
    int half;
};

int compareHalf(u128 twiceRemainder, u128 divisor) {
    return twiceRemainder < divisor ? -1 : twiceRemainder > divisor ? 1 : 0;
}

// With m below 2^53, 1 <= a <= 110 and -21 <= s <= 13 every product below fits in 128 bits.
Scaled scaledDown(uint64_t m, int a, int s) {
    if (s <= 0) {
        u128 n = u128{m} * kPow10[std::min(-s, 19)];
        if (-s > 19) n *= kPow10[-s - 19];
        const u128 mask = (u128{1} << a) - 1;
        return {static_cast<uint64_t>(n >> a), compareHalf((n & mask) << 1, u128{1} << a)};
    }
    // The whole part divided by 10^s, then the fraction rejoins the remainder.
    const uint64_t whole = m >> a;
    const uint64_t fraction = m & ((uint64_t{1} << a) - 1);
    const uint64_t d = kPow10[s];
    const u128 remainder = (u128{whole % d} << a) | fraction;
    return {whole / d, compareHalf(remainder << 1, u128{d} << a)};
}

// Zero, or four significant digits of a value of magnitude from 2^-58 up to 2^52, written as "%.4g"
// writes them with a three-digit exponent; false for any other value, which the general path takes.
// The digits come from exact integer arithmetic on the value's binary form, rounded half to even.
bool formatRealQuickly(double v, char* out, size_t& length) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char* p = out;
    if (bits >> 63) *p++ = '-';
    if ((bits << 1) == 0) { // zero of either sign
        *p++ = '0';
        *p = '\0';
        length = static_cast<size_t>(p - out);
        return true;
    }
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const int a = 1075 - biased; // v = m * 2^-a
    if (a < 1 || a > 110) return false;
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    // The decimal exponent is floor(log10(2^(52 - a))) or one more.
    int exponent = ((52 - a) * 78913) >> 18;
    Scaled q = scaledDown(m, a, exponent - 3);
    if (q.quotient >= 10000) q = scaledDown(m, a, ++exponent - 3);
    if (q.quotient < 1000 || q.quotient >= 10000) return false; // the estimate never misses
    uint64_t digits = q.quotient;
    if (q.half > 0 || (q.half == 0 && (digits & 1))) ++digits;
    if (digits == 10000) {
        digits = 1000;
        ++exponent;
    }
    char d[4] = {static_cast<char>('0' + digits / 1000), static_cast<char>('0' + digits / 100 % 10),
                 static_cast<char>('0' + digits / 10 % 10), static_cast<char>('0' + digits % 10)};
    int kept = 4; // without the trailing zeros
    while (kept > 1 && d[kept - 1] == '0')
        --kept;
    if (exponent < -4 || exponent >= 4) {
        *p++ = d[0];
        if (kept > 1) {
            *p++ = '.';
            for (int k = 1; k < kept; ++k)
                *p++ = d[k];
        }
        const int magnitude = exponent < 0 ? -exponent : exponent;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = '0';
        *p++ = static_cast<char>('0' + magnitude / 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int k = 0; k < whole; ++k)
            *p++ = d[k];
        if (kept > whole) {
            *p++ = '.';
            for (int k = whole; k < kept; ++k)
                *p++ = d[k];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int k = exponent + 1; k < 0; ++k)
            *p++ = '0';
        for (int k = 0; k < kept; ++k)
            *p++ = d[k];
    }
    *p = '\0';
    length = static_cast<size_t>(p - out);
    return true;
}

} // namespace

size_t formatReal(double v, char* out) {
    size_t n;
    if (formatRealQuickly(v, out, n)) return n;
    return formatRealByCharconv(v, out);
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

DerivedFigures deriveFigures(const ReportFigures& f) {
    // The true cycle count: the product lands just below an integer as often as above it.
    return {f.clockHz / 1000000, std::round(f.clockHz * f.time), energyOf(f.totalPower, f.time),
            energyDelayOf(f.totalPower, f.time)};
}

void formatParRow(const Configuration& c, double power, double time, ReportLine& line) {
    writeParFields(c, power, time, line);
}

} // namespace corvida

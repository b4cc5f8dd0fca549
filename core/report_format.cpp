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

// Zero, or four significant digits of a value of magnitude from 2^-58 up to 2^52, written as
// "%.4g" writes them with a three-digit exponent; false for any other value, which the general
// path takes. The digits come from exact integer arithmetic on the value's binary form, rounded
// half to even.
inline bool formatRealQuickly(double v, char* out, size_t& length) {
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
    char d[4];
    std::memcpy(d, kTwoDigits + 2 * (digits / 100), 2);
    std::memcpy(d + 2, kTwoDigits + 2 * (digits % 100), 2);
    const int kept = digits % 1000 == 0 ? 1 : digits % 100 == 0 ? 2 : digits % 10 == 0 ? 3 : 4;
    if (exponent < -4 || exponent >= 4) {
        p[0] = d[0];
        p[1] = '.';
        std::memcpy(p + 2, d + 1, 3);
        p += kept > 1 ? kept + 1 : 1;
        const int magnitude = exponent < 0 ? -exponent : exponent;
        p[0] = 'e';
        p[1] = exponent < 0 ? '-' : '+';
        p[2] = '0';
        std::memcpy(p + 3, kTwoDigits + 2 * magnitude, 2);
        p += 5;
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(p, d, 4);
        if (kept > whole) {
            p[whole] = '.';
            std::memcpy(p + whole + 1, d + whole, 4 - whole);
            p += kept + 1;
        } else {
            p += whole;
        }
    } else {
        const int zeros = -exponent - 1;
        std::memcpy(p, "0.000", 5);
        p += 2 + zeros;
        std::memcpy(p, d, 4);
        p += kept;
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

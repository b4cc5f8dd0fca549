#include "report_format.h"
#include "report_fields.h"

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

// std::to_chars with a precision writes exactly what printf's "%.4g" writes (the same
// correctly rounded digits, the exponent with at least two digits), without parsing a format
// string; formatRealByPrintf is that printf form, kept as the reference.
size_t formatReal(double v, char* out) {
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

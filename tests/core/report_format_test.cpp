/*
 * Checks the text of the result rows and of the numbers in them, character by character. Numbers
 * come first: formatReal is compared with fixed strings, then with formatRealByPrintf over large
 * sets of chosen and pseudo-random doubles. The row tests either cut a finished line into columns
 * with fields() and compare them with literals, or build the same row again through PrintfLine and
 * compare the whole text. stubRun() supplies one known set of figures that other tests copy and
 * alter. The pseudo-random input comes from fixed seeds, so a failing value comes back on the next
 * run.
 */
#include "core/report_fields.h"
#include "core/report_format.h"

#include "mipsvm/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace corvida {
namespace {

// Splits a line into its 14-character fields, spaces removed.
std::vector<std::string> fields(std::string_view line) {
    // EXPECT, because gtest's ASSERT macros return no value and so need a void function. After a
    // failure the whole fields are still split and a short tail is dropped.
    EXPECT_EQ(line.size() % kFieldWidth, 0u) << line;
    std::vector<std::string> out;
    for (size_t i = 0; i + kFieldWidth <= line.size(); i += kFieldWidth) {
        std::string f(line.substr(i, kFieldWidth));
        // Text is right-aligned, so a field that does not start with a space must be full; a space
        // further in means the columns have slipped.
        EXPECT_TRUE(f.front() == ' ' || f.find(' ') == std::string::npos) << f;
        // A blank field would make substr throw std::out_of_range, so every column must hold some
        // text.
        out.push_back(f.substr(f.find_first_not_of(' ')));
    }
    return out;
}

// Clock in Hz at a supply voltage: 3.3 V gives 2.5 * 2.5 / 3.3 * 1e8, about 189,393,939, which the
// rep row shows in millions as 189.4.
double clockAt(double volts) {
    return (volts - 0.8) * (volts - 0.8) / volts * 1e8;
}

// Decimal exponents from -4 to 3 stay in plain notation and trailing zeros go: 0.000123456 gives
// 0.0001235 and 65.0 gives 65, while 123456 has exponent 5 and gives 1.235e+005.
TEST(ReportFormat, RealsUseFourDigitsAndThreeDigitExponents) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {3.3, "3.3"}, {2.8, "2.8"},           {0.000123456, "0.0001235"}, {3.432e-7, "3.432e-007"},
        {65.0, "65"}, {189.393939, "189.4"},  {123456.0, "1.235e+005"},   {1.5e12, "1.5e+012"},
        {0.0, "0"},   {0.0243692, "0.02437"}, {1e-100, "1e-100"},         {-2.5e-5, "-2.5e-005"},
    };
    for (const Case& c : cases) {
        char out[32];
        size_t n = formatReal(c.value, out);
        EXPECT_EQ(std::string(out, n), c.text) << c.value;
    }
}

// The fast formatter and the general path against the C library's "%.4g" form, byte for byte: exact
// ties at the fourth digit (rounded to even), values just either side of a tie and of a power of
// ten, zeros of both signs, subnormals, the extremes, infinities and NaNs, and random bit patterns.
TEST(ReportFormat, RealsMatchThePrintfFormByteForByte) {
    // 99985 is a tie that stays at the even digit, 9.998e+004; 99995 is a tie that rounds up and
    // carries into the next decade, 1e+005.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0625,
                                  1.0635,
                                  2.5e-3,
                                  0.5,
                                  99995.0,
                                  99985.0,
                                  9999.5,
                                  9998.5,
                                  0.00099995,
                                  1e-5,
                                  1e-4,
                                  1e4,
                                  1e5,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // Ties: k + 0.5 units of the fourth digit, exactly representable for these scales.
    for (int k = 1000; k < 10000; k += 7)
        for (double scale : {1.0, 0.5, 0.25, 1024.0, 1.0 / 1024})
            values.push_back((k + 0.5) * scale);
    for (int e = -320; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, std::numeric_limits<double>::infinity()));
        // Close to the point where rounding carries into the next decade. At e = 308 the product
        // overflows to minus infinity, which the formatters must also agree on.
        values.push_back(-9.9995 * p);
        values.push_back(1.2345 * p);
    }
    // An xorshift generator: the state must not start at zero, or it would stay zero.
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double d;
        // Copies the bits rather than converting the number, so d can be any double, NaNs and
        // subnormals included.
        std::memcpy(&d, &state, sizeof d);
        values.push_back(d);
        // The top 24 bits over a million: 0 to 16.777215.
        values.push_back(static_cast<double>(state >> 40) / 1e6); // figures of everyday size
    }
    for (double v : values) {
        char fast[32], general[32], reference[32];
        const size_t n = formatReal(v, fast);
        const size_t g = formatRealByCharconv(v, general);
        const size_t m = formatRealByPrintf(v, reference);
        // Stops at the first mismatch rather than reporting thousands; hexfloat prints the exact
        // double, which a rounded decimal would hide.
        ASSERT_EQ(std::string(fast, n), std::string(reference, m)) << std::hexfloat << v;
        ASSERT_EQ(std::string(general, g), std::string(reference, m)) << std::hexfloat << v;
        // The returned length leaves out the terminator, which must still be written: a later test
        // compares the buffer as a C string.
        ASSERT_EQ(fast[n], '\0');
    }
}

// Every decade a row's figures reach, where a five-digit midpoint decides the fourth digit: the
// double nearest each midpoint (just above or below it, or on it where it is exact) and its
// neighbours, of both signs, and random values of every binary exponent there and a little past.
TEST(ReportFormat, RealsNearEveryRoundingPointMatchThePrintfForm) {
    std::vector<double> values;
    for (int e = -22; e <= 17; ++e)
        for (int k = 1000; k < 10000; k += 3) {
            char text[32];
            // Appends a 5 to four digits: k = 1234 and e = 0 give "12345e-4", or 1.2345, halfway
            // between 1.234 and 1.235.
            std::snprintf(text, sizeof text, "%d5e%d", k, e - 4);
            const double mid = std::strtod(text, nullptr);
            for (double v : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, 1e300)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    // ldexp changes only the exponent, so these values are exact. Each k ends in 5 because the
    // step is a multiple of 10.
    for (int j = -64; j <= 56; ++j)
        for (int k = 10005; k < 100000; k += 70) // a five-digit tie at scale 1, others beside
            values.push_back(std::ldexp(k, j));
    uint64_t state = 0x2545F4914F6CDD1Du;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Exponent fields 955 to 1089 mean powers of two from -68 to 66, so no zero, subnormal,
        // infinity or NaN comes up here.
        const uint64_t biased = 955 + (state >> 52) % 135;
        const uint64_t bits =
            biased << 52 | (state & ((uint64_t{1} << 52) - 1)) | (state >> 51 & 1) << 63;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
    }
    for (double v : values) {
        char fast[32], reference[32];
        const size_t n = formatReal(v, fast);
        const size_t m = formatRealByPrintf(v, reference);
        ASSERT_EQ(std::string(fast, n), std::string(reference, m)) << std::hexfloat << v;
    }
}

TEST(ReportFormat, HeadersAreExactAndRightAligned) {
    // 31 columns of 14 characters; the par header below has 14 columns, 196 characters. The last
    // rep column therefore starts at 420.
    EXPECT_EQ(repHeader().size(), 434u);
    EXPECT_EQ(parHeader().size(), 196u);
    EXPECT_EQ(repHeader().substr(0, 28), "       I$-Size       I$-Line");
    EXPECT_EQ(repHeader().substr(420), "     EnDel(Js)");
    const std::vector<std::string> rep = fields(repHeader());
    EXPECT_EQ(rep[6], "C-I$-Bus");
    EXPECT_EQ(rep[13], "C-I$-Bus(W)");
    EXPECT_EQ(rep[26], "Cycles");
    EXPECT_EQ(fields(parHeader()),
              (std::vector<std::string>{"I$-Size", "I$-Line", "I$-Assoc", "D$-Size", "D$-Line",
                                        "D$-Assoc", "C-I$-Bus", "C-D$-Bus", "$-M-Bus", "Voltage",
                                        "Power(W)", "Time(sec)", "Energy(J)", "EnDel(Js)"}));
}

// The start-up stub with two one-record functions under the platform's starting configuration.
ReportFigures stubRun() {
    // Value-initialised, so figures not set below, such as memWrites, print as 0.
    ReportFigures f{};
    const int32_t cache[6] = {16384, 16, 1, 16384, 16, 1};
    for (int i = 0; i < 6; ++i)
        f.cache[i] = cache[i];
    for (auto& b : f.bus) {
        // Order within a bus: data width, data code, address width, address code, printed as
        // 32(0)/32(0).
        b[0] = 32;
        b[1] = Bi;
        b[2] = 32;
        b[3] = Bi;
    }
    f.voltage = 3.3;
    const double power[7] = {0.0243692, 0.010456, 0, 0.00406154, 0, 0.00406154, 0.0129969};
    for (int i = 0; i < 7; ++i)
        f.power[i] = power[i];
    f.cacheCounts[0] = 7;
    f.cacheCounts[1] = 2;
    f.memReads = 8;
    f.clockHz = clockAt(3.3);
    // The sum of the seven powers above, to the digits given.
    f.totalPower = 0.0559452;
    // 65 cycles, about 3.432e-7 s. The row's energy is power times time, 1.92e-8, and its last
    // column is energy times time, 6.59e-15.
    f.time = 65 / f.clockHz;
    return f;
}

TEST(ReportFormat, RepRowOfTheStubRun) {
    ReportLine line;
    formatRepRow(stubRun(), line);
    EXPECT_EQ(line.size(), 434u);
    EXPECT_EQ(
        fields(line.view()),
        (std::vector<std::string>{
            "16384",       "16",          "1",        "16384",   "16",      "1",  "32(0)/32(0)",
            "32(0)/32(0)", "32(0)/32(0)", "3.3",      "0.02437", "0.01046", "0",  "0.004062",
            "0",           "0.004062",    "0.013",    "7",       "2",       "0",  "0",
            "0",           "0",           "8",        "0",       "189.4",   "65", "0.05595",
            "3.432e-007",  "1.92e-008",   "6.59e-015"}));
}

TEST(ReportFormat, RepRowShowsTheTrueCycleCount) {
    // Find cycle counts whose time, multiplied back by the clock, lands just below the integer.
    const double clock = clockAt(3.3);
    int found = 0;
    for (int cycles = 3; cycles < 2000 && found < 5; ++cycles) {
        const double t = cycles / clock;
        // Keeps only counts whose product falls short, where cutting off the fraction would print
        // one cycle too few.
        if (clock * t >= cycles) continue;
        ++found;
        ReportFigures f = stubRun();
        f.time = t;
        ReportLine line;
        formatRepRow(f, line);
        char expected[32];
        formatReal(cycles, expected);
        EXPECT_EQ(fields(line.view())[26], expected) << cycles;
    }
    // Without this the test would pass even if the loop had compared nothing.
    EXPECT_GT(found, 0) << "no cycle count that truncation would get wrong";
}

// A line built the straightforward way, one printf per field, for writeRepFields and
// writeParFields.
struct PrintfLine {
    std::string text;
    void field(const char* s) {
        char t[64];
        // The width pads on the left but never cuts, so a longer text widens the row.
        std::snprintf(t, sizeof t, "%14s", s);
        text += t;
    }
    // 64 bits hold both negative int32_t values and the full uint32_t range.
    void integer(int64_t v) { field(std::to_string(v).c_str()); }
    void real(double v) {
        char t[32];
        // Uses the printf form, so that formatReal is not compared with itself.
        formatRealByPrintf(v, t);
        field(t);
    }
    void bus(int32_t dataWidth, int32_t dataCode, int32_t addrWidth, int32_t addrCode) {
        char t[64];
        // Four numbers of up to 11 characters and five signs make at most 49, which fits the
        // buffer.
        std::snprintf(t, sizeof t, "%d(%d)/%d(%d)", dataWidth, dataCode, addrWidth, addrCode);
        field(t);
    }
};

// Whole rows against the printf form, byte for byte: figures of every size a run gives and
// beyond (zeros, negatives, values the quick digits do not cover, counts of every width).
TEST(ReportFormat, RowsMatchTheirPrintfForm) {
    std::mt19937_64 rng(31);
    auto real = [&rng]() -> double {
        switch (rng() % 6) {
        case 0: return 0.0;
        // The shift leaves 53 bits, which a double holds exactly, before scaling down by up to
        // 2^139.
        case 1: return std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 140));
        case 2: return -std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 80));
        case 3: return static_cast<double>(rng() % 100000) / 1000;
        case 4: return std::ldexp(1.0, static_cast<int>(rng() % 200) - 100) * 1.2345;
        default: return std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 40));
        }
    };
    // Shifts by 32 to 63, leaving at most 32 bits down to 1, so that short and long numbers both
    // come up.
    auto count = [&rng]() -> uint32_t { return static_cast<uint32_t>(rng() >> (32 + rng() % 32)); };
    for (int trial = 0; trial < 20000; ++trial) {
        ReportFigures f{};
        for (int32_t& c : f.cache)
            c = static_cast<int32_t>(count());
        // One value in three is an arbitrary 32-bit pattern, often negative and long enough to
        // push a bus past 14 characters. That is why whole lines are compared here and not
        // fields().
        for (auto& b : f.bus)
            for (int32_t& v : b)
                v = static_cast<int32_t>(rng() % 3 == 0 ? rng() : rng() % 40);
        f.voltage = real();
        for (double& p : f.power)
            p = real();
        for (uint32_t& c : f.cacheCounts)
            c = count();
        f.memReads = count();
        f.memWrites = count();
        f.clockHz = real();
        f.totalPower = real();
        f.time = real();
        ReportLine fast;
        formatRepRow(f, fast);
        PrintfLine reference;
        writeRepFields(f, reference);
        ASSERT_EQ(fast.view(), reference.text) << "trial " << trial;

        Configuration c = defaultConfiguration();
        c[DCacheSize] = static_cast<int32_t>(count());
        // Tenths of a volt, 0 to 5.9 V.
        c[SupplyVoltage] = static_cast<int32_t>(rng() % 60);
        const double power = real(), time = real();
        ReportLine par;
        formatParRow(c, power, time, par);
        PrintfLine parReference;
        writeParFields(c, power, time, parReference);
        ASSERT_EQ(par.view(), parReference.text) << "trial " << trial;
    }
}

TEST(ReportFormat, BusFieldsAndMemoryWordsPerColumn) {
    ReportFigures f = stubRun();
    // Only the second bus changes, so column 6 must keep its old text while column 7 shows the
    // new.
    f.bus[1][0] = 16;
    f.bus[1][1] = Gr;
    f.bus[1][3] = In;
    f.memReads = 16;
    // The largest uint32_t: it must print in full, neither as -1 nor rounded to four digits as a
    // real would be.
    f.memWrites = 4294967295u;
    ReportLine line;
    formatRepRow(f, line);
    const std::vector<std::string> cols = fields(line.view());
    EXPECT_EQ(cols[6], "32(0)/32(0)");
    EXPECT_EQ(cols[7], "16(1)/32(2)");
    EXPECT_EQ(cols[23], "16");
    EXPECT_EQ(cols[24], "4294967295");
}

TEST(ReportFormat, ParRowFromAConfiguration) {
    Configuration c = defaultConfiguration();
    c[CpuDBusWidth] = 16;
    c[CpuDBusCode] = Gr;
    c[CpuDBusAddrCode] = In;
    c[SupplyVoltage] = 33;
    ReportLine line;
    // Energy is 0.000123456 * 2 = 0.000246912, shown as 0.0002469; times 2 again it is
    // 0.000493824, shown as 0.0004938.
    formatParRow(c, 0.000123456, 2.0, line);
    EXPECT_EQ(line.size(), 196u);
    EXPECT_EQ(fields(line.view()),
              (std::vector<std::string>{"32768", "16", "1", "32768", "16", "1", "32(0)/32(0)",
                                        "16(1)/32(2)", "32(0)/32(0)", "3.3", "0.0001235", "2",
                                        "0.0002469", "0.0004938"}));
}

} // namespace
} // namespace corvida

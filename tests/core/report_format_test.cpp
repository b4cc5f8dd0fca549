#include "core/report_format.h"

#include "mipsvm/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvida {
namespace {

// Splits a line into its 14-character fields, spaces removed.
std::vector<std::string> fields(std::string_view line) {
    EXPECT_EQ(line.size() % kFieldWidth, 0u) << line;
    std::vector<std::string> out;
    for (size_t i = 0; i + kFieldWidth <= line.size(); i += kFieldWidth) {
        std::string f(line.substr(i, kFieldWidth));
        EXPECT_TRUE(f.front() == ' ' || f.find(' ') == std::string::npos) << f;
        out.push_back(f.substr(f.find_first_not_of(' ')));
    }
    return out;
}

double clockAt(double volts) {
    return (volts - 0.8) * (volts - 0.8) / volts * 1e8;
}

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

TEST(ReportFormat, HeadersAreExactAndRightAligned) {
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
    ReportFigures f{};
    const int32_t cache[6] = {16384, 16, 1, 16384, 16, 1};
    for (int i = 0; i < 6; ++i)
        f.cache[i] = cache[i];
    for (auto& b : f.bus) {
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
    f.totalPower = 0.0559452;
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
    EXPECT_GT(found, 0) << "no cycle count that truncation would get wrong";
}

TEST(ReportFormat, BusFieldsAndMemoryWordsPerColumn) {
    ReportFigures f = stubRun();
    f.bus[1][0] = 16;
    f.bus[1][1] = Gr;
    f.bus[1][3] = In;
    f.memReads = 16;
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
    formatParRow(c, 0.000123456, 2.0, line);
    EXPECT_EQ(line.size(), 196u);
    EXPECT_EQ(fields(line.view()),
              (std::vector<std::string>{"32768", "16", "1", "32768", "16", "1", "32(0)/32(0)",
                                        "16(1)/32(2)", "32(0)/32(0)", "3.3", "0.0001235", "2",
                                        "0.0002469", "0.0004938"}));
}

} // namespace
} // namespace corvida

/*
 * Checks that CSV rows lose nothing: the numbers in a rep row must parse back to the same bits
 * they were written from. awkwardFigures supplies values that are hard to print, formatRepCsvRow
 * turns them into one line, split cuts it at the commas and parse reads the numeric fields back.
 * The par row is built from a configuration, a power and a time, and is compared as whole text.
 */
#include "core/report_csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace corvida {
namespace {

// Empty fields are kept: "a,,b" gives three fields, and an empty line gives one empty field. For
// the last field end is npos, and substr cuts the oversized length to what is left. Quotes have no
// special meaning.
std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(',', start);
        fields.emplace_back(line.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// The check on end makes trailing text fail, so "3.3V" would be reported and not read as 3.3.
double parse(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    EXPECT_EQ(*end, '\0') << s;
    return v;
}

ReportFigures awkwardFigures() {
    ReportFigures f{};
    const int32_t cache[6] = {65536, 64, 16, 128, 4, 1};
    std::copy(std::begin(cache), std::end(cache), f.cache);
    // Each row is number, code, number, code; the CSV shows the codes by name, as in 32,Bi,32,Gr.
    const int32_t bus[3][4] = {{32, Bi, 32, Gr}, {4, In, 8, Bi}, {16, Gr, 32, In}};
    for (int i = 0; i < 3; ++i)
        std::copy(std::begin(bus[i]), std::end(bus[i]), f.bus[i]);
    // Both operands are exact, so the division gives the double nearest to 3.3, which prints as
    // "3.3".
    f.voltage = 33 / 10.0;
    const double power[7] = {0.1 + 0.2, 1.0 / 3, 5e-324, 1e-300, 123456789.125, 0.0, 2.0 / 7};
    std::copy(std::begin(power), std::end(power), f.power);
    const uint32_t counts[6] = {4294967295u, 0, 7, 1, 100000, 3};
    std::copy(std::begin(counts), std::end(counts), f.cacheCounts);
    f.memReads = 12;
    f.memWrites = 4294967295u;
    f.clockHz = 189.4e6 / 3;
    f.totalPower = 0.024370000000000003;
    f.time = 3.4321e-7 / 3;
    return f;
}

TEST(ReportCsv, RepRowReadsBackToTheVeryDoubles) {
    const ReportFigures f = awkwardFigures();
    CsvLine line;
    formatRepCsvRow(f, line);
    const std::vector<std::string> csv = split(line.view());
    // 19 settings (6 cache, 12 bus, 1 voltage) and 21 figures.
    ASSERT_EQ(csv.size(), 40u);
    ASSERT_EQ(split(repCsvHeader()).size(), 40u);
    EXPECT_EQ(
        std::vector<std::string>(csv.begin(), csv.begin() + 19),
        (std::vector<std::string>{"65536", "64", "16", "128", "4", "1", "32", "Bi", "32", "Gr", "4",
                                  "In", "8", "Bi", "16", "Gr", "32", "In", "3.3"}));
    const DerivedFigures d = deriveFigures(f);
    const double expected[21] = {f.power[0],
                                 f.power[1],
                                 f.power[2],
                                 f.power[3],
                                 f.power[4],
                                 f.power[5],
                                 f.power[6],
                                 4294967295.0,
                                 0,
                                 7,
                                 1,
                                 100000,
                                 3,
                                 12,
                                 4294967295.0,
                                 d.speedMHz,
                                 d.cycles,
                                 f.totalPower,
                                 f.time,
                                 d.energy,
                                 d.energyDelay};
    // The figures start at field 19. Comparing bits is stricter than ==, which takes 0.0 and -0.0
    // as equal.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(parse(csv[19 + i])), std::bit_cast<uint64_t>(expected[i]))
            << i << ": " << csv[19 + i];
    // Shortest forms, not fixed digits.
    EXPECT_EQ(csv[19], "0.30000000000000004");
    EXPECT_EQ(csv[21], "5e-324");
    EXPECT_EQ(csv[24], "0");
    EXPECT_EQ(csv[26], "4294967295");
}

TEST(ReportCsv, ParRowAndHeaders) {
    Configuration c = defaultConfiguration();
    // The voltage is held in tenths, so 41 prints as 4.1.
    c[SupplyVoltage] = 41;
    c[MemBusAddrCode] = In;
    CsvLine line;
    formatParCsvRow(c, 0.1, 3e-7, line);
    EXPECT_EQ(line.view(), "32768,16,1,32768,16,1,32,Bi,32,Bi,32,Bi,32,Bi,32,Bi,32,In,4.1,0.1,"
                           "3e-07,3e-08,9e-15");
    const std::vector<std::string> header = split(parCsvHeader());
    ASSERT_EQ(header.size(), 23u);
    EXPECT_EQ(header.front(), "ICacheSize");
    EXPECT_EQ(header[18], "SupplyVoltage");
    EXPECT_EQ(header.back(), "EnergyDelay");
    // Shows that the short text "3e-08" stands for exactly the double that 0.1 * 3e-7 gives, not
    // for a neighbour.
    EXPECT_EQ(std::bit_cast<uint64_t>(parse("3e-08")), std::bit_cast<uint64_t>(0.1 * 3e-7));
}

} // namespace
} // namespace corvida

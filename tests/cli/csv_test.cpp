// --csv through the real executable: every CSV row matches the text row printed beside it, and
// every number is the shortest text of its double.
#include "cli_fixture.h"
#include "core/report_format.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvida {
namespace {

using testing::CliTest;
using testing::readLines;
using testing::Result;

// Keeps empty fields, so n separators give n + 1 fields: "a,,b" becomes "a", "" and "b", and an
// empty line gives one empty field. A missing or extra comma therefore shows up in the field
// counts checked later.
std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(by, start);
        // For the last field end is npos; the huge length is cut at the end of the line by substr.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// The text rows have no separators, so they are cut by width and the padding on the left is
// dropped. A rest shorter than one field is ignored.
std::vector<std::string> textFields(const std::string& line) {
    std::vector<std::string> fields;
    for (size_t i = 0; i + kFieldWidth <= line.size(); i += kFieldWidth) {
        std::string f = line.substr(i, kFieldWidth);
        // Each field needs a visible character: for a blank one the search returns npos and substr
        // throws.
        fields.push_back(f.substr(f.find_first_not_of(' ')));
    }
    return fields;
}

// Reads a CSV number back; it must be the shortest text of that double.
double readBack(const std::string& field) {
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything but the terminator here means
    // trailing text.
    EXPECT_EQ(*end, '\0') << field;
    char shortest[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double.
    // "0.10" would parse to the right value but fail, because the shortest form is "0.1".
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, v);
    EXPECT_EQ(std::string(shortest, r.ptr), field);
    return v;
}

// Rounds a full-precision value the way the text files do, which makes CSV figures comparable with
// their columns as strings.
std::string printed(double v) {
    char t[32];
    return std::string(t, formatReal(v, t));
}

// The order matters to the index arithmetic below: 0 to 5 are the caches, 6 to 17 three buses with
// four columns each, and 18 the voltage.
const char* const kParameters =
    "ICacheSize,ICacheLine,ICacheAssoc,DCacheSize,DCacheLine,DCacheAssoc,CpuIBusWidth,"
    "CpuIBusCode,CpuIBusAddrWidth,CpuIBusAddrCode,CpuDBusWidth,CpuDBusCode,CpuDBusAddrWidth,"
    "CpuDBusAddrCode,MemBusWidth,MemBusCode,MemBusAddrWidth,MemBusAddrCode,SupplyVoltage";

// The 19 parameters of a CSV row against the text row's 10 configuration fields.
void expectSameConfiguration(const std::vector<std::string>& csv,
                             const std::vector<std::string>& text) {
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(csv[i], text[i]);
    // The CSV names a bus code where the text file numbers it. An unknown label becomes "?", which
    // matches no number and so fails the comparison.
    const auto code = [](const std::string& label) {
        return label == "Bi" ? "0" : label == "Gr" ? "1" : label == "In" ? "2" : "?";
    };
    for (int b = 0; b < 3; ++b) {
        // The buses start at columns 6, 10 and 14. The fields 32, Bi, 32, Gr are joined to
        // "32(0)/32(1)", one column of the text row.
        const int c = 6 + 4 * b;
        EXPECT_EQ(csv[c] + "(" + code(csv[c + 1]) + ")/" + csv[c + 2] + "(" + code(csv[c + 3]) +
                      ")",
                  text[6 + b]);
    }
    EXPECT_EQ(printed(readBack(csv[18])), text[9]);
}

TEST_F(CliTest, CsvRowsCarryTheTextRowsAtFullPrecision) {
    program(testing::kHelloProgram);
    // Several codes are selected so that labels other than one default have to be translated.
    const Result r = corvida({"explore", "prog.s", "--csv", "--set", "SupplyVoltage=all", "--set",
                              "CpuDBusCode=all", "--set", "MemBusAddrCode", "Gr,In"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<std::string> rep = readLines(dir_ / "prog.s.rep.txt");
    const std::vector<std::string> repCsv = readLines(dir_ / "prog.s.rep.csv");
    // Rows are paired by index from here on, so a difference in length must end the test.
    ASSERT_EQ(repCsv.size(), rep.size());
    ASSERT_GT(rep.size(), 30u);
    EXPECT_EQ(repCsv[0], std::string(kParameters) +
                             ",CpuPower,ICachePower,DCachePower,CpuIBusPower,CpuDBusPower,"
                             "MemBusPower,MemPower,ICacheReads,ICacheReadMisses,DCacheReads,"
                             "DCacheReadMisses,DCacheWrites,DCacheWriteMisses,MemReads,MemWrites,"
                             "SpeedMHz,Cycles,Power,Time,Energy,EnergyDelay");
    bool sawFraction = false;
    for (size_t row = 1; row < rep.size(); ++row) {
        const std::vector<std::string> csv = split(repCsv[row], ',');
        const std::vector<std::string> text = textFields(rep[row]);
        // 19 parameters and 21 figures. The text row has 31 fields because its configuration takes
        // 10.
        ASSERT_EQ(csv.size(), 40u) << repCsv[row];
        ASSERT_EQ(text.size(), 31u);
        expectSameConfiguration(csv, text);
        // The 21 figures: each prints as the text file's field.
        for (int i = 0; i < 21; ++i) {
            const double v = readBack(csv[19 + i]);
            EXPECT_EQ(printed(v), text[10 + i]) << "row " << row << " figure " << i;
            // Set by any figure in any row, since a single value may happen to be short.
            sawFraction |= csv[19 + i].size() > 6 && csv[19 + i].find('.') != std::string::npos;
        }
    }
    EXPECT_TRUE(sawFraction) << "no figure beyond the text file's four digits";

    const std::vector<std::string> par = readLines(dir_ / "prog.s.par.txt");
    const std::vector<std::string> parCsv = readLines(dir_ / "prog.s.par.csv");
    ASSERT_EQ(parCsv.size(), par.size());
    ASSERT_GT(par.size(), 1u);
    EXPECT_EQ(parCsv[0], std::string(kParameters) + ",Power,Time,Energy,EnergyDelay");
    for (size_t row = 1; row < par.size(); ++row) {
        const std::vector<std::string> csv = split(parCsv[row], ',');
        const std::vector<std::string> text = textFields(par[row]);
        // 19 parameters and the four figures of the front, which follow the configuration in both
        // files.
        ASSERT_EQ(csv.size(), 23u);
        expectSameConfiguration(csv, text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(printed(readBack(csv[19 + i])), text[10 + i]);
    }
}

TEST_F(CliTest, WithoutCsvNoCsvFiles) {
    program(testing::kStubProgram);
    // The exploration must succeed first, or the missing files would prove nothing.
    ASSERT_EQ(corvida({"explore", "prog.s"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "prog.s.rep.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "prog.s.par.csv"));
}

} // namespace
} // namespace corvida

/*
 * Follows result files from disk to the sorted view: rows are written with the program's own
 * formatters, read into a ResultTable with readResultTable and compared cell by cell, as
 * configurations and through ResultTableModel. Columns are stored by kind, with text cells as
 * indices into a list of strings, so the tests check both the number and the text shown for it. A
 * path to a text file may be answered from a CSV file beside it, depending on which is newer. The
 * last test leaves files and models aside and holds sortedRows against the standard library's
 * stable sort.
 */
#include "core/report_format.h"
#include "ui/result_reader.h"
#include "ui/result_table.h"
#include "ui/result_table_model.h"
#include "ui/table_sort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <string>

using namespace corvida;
using namespace corvida::ui;

namespace {

std::string parLine(const Configuration& c, double power, double time) {
    ReportLine line;
    formatParRow(c, power, time, line);
    return std::string(line.view()) + "\n";
}

// Fills one line with figures derived from a few arguments. The three buses differ from each
// other, and so do the seven partial powers, power / 2 down to power / 8, so swapped columns would
// show in the comparison.
std::string repLine(int32_t iSize, double volts, double power, double time, uint32_t reads) {
    ReportFigures f{};
    const int32_t cache[6] = {iSize, 16, 1, 32768, 64, 2};
    std::copy(std::begin(cache), std::end(cache), f.cache);
    const int32_t buses[3][4] = {{32, 0, 32, 0}, {16, 1, 32, 2}, {8, 2, 4, 1}};
    for (int b = 0; b < 3; ++b)
        std::copy(std::begin(buses[b]), std::end(buses[b]), f.bus[b]);
    f.voltage = volts;
    for (int i = 0; i < 7; ++i)
        f.power[i] = power / (i + 2);
    for (uint32_t& count : f.cacheCounts)
        count = reads;
    f.memReads = reads / 3;
    f.memWrites = 7;
    f.clockHz = 1.5e8;
    f.totalPower = power;
    f.time = time;
    ReportLine line;
    formatRepRow(f, line);
    return std::string(line.view()) + "\n";
}

// Departs from the default in four places, the voltage being given in tenths of a volt. The two
// codes get different values, 1 and 2, so a mix-up of the bus columns is noticed.
Configuration sample(int32_t iSize, int32_t volts10) {
    Configuration c = defaultConfiguration();
    c[ICacheSize] = iSize;
    c[CpuDBusCode] = 1;
    c[MemBusAddrCode] = 2;
    c[SupplyVoltage] = volts10;
    return c;
}

// Every field of a fixed-width line, the padding removed.
QStringList fieldsOf(const std::string& line) {
    // Splitting at blanks leaves the line feed attached to the last field, so it is removed
    // afterwards.
    return QString::fromStdString(line).split(' ', Qt::SkipEmptyParts).replaceInStrings("\n", "");
}

} // namespace

class ResultTableTest : public QObject {
    Q_OBJECT
  private:
    // All tests share this directory, which is deleted with the test object. Each test uses its
    // own file names, since a CSV file left beside a text file of the same name could be read in
    // its place.
    QTemporaryDir dir_;
    std::string write(const char* name, const std::string& text) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.data(), qint64(text.size()));
        return path.toStdString();
    }
    // A failed read is logged and the table is returned as it stands, so the failure surfaces in
    // the caller's own checks. Tests that expect a failure call readResultTable directly.
    static ResultTable read(const std::string& path) {
        ResultTable table;
        std::string error;
        if (!readResultTable(path, table, {}, error)) qWarning("%s", error.c_str());
        return table;
    }

  private slots:
    void textCellsReadBackExactlyAsWritten() {
        // The values sit at the edges of the format: a count above the signed 32-bit range, a
        // three-digit exponent, a plain zero and the largest i$ size.
        const std::string rows[] = {repLine(128, 3.3, 0.000123456, 3.432e-7, 5),
                                    repLine(65536, 1.0, 12.5, 1234.5678, 4000000000u),
                                    repLine(1024, 2.8, 1e-100, 0.0, 0)};
        std::string text = std::string(repHeader()) + "\n";
        for (const std::string& r : rows)
            text += r;
        const ResultTable t = read(write("a.rep.txt", text));
        QCOMPARE(t.columns.size(), size_t(kRepColumns));
        QCOMPARE(t.rows, size_t(3));
        QVERIFY(!t.fullPrecision);
        for (size_t r = 0; r < 3; ++r) {
            // The written line is the reference: each cell must come back with the same
            // characters, not just an equal number.
            const QStringList fields = fieldsOf(rows[r]);
            for (int c = 0; c < kRepColumns; ++c)
                QCOMPARE(QString::fromStdString(t.cellText(r, c)), fields[c]);
        }
        // The kind follows from the cells: whole numbers, a bus entry such as 16(1)/32(2) that is
        // no number, and reals.
        QCOMPARE(t.columns[t.column("I$-Size")].kind, ColumnKind::Integer);
        QCOMPARE(t.columns[t.column("C-D$-Bus")].kind, ColumnKind::Text);
        QCOMPARE(t.columns[t.column("Time(sec)")].kind, ColumnKind::Real);
        // The text file holds four significant digits, so 0.000123456 was already rounded to
        // 0.0001235 when written, and reading cannot restore the rest.
        QCOMPARE(t.number(0, t.column("Power(W)")), 0.0001235);
    }

    // Two lines are incomplete: one in the middle with only two fields, and the last, which stops
    // after 30 characters without a line end. Both are skipped, so the row with power 0.25 moves
    // up to index 1.
    void skipsCutLinesAndReadsWindowsLineEnds() {
        const Configuration c = sample(256, 28);
        std::string text = std::string(parHeader()) + "\n" + parLine(c, 0.5, 2e-3) +
                           "           256            16\n" + parLine(c, 0.25, 4e-3) +
                           parLine(c, 9, 9).substr(0, 30); // still being written
        std::string crlf;
        for (char ch : text)
            crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        const ResultTable t = read(write("b.par.txt", crlf));
        QCOMPARE(t.rows, size_t(2));
        QCOMPARE(t.cellText(1, t.column("Power(W)")), std::string("0.25"));

        // A file that is missing is an error with a message, whereas an empty file, checked last,
        // gives a table without columns.
        ResultTable missing;
        std::string error;
        QVERIFY(!readResultTable(dir_.filePath("none.par.txt").toStdString(), missing, {}, error));
        QVERIFY(!error.empty());
        QCOMPARE(read(write("empty.par.txt", "")).columns.size(), size_t(0));
    }

    // The first cell, 12, looks like a number until x arrives in the next row; the column then
    // becomes text and 12 must still be shown as 12. The second column stays numeric, so its
    // 1.5e-003 is shown in a new form.
    void columnTurningToTextKeepsEarlierCellsAsShown() {
        const ResultTable t = read(write("c.txt", "A B\n12 1.5e-003\nx 2\n"));
        QCOMPARE(t.columns[0].kind, ColumnKind::Text);
        QCOMPARE(t.cellText(0, 0), std::string("12"));
        QCOMPARE(t.cellText(1, 0), std::string("x"));
        QCOMPARE(t.cellText(0, 1), std::string("0.0015")); // the result files' own form
    }

    // Writes a configuration, reads it back unchanged and describes it in words: 1024 becomes 1K,
    // code 1 becomes Gr, code 2 becomes In and 41 tenths become 4.1.
    void configurationsInTheDialogsWords() {
        const Configuration c = sample(1024, 41);
        const ResultTable t =
            read(write("d.par.txt", std::string(parHeader()) + "\n" + parLine(c, 1, 1)));
        const TableLayout layout(t);
        QVERIFY(layout.hasConfiguration());
        Configuration back;
        QVERIFY(rowConfiguration(t, layout, 0, back));
        QCOMPARE(back, c);
        const std::string words = describeConfiguration(back);
        QVERIFY2(words.find("i$ size 1K, i$ line 16, i$ assoc 1, d$ size 32K") == 0, words.c_str());
        QVERIFY2(words.find("m-d$ code Gr") != std::string::npos, words.c_str());
        QVERIFY2(words.find("$-m a code In, Supply Voltage 4.1") != std::string::npos,
                 words.c_str());

        // A value outside the parameter table is not a configuration.
        const ResultTable odd = read(
            write("e.par.txt", std::string(parHeader()) + "\n" + parLine(sample(100, 28), 1, 1)));
        QVERIFY(!rowConfiguration(odd, TableLayout(odd), 0, back));
    }

    void csvIsReadInFullPrecisionAndPreferredWhenCurrent() {
        std::string header;
        for (int p = 0; p < kParameterCount; ++p)
            header += std::string(parameterIdentifier(p)) + ",";
        header += "Power,Time,Energy,EnergyDelay\n";
        // Power and time have more digits than the text file's 0.1235 and 3e-7, so the values
        // themselves reveal which file was read.
        const std::string row = "128,16,1,32768,16,1,32,Bi,32,Bi,16,Gr,32,In,32,Bi,32,Bi,2.8,"
                                "0.1234567891234,3.0000000000000004e-07,1,1\n";
        const std::string text = write("f.par.txt", std::string(parHeader()) + "\n" +
                                                        parLine(sample(128, 28), 0.1235, 3e-7));
        // Older than the text file: the text is read.
        QCOMPARE(resultSource(text).reader, &textResultReader());
        const std::string csv = write("f.par.csv", header + row);
        // The time is set explicitly because two files written in quick succession may carry the
        // same time stamp.
        std::filesystem::last_write_time(csv, std::filesystem::last_write_time(text) +
                                                  std::chrono::seconds(1));
        QCOMPARE(resultSource(text).path, csv);
        // The caller still passes the path of the text file; the choice of the CSV file happens
        // inside the reader.
        const ResultTable t = read(text);
        QVERIFY(t.fullPrecision);
        const TableLayout layout(t);
        QCOMPARE(t.number(0, layout.power), 0.1234567891234);
        QCOMPARE(t.cellText(0, layout.time), std::string("3.0000000000000004e-07"));
        Configuration c;
        QVERIFY(rowConfiguration(t, layout, 0, c));
        // The CSV file spells codes as words and the voltage in volts; they come back as the
        // indices 1 for Gr and 2 for In, and as 28 tenths.
        QCOMPARE(c[CpuDBusCode], 1);
        QCOMPARE(c[CpuDBusAddrCode], 2);
        QCOMPARE(c[SupplyVoltage], 28);

        // Five seconds older than the text file, the CSV file no longer counts as current and the
        // text is chosen again.
        std::filesystem::last_write_time(csv, std::filesystem::last_write_time(text) -
                                                  std::chrono::seconds(5));
        QCOMPARE(resultSource(text).path, text);
    }

    // Rows a and c tie at power 2 and must stay in that order in both directions, so descending is
    // not simply ascending reversed.
    void modelSortsByValueTextAndKeepsTiesInFileOrder() {
        std::string text = "Name Power Bus\n";
        text += "a 2 16(1)/32(2)\nb 10 32(0)/32(0)\nc 2 8(2)/4(1)\nd 1e-3 16(1)/32(2)\n";
        auto table = std::make_shared<ResultTable>(read(write("g.txt", text)));
        ResultTableModel model(table);
        auto column = [&](int c) {
            QStringList cells;
            for (int r = 0; r < model.rowCount(); ++r)
                cells << model.index(r, c).data().toString();
            return cells;
        };
        // The order is computed on a pool thread; the rows move when it is done.
        auto sorted = [&](int c, Qt::SortOrder order) {
            // isSorting must be true right after the call, which shows that a sort really began.
            // qWaitFor then runs the event loop, so the finished order can be delivered to the
            // model, and gives up after 20 seconds.
            model.sort(c, order);
            return model.isSorting() && QTest::qWaitFor([&] { return !model.isSorting(); }, 20000);
        };
        QVERIFY(sorted(1, Qt::AscendingOrder)); // 10 sorts after 2: by value, not as text
        QCOMPARE(column(0), QStringList({"d", "a", "c", "b"}));
        QVERIFY(sorted(1, Qt::DescendingOrder));
        QCOMPARE(column(0), QStringList({"b", "a", "c", "d"}));
        // Bus entries are compared as text, character by character, so 16(1)/32(2) comes before
        // 32(0)/32(0) and 8(2)/4(1) is last.
        QVERIFY(sorted(2, Qt::AscendingOrder));
        QCOMPARE(column(0), QStringList({"a", "d", "b", "c"}));
        // Rows keep their file line number in the vertical header.
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 2);
        QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 5);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Power"));
        // A sort asked for while one runs replaces it.
        model.sort(1, Qt::AscendingOrder);
        // The ascending sort started just above must not arrive late and overwrite this order.
        QVERIFY(sorted(1, Qt::DescendingOrder));
        QCOMPARE(column(0), QStringList({"b", "a", "c", "d"}));
    }

    // The pieced sort against the plain one: a stable sort of the numbers by key, the cells that
    // are no number after them in file order.
    void sortedRowsEqualAStableSort() {
        // The fixed seed gives the same tables on every run with the same library, so a failure
        // can be repeated.
        std::mt19937 random(7);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The lengths cover the empty table, a single row, the steps around 16, a large power of
        // two and a large odd count that cannot be cut into equal pieces.
        const struct {
            size_t rows;
            int distinct; // few distinct keys: many ties
            bool withNaN;
        } cases[] = {{0, 1, false},       {1, 1, false},      {15, 3, false},
                     {16, 2, true},       {17, 5, true},      {1000, 7, true},
                     {1000, 1000, false}, {100003, 50, true}, {65536, 2, false}};
        for (const auto& c : cases) {
            ResultTable table;
            table.rows = c.rows;
            table.columns.resize(2);
            table.columns[0].kind = ColumnKind::Real;
            table.columns[1].kind = ColumnKind::Text;
            // A text cell holds an index into this list, so sorting by the stored number would
            // give m, b, z, a.
            table.columns[1].texts = {"m", "b", "z", "a"}; // first-seen order is not alphabetic
            std::uniform_int_distribution<int> key(0, c.distinct - 1), text(0, 3), gap(0, 9);
            for (size_t r = 0; r < c.rows; ++r) {
                // About one cell in ten is no number where withNaN is set. The keys start at -1
                // and rise in steps of 0.25, so three distinct keys are -1, -0.75 and -0.5.
                table.columns[0].values.push_back(
                    c.withNaN && gap(random) == 0 ? nan : key(random) * 0.25 - 1);
                table.columns[1].values.push_back(text(random));
            }
            // The alphabetic place of each entry of texts: a is 0, b is 1, m is 2 and z is 3. It
            // must be changed together with that list.
            const double textRank[4] = {2, 1, 3, 0};
            for (int column : {0, 1})
                for (bool descending : {false, true}) {
                    const std::vector<double>& values = table.columns[size_t(column)].values;
                    auto keyOf = [&](size_t r) {
                        return column == 1 ? textRank[size_t(values[r])] : values[r];
                    };
                    std::vector<size_t> expected(c.rows);
                    std::iota(expected.begin(), expected.end(), size_t{0});
                    // The cells without a number are moved behind the others first and left out of
                    // the sort, since a comparison with NaN is always false and would break the
                    // ordering std::stable_sort requires.
                    auto numbers =
                        std::stable_partition(expected.begin(), expected.end(),
                                              [&](size_t r) { return !std::isnan(keyOf(r)); });
                    // Descending swaps the comparison and does not reverse the result, so ties
                    // keep file order and the cells without a number stay last in both directions.
                    std::stable_sort(expected.begin(), numbers, [&](size_t a, size_t b) {
                        return descending ? keyOf(a) > keyOf(b) : keyOf(a) < keyOf(b);
                    });
                    // Starting at -1 lets a first report of 0 pass. Reports may repeat a value but
                    // not fall or exceed 1000, and the last one must be exactly 1000, even for the
                    // empty table.
                    int last = -1;
                    bool rising = true;
                    SortControl control;
                    control.progress = [&](int permille) {
                        rising = rising && permille >= last && permille <= 1000;
                        last = permille;
                    };
                    QVERIFY2(sortedRows(table, column, descending, control) == expected,
                             qPrintable(QString("%1 rows, column %2, %3")
                                            .arg(c.rows)
                                            .arg(column)
                                            .arg(descending ? "descending" : "ascending")));
                    QVERIFY(rising);
                    QCOMPARE(last, 1000);
                }
            // Stopped, it hands back nothing.
            SortControl stop;
            stop.cancelled = [] { return true; };
            // With no rows the result is empty whether or not the sort was stopped, so that case
            // would prove nothing.
            if (c.rows > 0) QVERIFY(sortedRows(table, 0, false, stop).empty());
        }
    }
};

// The model needs an event loop to receive its finished sorts but no window, so a core application
// is enough.
QTEST_GUILESS_MAIN(ResultTableTest)
#include "result_table_test.moc"

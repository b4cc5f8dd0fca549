/*
 * Checks the path from the text of a result file to what a plot needs: parseReport splits it into
 * titles and rows, timePowerPoints takes the numeric time and power pairs, paretoFront keeps the
 * undominated ones and describeRow turns a row into words. Each point carries the index of its
 * table row, and this link must survive both skipping and sorting. The helpers line and row build
 * the input text, so the tests need no files.
 */
#include "ui/report_table.h"

#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

using namespace corvida::ui;

namespace {

// One line of right-aligned 14-character fields, as the result files hold them.
std::string line(const std::vector<std::string>& fields) {
    // The width 14 is a minimum, so a longer field would push the rest of the line to the right
    // and not be cut to fit.
    std::string text;
    for (const std::string& f : fields) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%14s", f.c_str());
        text += cell;
    }
    return text + "\n";
}

// The order must match the cells of row(): power has index 10 and time index 11.
const std::vector<std::string> kParTitles = {
    "I$-Size",  "I$-Line", "I$-Assoc", "D$-Size",  "D$-Line",   "D$-Assoc",  "C-I$-Bus",
    "C-D$-Bus", "$-M-Bus", "Voltage",  "Power(W)", "Time(sec)", "Energy(J)", "EnDel(Js)"};

// Only i$ size, power and time vary; the other eleven cells are the same in every row.
std::vector<std::string> row(const char* iSize, const char* power, const char* time) {
    return {iSize,         "16",          "1",   "32768", "16", "1", "32(0)/32(0)",
            "16(1)/32(2)", "32(0)/32(0)", "2.8", power,   time, "1", "1"};
}

} // namespace

class ReportTableTest : public QObject {
    Q_OBJECT
  private slots:
    // The line with two of its 14 fields is dropped, as is the blank last line, so the 256 line
    // becomes row 1. The index therefore counts kept rows, not lines of the file.
    void parsesHeaderAndCompleteRows() {
        std::string text = line(kParTitles) + line(row("128", "0.1235", "1.5e-003")) +
                           "         32768            16" /* cut short by an abort */ + "\n" +
                           line(row("256", "2.5e+000", "3")) + "\n";
        ReportTable t = parseReport(text);
        QCOMPARE(t.titles.size(), size_t(14));
        QCOMPARE(t.rows.size(), size_t(2));
        QCOMPARE(t.rows[0][0], std::string("128"));
        QCOMPARE(t.rows[1][7], std::string("16(1)/32(2)"));
        QCOMPARE(t.column("Time(sec)"), 11);
        QCOMPARE(t.column("Cycles"), -1);

        std::vector<TimePowerPoint> points = timePowerPoints(t);
        QCOMPARE(points.size(), size_t(2));
        QCOMPARE(points[0].time, 1.5e-3);
        QCOMPARE(points[0].power, 0.1235);
        QCOMPARE(points[1].power, 2.5);
        QCOMPARE(points[1].row, 1);
    }

    void acceptsWindowsLineEndsAndEmptyText() {
        std::string text = line(kParTitles) + line(row("128", "1", "2"));
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        ReportTable t = parseReport(crlf);
        QCOMPARE(t.rows.size(), size_t(1));
        // The last cell is the one that would keep a carriage return if only the line feed were
        // removed.
        QCOMPARE(t.rows[0][13], std::string("1"));

        QVERIFY(parseReport("").titles.empty());
        QVERIFY(timePowerPoints(parseReport(line(kParTitles))).empty());
    }

    void skipsRowsWithoutNumbersAndTablesWithoutColumns() {
        std::string text = line(kParTitles) + line(row("128", "nan", "1")) +
                           line(row("128", "1", "x")) + line(row("256", "1", "1"));
        std::vector<TimePowerPoint> points = timePowerPoints(parseReport(text));
        QCOMPARE(points.size(), size_t(1));
        // Unlike cut lines, rows with a bad number stay in the table and only yield no point, so
        // the remaining point keeps row index 2.
        QCOMPARE(points[0].row, 2);

        // An out file or any other text has no time and power columns.
        QVERIFY(timePowerPoints(parseReport("hello world\n1 2\n")).empty());
    }

    // Less is better on both axes. In the trade-off row no point beats another in both, so all
    // stay and come out by time 1, 2, 3, which are rows 1, 2, 0.
    void paretoFront_data() {
        QTest::addColumn<QList<QPointF>>("points"); // (time, power) in file order
        QTest::addColumn<QList<int>>("front");      // rows on the front, by ascending time

        QTest::newRow("empty") << QList<QPointF>{} << QList<int>{};
        QTest::newRow("single") << QList<QPointF>{{1, 1}} << QList<int>{0};
        QTest::newRow("dominated in both")
            << QList<QPointF>{{2, 2}, {1, 1}, {3, 3}} << QList<int>{1};
        QTest::newRow("trade-off kept whole")
            << QList<QPointF>{{3, 1}, {1, 3}, {2, 2}} << QList<int>{1, 2, 0};
        QTest::newRow("equal time, lower power wins")
            << QList<QPointF>{{1, 2}, {1, 1}, {2, 0.5}} << QList<int>{1, 2};
        QTest::newRow("equal power, shorter time wins")
            << QList<QPointF>{{2, 1}, {1, 1}} << QList<int>{1};
        // Neither of two equal points beats the other, so file order decides and row 0 stays; the
        // faster point, row 2, comes before it.
        QTest::newRow("duplicates keep the first")
            << QList<QPointF>{{1, 1}, {1, 1}, {0.5, 4}} << QList<int>{2, 0};
        // (2, 4.5) lies between the front's times but is slower and hungrier than (1, 4), so it
        // goes, while (2, 2) at the same time stays.
        QTest::newRow("point between front points but dominated")
            << QList<QPointF>{{1, 4}, {3, 1}, {2, 4.5}, {2, 2}} << QList<int>{0, 3, 1};
    }

    void paretoFront() {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<int>, front);
        std::vector<TimePowerPoint> input;
        // The position in the list serves as the row, so the front can be compared by index.
        for (int i = 0; i < points.size(); ++i)
            input.push_back({points[i].x(), points[i].y(), i});
        // The call below is fully qualified because this slot has the same name and would hide the
        // function.
        QList<int> rows;
        for (const TimePowerPoint& p : corvida::ui::paretoFront(input))
            rows.append(p.row);
        QCOMPARE(rows, front);
    }

    void describesConfigurationPowerAndTime() {
        ReportTable t = parseReport(line(kParTitles) + line(row("128", "0.25", "3e-006")));
        std::string d = describeRow(t, 0);
        QVERIFY(d.find("I$-Size: 128\n") == 0);
        QVERIFY(d.find("C-D$-Bus: 16(1)/32(2)") != std::string::npos);
        // Power and time appear as the file spells them, with the three-digit exponent; the energy
        // columns are left out.
        QVERIFY(d.find("Voltage: 2.8\nPower(W): 0.25\nTime(sec): 3e-006") != std::string::npos);
        QVERIFY(d.find("Energy") == std::string::npos);
        // An index past the last row or below 0 gives an empty text.
        QVERIFY(describeRow(t, 1).empty());
        QVERIFY(describeRow(t, -1).empty());
    }
};

// Nothing here needs a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(ReportTableTest)
#include "report_table_test.moc"

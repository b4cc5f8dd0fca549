#include "ui/plot_window.h"
#include "ui/result_window.h"

#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTest>

using namespace corvida::ui;

namespace {

QByteArray field(const QByteArray& text) {
    return text.rightJustified(14, ' ');
}

// The 31 titles of a rep file's header.
const QList<QByteArray> kRepTitles = {
    "I$-Size",     "I$-Line",    "I$-Assoc", "D$-Size", "D$-Line",    "D$-Assoc", "C-I$-Bus",
    "C-D$-Bus",    "$-M-Bus",    "Voltage",  "C(W)",    "I$(W)",      "D$(W)",    "C-I$-Bus(W)",
    "C-D$-Bus(W)", "$-M-Bus(W)", "M(W)",     "I$-R",    "I$-R-Miss",  "D$-R",     "D$-R-Miss",
    "D$-W",        "D$-W-Miss",  "M-Read",   "M-Write", "Speed(MHz)", "Cycles",   "Power(W)",
    "Time(sec)",   "Energy(J)",  "EnDel(Js)"};

QByteArray repHeader() {
    QByteArray line;
    for (const QByteArray& t : kRepTitles)
        line += field(t);
    return line + "\n";
}

QByteArray repRow(int iSize, double volts, double power, double time) {
    QByteArray line;
    QList<QByteArray> values = {QByteArray::number(iSize),
                                "16",
                                "1",
                                "32768",
                                "16",
                                "1",
                                "32(0)/32(0)",
                                "32(0)/32(0)",
                                "32(0)/32(0)",
                                QByteArray::number(volts)};
    for (int i = 0; i < 17; ++i)
        values << "1";
    values << QByteArray::number(power, 'g', 4) << QByteArray::number(time, 'g', 4) << "1"
           << "1";
    for (const QByteArray& v : values)
        line += field(v);
    return line + "\n";
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(name); }

  private slots:
    void resultWindowShowsTheWholeFileReadOnly() {
        QByteArray text = repHeader() + repRow(128, 3.3, 0.5, 2e-3);
        writeFile(path("fir.c.rep.txt"), text);
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        ResultWindow* w = openResultWindow(&area, path("fir.c.rep.txt"));
        QCOMPARE(w->windowTitle(), path("fir.c.rep.txt"));
        QVERIFY(w->fileRead());
        QCOMPARE(w->view()->toPlainText().toUtf8(), text);
        QVERIFY(w->view()->isReadOnly());
        QVERIFY(QFontInfo(w->view()->font()).fixedPitch());
        QCOMPARE(area.activeSubWindow(), w);

        // The window keeps what it showed; a second request makes a second window.
        writeFile(path("fir.c.rep.txt"), repHeader());
        QCOMPARE(w->view()->toPlainText().toUtf8(), text);
        ResultWindow* again = openResultWindow(&area, path("fir.c.rep.txt"));
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(again->windowTitle(), w->windowTitle());
        QCOMPARE(again->view()->toPlainText().toUtf8(), repHeader());
        QCOMPARE(area.activeSubWindow(), again);

        // Closing a window destroys it; the file stays.
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(QFile::exists(path("fir.c.rep.txt")));
    }

    void missingFileIsExplainedInTheWindow() {
        QMdiArea area;
        ResultWindow* w = openResultWindow(&area, path("error.txt"));
        QCOMPARE(w->windowTitle(), path("error.txt"));
        QVERIFY(!w->fileRead());
        QString shown = w->view()->toPlainText();
        QVERIFY2(shown.contains(path("error.txt")) && shown.contains("could not be opened"),
                 qPrintable(shown));
    }

    void plotMarksAndJoinsTheParetoFront() {
        QByteArray text = repHeader() + repRow(128, 1.0, 0.2, 9e-3) // optimal: least power
                          + repRow(256, 2.0, 0.5, 4e-3)             // optimal
                          + repRow(512, 2.5, 0.6, 5e-3)             // dominated by row 2
                          + repRow(1024, 3.3, 1.5, 1e-3)            // optimal: fastest
                          + repRow(2048, 3.3, 1.6, 1e-3);           // dominated by row 4
        writeFile(path("a.c.rep.txt"), text);
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        PlotWindow* w = openPlotWindow(&area, path("a.c.rep.txt"));
        QCOMPARE(w->windowTitle(), "Plot - " + path("a.c.rep.txt"));
        QCOMPARE(w->allSeries()->count(), 5);
        QCOMPARE(w->frontSeries()->count(), 3);
        QCOMPARE(w->frontSeries()->at(0), QPointF(1e-3, 1.5));
        QCOMPARE(w->frontSeries()->at(2), QPointF(9e-3, 0.2));
        QCOMPARE(w->chartView()->chart()->series().size(), 3); // points, front line, front points
        QVERIFY(w->chartView()->chart()->title().contains("5 configurations, 3 Pareto-optimal"));

        // Pointing at a point shows its configuration; leaving it brings the hint back.
        emit w->allSeries()->hovered(QPointF(5e-3, 0.6), true);
        QString detail = w->detailLabel()->text();
        QVERIFY2(detail.startsWith("Row 3: I$-Size: 512,"), qPrintable(detail));
        QVERIFY(detail.contains("Voltage: 2.5, Power(W): 0.6, Time(sec): 0.005"));
        emit w->frontSeries()->hovered(QPointF(4e-3, 0.5), true);
        QVERIFY(w->detailLabel()->text().startsWith("Row 2 (Pareto-optimal): I$-Size: 256,"));
        emit w->frontSeries()->hovered(QPointF(4e-3, 0.5), false);
        QVERIFY(w->detailLabel()->text().startsWith("Point at"));
    }

    void plotOfAnEmptyOrMissingFileSaysSo() {
        writeFile(path("empty.c.rep.txt"), repHeader());
        QMdiArea area;
        PlotWindow* empty = openPlotWindow(&area, path("empty.c.rep.txt"));
        QCOMPARE(empty->allSeries()->count(), 0);
        QVERIFY(empty->detailLabel()->text().contains("holds no configuration"));
        emit empty->allSeries()->hovered(QPointF(0, 0), true); // nothing to show, no crash
        QVERIFY(empty->detailLabel()->text().startsWith("Point at"));

        PlotWindow* missing = openPlotWindow(&area, path("missing.c.rep.txt"));
        QCOMPARE(missing->allSeries()->count(), 0);
        QVERIFY(missing->detailLabel()->text().contains("could not be opened"));
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"

/*
 * Drives the result and plot windows through Qt Test with small report files written to a
 * temporary folder. Free helpers build the text of rep and par rows and wait for background work;
 * the test class writes files with them, opens a window on a path, and checks titles, cells,
 * series, axes and exports. Loading, sorting and laying out finish later than the call that starts
 * them, so a test waits on the matching state before it reads results. The expected numbers are
 * derived from the rows each test writes, so changing a row means changing the checks that follow
 * it.
 */
#include "core/report_format.h"
#include "rep_rows.h"
#include "ui/plot_view.h"
#include "ui/plot_window.h"
#include "ui/result_table_model.h"
#include "ui/result_window.h"
#include "ui/table_panel.h"
#include "ui/text_lines.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLogValueAxis>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <cmath>

using namespace corvida;
using namespace corvida::ui;

namespace {

using test::repRow;

// Builds one par line from the default configuration with two fields replaced. The voltage field
// holds tenths of a volt, so 3.3 is stored as 33; lround keeps a product that lands just under a
// whole number from being cut to the value below.
QByteArray parRow(int iSize, double volts, double power, double time) {
    Configuration c = defaultConfiguration();
    c[ICacheSize] = iSize;
    c[SupplyVoltage] = static_cast<int32_t>(std::lround(volts * 10));
    ReportLine line;
    formatParRow(c, power, time, line);
    return QByteArray(line.view().data(), qsizetype(line.view().size())) + "\n";
}

QByteArray header(std::string_view h) {
    return QByteArray(h.data(), qsizetype(h.size())) + "\n";
}

// The helper has to return void, because a failing QVERIFY expands to a bare return. It leaves
// just this helper, not the calling test. The file is flushed and closed when f goes out of scope,
// so a window opened afterwards reads the complete contents.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A null series gives an empty list, so a comparison with expected points fails with a message
// instead of dereferencing null.
QList<QPointF> pointsOf(QScatterSeries* s) {
    return s ? s->points() : QList<QPointF>{};
}

// Waits until the plot shows its current options (each change is laid out on a pool thread).
bool laidOut(PlotWindow* w) {
    // qWaitFor keeps processing events while it polls, which lets results from another thread be
    // delivered. It gives false after 20 seconds, and the callers' QVERIFY turns that into a
    // failure.
    return QTest::qWaitFor([w] { return w->isLaidOut(); }, 20000);
}

// Waits until the table's rows are in the order last asked for.
bool sorted(ResultTableModel* model) {
    return QTest::qWaitFor([model] { return !model->isSorting(); }, 60000);
}

// Whether `step` is 1, 2, 2.5 or 5 times a power of ten.
bool roundStep(double step) {
    // The scale is the power of ten at or below the step: for 0.25 the logarithm is about -0.6,
    // its floor -1, the scale 0.1 and the ratio 2.5. The 10.0 among the multiples catches a step
    // that rounding left just under a power of ten. A zero or negative step ends in NaN, matches
    // nothing and gives false.
    const double scale = std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(step / scale - m) < 1e-9) return true;
    return false;
}

} // namespace

// Qt Test runs each private slot as a test of its own on one shared object. The tests therefore
// share a folder and keep apart by using different base names; a new test needs a name of its own,
// and error.txt and missing.c must stay unwritten.
class WindowsTest : public QObject {
    Q_OBJECT
  private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(name); }

    // Five configurations; the par file lists three of them as the exploration found them.
    void writeExploration(const char* base) {
        writeFile(path(base) + ".rep.txt",
                  header(repHeader()) + repRow(128, 1.0, 0.2, 9e-3) + repRow(256, 2.0, 0.5, 4e-3) +
                      repRow(512, 2.5, 0.6, 5e-3) + repRow(1024, 3.3, 1.5, 1e-3) +
                      repRow(2048, 3.3, 1.6, 1e-3));
        // The times here run 1, 9, 4 ms, deliberately out of order, so a plot that kept the file's
        // order would fail the check on the joining line's points.
        writeFile(path(base) + ".par.txt", header(parHeader()) + parRow(1024, 3.3, 1.5, 1e-3) +
                                               parRow(128, 1.0, 0.2, 9e-3) +
                                               parRow(256, 2.0, 0.5, 4e-3));
    }
    PlotWindow* openPlot(QMdiArea& area, const char* base) {
        // Just the rep path is passed on; the par and front files written beside it under the same
        // base name are picked up from it. Loading also counts as finished for a file that is
        // missing, so null here means a timeout.
        PlotWindow* w = openPlotWindow(&area, plotSourcesFor(path(base) + ".rep.txt"));
        if (!QTest::qWaitFor([w] { return w->isLoaded(); }, 20000)) return nullptr;
        return w;
    }

  private slots:
    void resultWindowShowsTheWholeFileReadOnly() {
        QByteArray text = header(repHeader()) + repRow(128, 3.3, 0.5, 2e-3);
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
        writeFile(path("fir.c.rep.txt"), header(repHeader()));
        QCOMPARE(w->view()->toPlainText().toUtf8(), text);
        ResultWindow* again = openResultWindow(&area, path("fir.c.rep.txt"));
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(again->windowTitle(), w->windowTitle());
        QCOMPARE(again->view()->toPlainText().toUtf8(), header(repHeader()));
        QCOMPARE(area.activeSubWindow(), again);

        // Closing a window destroys it; the file stays.
        again->close();
        // Deletion on close is deferred through a posted event. Delivering that event here makes
        // sure the destructor has run before the checks on the remaining window and the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(QFile::exists(path("fir.c.rep.txt")));
    }

    void missingFileIsExplainedInTheWindow() {
        QMdiArea area;
        ResultWindow* w = openResultWindow(&area, path("error.txt"));
        QCOMPARE(w->windowTitle(), path("error.txt"));
        QVERIFY(!w->fileRead());
        QVERIFY(!w->tablePanel());
        QString shown = w->view()->toPlainText();
        QVERIFY2(shown.contains(path("error.txt")) && shown.contains("could not be opened"),
                 qPrintable(shown));
    }

    void tableSortsOnAHeaderClickAndHidesColumns() {
        writeExploration("sort");
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        ResultWindow* w = openResultWindow(&area, path("sort.rep.txt"));
        TablePanel* panel = w->tablePanel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitFor([panel] { return panel->isLoaded(); }, 20000));
        QTableView* view = panel->view();
        QCOMPARE(view->model()->rowCount(), 5);
        QCOMPARE(view->model()->columnCount(), kRepColumns);
        const int power = 27;
        QCOMPARE(view->model()->headerData(power, Qt::Horizontal).toString(), QString("Power(W)"));
        // Reads the cells through the view's model, so the list is in the order the rows are
        // shown, not in file order.
        auto powers = [&] {
            QStringList cells;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                cells << view->model()->index(r, power).data().toString();
            return cells;
        };
        // The file already lists the powers in ascending order. The first click, which sorts
        // ascending, must therefore leave the list as it is, and the second must reverse it.
        QCOMPARE(powers(), QStringList({"0.2", "0.5", "0.6", "1.5", "1.6"}));
        // The click needs real geometry: the panel must be the current tab, and the column has to
        // be scrolled into view and the events processed before its position is read. Otherwise
        // the computed point could miss the section.
        w->tabs()->setCurrentWidget(panel);
        QHeaderView* top = view->horizontalHeader();
        view->scrollTo(view->model()->index(0, power));
        QCoreApplication::processEvents();
        const QPoint section(top->sectionViewportPosition(power) + top->sectionSize(power) / 2,
                             top->height() / 2);
        QCOMPARE(top->logicalIndexAt(section), power);
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, section);
        QVERIFY(sorted(panel->model()));
        QCOMPARE(powers(), QStringList({"0.2", "0.5", "0.6", "1.5", "1.6"}));
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, section);
        // Sorting runs apart from the click, so it must be seen as under way right after it.
        // Reading the cells before it ends could give the old order.
        QVERIFY(panel->model()->isSorting());
        QVERIFY(sorted(panel->model()));
        QVERIFY(panel->sortBar()->isHidden());
        QCOMPARE(powers(), QStringList({"1.6", "1.5", "0.6", "0.5", "0.2"}));
        // The vertical header still names each row's line in the file.
        QCOMPARE(view->model()->headerData(0, Qt::Vertical).toInt(), 6);

        panel->setColumnShown(3, false);
        QVERIFY(view->isColumnHidden(3));
        panel->setColumnShown(3, true);
        QVERIFY(!view->isColumnHidden(3));
        // The out file has no table.
        writeFile(path("sort.out.txt"), "hello\n");
        QVERIFY(!openResultWindow(&area, path("sort.out.txt"))->tablePanel());
    }

    void largeRepFileOpensWithoutBlockingTheEventLoop() {
        // A rep file of a size where reading on the interface thread would freeze it.
        constexpr int kRows = 150000;
        {
            // The inner scope closes the file, and so flushes its last bytes, before a window
            // opens it.
            QFile f(path("large.rep.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(header(repHeader()));
            QByteArray block;
            for (int r = 0; r < kRows; ++r) {
                block += repRow(128 << (r % 10), 1.0 + (r % 32) / 10.0, 0.001 * (r % 997 + 1),
                                1e-3 * (r % 89 + 1));
                // Writes in pieces of about 1 MiB, so the whole text is not held in memory.
                if (block.size() > (1 << 20)) f.write(block), block.clear();
            }
            f.write(block);
        }
        QMdiArea area;
        area.resize(900, 600);
        area.show();
        int ticks = 0, ticksWhileLoading = 0;
        QSet<int> progressSeen;
        TablePanel* panel = nullptr;
        QTimer timer;
        // The timer fires just when the event loop gets to run, so ticks counted while the panel
        // is still loading prove that the loop was not blocked. The panel pointer is null until
        // the window is open, hence the test for it.
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (panel && !panel->isLoaded()) ++ticksWhileLoading;
        });
        timer.start(5);
        ResultWindow* w = openResultWindow(&area, path("large.rep.txt"));
        panel = w->tablePanel();
        QVERIFY(panel);
        connect(panel->progressBar(), &QProgressBar::valueChanged,
                [&](int v) { progressSeen.insert(v); });
        // Back on the interface thread before the table is read: the read runs elsewhere.
        QVERIFY(!panel->isLoaded());
        // A file of this size is shown through the line model instead of the plain text view,
        // which is absent.
        QVERIFY(!w->view());
        QVERIFY(w->linesView());
        QVERIFY(QTest::qWaitFor([panel] { return panel->isLoaded(); }, 90000));
        QVERIFY(QTest::qWaitFor([w] { return w->linesView()->linesModel()->isReady(); }, 90000));
        QVERIFY2(ticksWhileLoading >= 2, qPrintable(QString::number(ticksWhileLoading)));
        QVERIFY(!progressSeen.isEmpty());
        QCOMPARE(panel->model()->rowCount(), kRows);
        TextLinesModel* lines = w->linesView()->linesModel();
        // One line more than the rows, for the header; the final line end does not add an empty
        // line. Index 1 is thus the row made with r = 0.
        QCOMPARE(lines->rowCount(), kRows + 1);
        QCOMPARE(lines->line(1).toUtf8() + "\n", repRow(128, 1.0, 0.001, 1e-3));
        // Sorting a large table stays a permutation of its rows.
        panel->model()->sort(28, Qt::DescendingOrder);
        QVERIFY(sorted(panel->model()));
        // Column 28 is the time in seconds, and its largest value is 89 times 1e-3.
        QCOMPARE(panel->model()->index(0, 28).data().toString(), QString("0.089"));
    }

    void plotMarksTheRowsOfTheParFile() {
        writeExploration("a");
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        PlotWindow* w = openPlot(area, "a");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Plot - " + path("a.rep.txt"));
        QCOMPARE(w->set(PointSet::All).points.size(), size_t(5));
        QCOMPARE(pointsOf(w->allSeries().at(0)).size(), 5);
        // Exactly the par rows, in ms and W, ordered by time for the line that joins them.
        QCOMPARE(pointsOf(w->paretoSeries()), QList<QPointF>({{1, 1.5}, {4, 0.5}, {9, 0.2}}));
        QVERIFY(!w->exactSeries());
        QVERIFY(w->chart()->title().contains("5 configurations, 3 Pareto-optimal"));

        // Round ticks in readable units.
        auto* time = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Horizontal).value(0));
        auto* power = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(time && power);
        QCOMPARE(time->titleText(), QString("Execution time (ms)"));
        QCOMPARE(power->titleText(), QString("Total power (W)"));
        for (QValueAxis* axis : {time, power}) {
            // The tick count includes both ends, so n ticks span n - 1 steps: 0 to 10 with 6 ticks
            // has a step of 2. The remainder check then asks that the axis starts on a multiple of
            // that step.
            const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            QVERIFY2(roundStep(step), qPrintable(QString::number(step)));
            QVERIFY(std::abs(std::remainder(axis->min(), step)) < step * 1e-9);
        }

        // The legend names every set once; the joining line and the selection mark are not in it.
        QStringList legend;
        // Markers become visible once the legend has been laid out.
        QVERIFY(QTest::qWaitFor(
            [w] { return w->chart()->legend()->markers().value(0)->isVisible(); }, 5000));
        for (QLegendMarker* m : w->chart()->legend()->markers())
            if (m->isVisible()) legend << m->label();
        QCOMPARE(legend, QStringList({"All configurations (5)", "Pareto-optimal (3)"}));

        // Hover describes the configuration in the dialog's words; a click keeps it.
        emit w->allSeries().at(0)->hovered(QPointF(5, 0.6), true);
        QString detail = w->detailLabel()->text();
        QVERIFY2(detail.startsWith("Configuration (rep line 4): time 5 ms, power 0.6 W"),
                 qPrintable(detail));
        QVERIFY2(detail.contains("i$ size 512, i$ line 16,") &&
                     detail.contains("Supply Voltage 2.5"),
                 qPrintable(detail));
        emit w->paretoSeries()->clicked(QPointF(4, 0.5));
        QVERIFY(w->detailLabel()->text().startsWith("Selected: Pareto-optimal (par line 4)"));
        emit w->paretoSeries()->hovered(QPointF(4, 0.5), false);
        QVERIFY(w->detailLabel()->text().startsWith("Selected: "));
    }

    void plotScalesColoursZoomsAndExports() {
        writeExploration("b");
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        PlotWindow* w = openPlot(area, "b");
        QVERIFY(w);

        w->setLogScale(true);
        QVERIFY(laidOut(w));
        // The axes are fetched again after each change of scale, because the axis is of another
        // type. Times from 1 to 9 ms fit in the single decade from 1 to 10.
        auto* logTime = qobject_cast<QLogValueAxis*>(w->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(logTime);
        QCOMPARE(logTime->min(), 1.0);
        QCOMPARE(logTime->max(), 10.0);
        QCOMPARE(pointsOf(w->paretoSeries()).size(), 3);
        w->setLogScale(false);
        QVERIFY(laidOut(w));
        QVERIFY(qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Horizontal).value(0)));

        // Colour by voltage: one series per value, lowest first.
        QVERIFY(w->colourByBox()->findData(int(SupplyVoltage)) > 0);
        QCOMPARE(w->colourByBox()->findData(int(DCacheSize)), -1); // it never varies
        w->setColourBy(SupplyVoltage);
        QVERIFY(laidOut(w));
        // The five rows have four voltages, 1.0, 2.0, 2.5 and 3.3; the last is shared by two rows,
        // which gives the (2) in its name.
        QCOMPARE(w->allSeries().size(), size_t(4));
        QCOMPARE(w->allSeries().front()->name(), QString("Supply Voltage 1.0 (1)"));
        QCOMPARE(w->allSeries().back()->name(), QString("Supply Voltage 3.3 (2)"));
        QCOMPARE(pointsOf(w->paretoSeries()).size(), 3);

        // Zoom with the wheel, then reset.
        auto* time = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Horizontal).value(0));
        const double before = time->max() - time->min();
        w->chartView()->zoomAround(w->chartView()->mapFromScene(w->chart()->plotArea().center()),
                                   0.5);
        // A factor of 0.5 should halve the span; the limit of 0.6 leaves some slack.
        QVERIFY(time->max() - time->min() < before * 0.6);
        w->resetZoom();
        QCOMPARE(time->max() - time->min(), before);

        QVERIFY(w->exportImage(path("plot.png")));
        QImage image(path("plot.png"));
        QCOMPARE(image.size(), w->chartView()->size());
        QVERIFY(w->exportImage(path("plot.svg")));
        QFile svg(path("plot.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
        QVERIFY(w->exportCsv(path("plot.csv")));
        QFile csv(path("plot.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QVERIFY(lines[0].startsWith("Set,ICacheSize,ICacheLine,"));
        QCOMPARE(lines.size(), 1 + 5 + 3 + 1); // header, rep rows, par rows, final line end
        // Index 0 is the header and 1 to 5 are the rep rows, so index 6 is the first par row: size
        // 1024 written as 1K, 3.3 V, 1.5 W. The time is in seconds here, 0.001, although the plot
        // shows it as 1 ms.
        QVERIFY2(lines[6].startsWith("pareto,1K,16,1,32K,16,1,32,Bi,") &&
                     lines[6].endsWith(",3.3,1.5,0.001"),
                 lines[6].constData());
    }

    void plotOfManyConfigurationsIsThinnedButCountsThemAll() {
        QByteArray text = header(repHeader());
        for (int r = 0; r < 30000; ++r)
            text += repRow(128 << (r % 10), 1.0 + (r % 32) / 10.0, 0.01 + (r % 173) * 0.003,
                           1e-3 + (r % 191) * 1e-5);
        writeFile(path("many.rep.txt"), text);
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        PlotWindow* w = openPlot(area, "many");
        QVERIFY(w);
        QCOMPARE(w->set(PointSet::All).points.size(), size_t(30000));
        QCOMPARE(w->allSeries().at(0)->name(),
                 QLocale().toString(30000).prepend("All configurations (") + ")");
        // The set keeps all 30000 points while the series draws at most 8000. The lower bound
        // guards against thinning away too much.
        const int drawn = w->allSeries().at(0)->count();
        QVERIFY2(drawn > 1000 && drawn <= 8000, qPrintable(QString::number(drawn)));
        QVERIFY(w->chart()->title().contains("thinned"));
        // Coloured, the series share the budget.
        w->setColourBy(ICacheSize);
        QVERIFY(laidOut(w));
        int total = 0;
        for (QScatterSeries* s : w->allSeries())
            total += s->count();
        QVERIFY2(total <= 8000, qPrintable(QString::number(total)));
        // The sizes are 128 shifted by 0 to 9, so colouring by them gives ten series, which
        // together must stay within the same 8000 points.
        QCOMPARE(w->allSeries().size(), size_t(10));
    }

    void plotAfterASimulationClaimsNoFront() {
        writeFile(path("s.rep.txt"),
                  header(repHeader()) + repRow(128, 1.0, 0.2, 9e-3) + repRow(256, 2.0, 0.5, 4e-3));
        writeFile(path("s.par.txt"), header(parHeader())); // a simulation writes no par line
        QMdiArea area;
        PlotWindow* w = openPlot(area, "s");
        QVERIFY(w);
        QVERIFY(!w->paretoSeries());
        QVERIFY(w->chart()->title().contains("2 configurations (no front computed)"));

        // A front file written after the rep file is the exact front.
        writeFile(path("s.front.txt"), header(parHeader()) + parRow(256, 2.0, 0.5, 4e-3));
        // A second window is opened so that the files are read after the front has been written.
        PlotWindow* withFront = openPlot(area, "s");
        QVERIFY(withFront);
        // The power of 0.5 W is expected as 500, in milliwatts, whereas the exploration that
        // reaches 1.6 W is plotted in watts. A check on point values has to follow the unit of the
        // axis.
        QCOMPARE(pointsOf(withFront->exactSeries()), QList<QPointF>({{4, 500}}));
        QVERIFY(withFront->chart()->title().contains("1 on the exact front"));
    }

    void plotOfAnEmptyOrMissingFileSaysSo() {
        writeFile(path("empty.c.rep.txt"), header(repHeader()));
        QMdiArea area;
        PlotWindow* empty = openPlot(area, "empty.c");
        QVERIFY(empty);
        // The series exists even without points, which is what lets the hover below be emitted.
        QCOMPARE(pointsOf(empty->allSeries().at(0)).size(), 0);
        QVERIFY(empty->detailLabel()->text().contains("holds no configuration"));
        emit empty->allSeries().at(0)->hovered(QPointF(0, 0), true); // nothing to show, no crash
        QVERIFY(empty->detailLabel()->text().startsWith("Point at"));

        PlotWindow* missing = openPlot(area, "missing.c");
        QVERIFY(missing);
        QVERIFY(missing->detailLabel()->text().contains("could not be opened"));
    }
};

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"

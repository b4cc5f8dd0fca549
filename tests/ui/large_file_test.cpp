// A rep file of a million rows in the workbench: the plot and a sort of the table run on pool
// threads while the interface keeps handling events. The longest pause of the event loop is
// printed as a figure (machines are shared and noisy: no timed assertion).

#include "core/report_format.h"
#include "rep_rows.h"
#include "ui/plot_layout.h"
#include "ui/plot_window.h"
#include "ui/result_table_model.h"
#include "ui/result_window.h"
#include "ui/table_panel.h"
#include "ui/table_sort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QScatterSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace corvida;
using namespace corvida::ui;

namespace {

constexpr int kRows = 1000000;

using test::repRow;

// Ticks a timer every 5 ms and keeps the ticks that arrived while `busy` held and the longest
// time between two ticks of which the first saw it hold (so the pause in which the work ends
// counts too).
class LoopWatch : public QObject {
  public:
    explicit LoopWatch(std::function<bool()> busy) : busy_(std::move(busy)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 gap = clock_.restart();
            if (wasBusy_) longest_ = std::max(longest_, gap);
            wasBusy_ = busy_();
            if (wasBusy_) ++ticks_;
        });
        clock_.start();
        timer_.start(5);
    }
    int ticks() const { return ticks_; }
    qint64 longestGapMs() const { return longest_; }

  private:
    std::function<bool()> busy_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool wasBusy_ = false;
    int ticks_ = 0;
    qint64 longest_ = 0;
};

} // namespace

class LargeFileTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;

  private slots:
    void millionRowsPlotAndSortWithoutBlockingTheEventLoop() {
        const QString rep = dir_.filePath("million.rep.txt");
        {
            QFile f(rep);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const std::string_view h = repHeader();
            f.write(h.data(), qsizetype(h.size()));
            f.write("\n");
            QByteArray block;
            for (int r = 0; r < kRows; ++r) {
                const double power = 0.001 * (r % 9973 + 1);
                block +=
                    repRow(128 << (r % 10), 1.0 + (r % 24) / 10.0, power, 1e-4 * (r % 7919 + 1));
                if (block.size() > (1 << 22)) f.write(block), block.clear();
            }
            f.write(block);
        }
        QMdiArea area;
        area.resize(1200, 800);
        area.show();

        // The plot: read, laid out and handed to the chart.
        PlotWindow* plot = nullptr;
        {
            LoopWatch watch([&] { return plot && !plot->isLoaded(); });
            QElapsedTimer clock;
            clock.start();
            plot = openPlotWindow(&area, plotSourcesFor(rep));
            const qint64 back = clock.elapsed();
            QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 600000));
            qInfo("plot of %d rows: window back after %lld ms, drawn after %lld ms; %d ticks, "
                  "longest event-loop gap %lld ms",
                  kRows, back, clock.elapsed(), watch.ticks(), watch.longestGapMs());
            QVERIFY2(watch.ticks() >= 2, qPrintable(QString::number(watch.ticks())));
        }
        QCOMPARE(plot->set(PointSet::All).points.size(), size_t(kRows));
        // For scale: the same analysis and layout on this (the interface) thread, as the plot
        // did it before they moved to a pool thread.
        {
            PlotData copy;
            for (PointSet s : {PointSet::All, PointSet::Pareto, PointSet::Exact})
                copy.sets[int(s)] = plot->set(s);
            QElapsedTimer clock;
            clock.start();
            analysePlotData(copy);
            const PlotLayout layout = layoutPlot(copy, {});
            qInfo("the same analysis and layout on the interface thread: %lld ms (%zu drawn)",
                  clock.elapsed(), layout.all.at(0).indices.size());
        }
        const int drawn = plot->allSeries().at(0)->count();
        QVERIFY2(drawn > 1000 && drawn <= int(kMaxDrawnPoints), qPrintable(QString::number(drawn)));

        // Coloured by voltage: laid out anew off the interface thread.
        {
            LoopWatch watch([&] { return !plot->isLaidOut(); });
            QElapsedTimer clock;
            clock.start();
            plot->setColourBy(SupplyVoltage);
            QVERIFY(QTest::qWaitFor([plot] { return plot->isLaidOut(); }, 600000));
            qInfo("colouring %d rows by voltage: drawn after %lld ms; %d ticks, longest "
                  "event-loop gap %lld ms",
                  kRows, clock.elapsed(), watch.ticks(), watch.longestGapMs());
            QCOMPARE(plot->allSeries().size(), size_t(24));
        }

        // The table, then a sort by power as a header click asks for it.
        ResultWindow* window = openResultWindow(&area, rep);
        TablePanel* panel = window->tablePanel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitFor([panel] { return panel->isLoaded(); }, 600000));
        QCOMPARE(panel->model()->rowCount(), kRows);
        const int power = panel->model()->table().column("Power(W)");
        QVERIFY(power >= 0);
        {
            LoopWatch watch([&] { return panel->model()->isSorting(); });
            QElapsedTimer clock;
            clock.start();
            panel->view()->sortByColumn(power, Qt::DescendingOrder);
            QVERIFY(panel->model()->isSorting());
            QVERIFY(QTest::qWaitFor([panel] { return !panel->model()->isSorting(); }, 600000));
            qInfo("sorting %d rows: done after %lld ms; %d ticks, longest event-loop gap %lld ms",
                  kRows, clock.elapsed(), watch.ticks(), watch.longestGapMs());
            QVERIFY2(watch.ticks() >= 2, qPrintable(QString::number(watch.ticks())));
        }
        const std::vector<double>& powers = panel->model()->table().columns[size_t(power)].values;
        {
            QElapsedTimer clock;
            clock.start();
            const std::vector<size_t> order = sortedRows(panel->model()->table(), power, true);
            qInfo("the same sort on the interface thread: %lld ms", clock.elapsed());
            QCOMPARE(order.size(), size_t(kRows));
            QCOMPARE(order.front(), panel->model()->fileRow(0));
        }
        QCOMPARE(panel->model()->table().number(panel->model()->fileRow(0), power),
                 *std::max_element(powers.begin(), powers.end()));
        QCOMPARE(panel->model()->index(0, power).data().toString(), QString("9.973"));
        for (int r = 1; r < kRows; r += 997)
            QVERIFY(panel->model()->table().number(panel->model()->fileRow(r - 1), power) >=
                    panel->model()->table().number(panel->model()->fileRow(r), power));
    }
};

QTEST_MAIN(LargeFileTest)
#include "large_file_test.moc"

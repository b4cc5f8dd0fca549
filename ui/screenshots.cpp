// corvida-screenshots: renders the workbench for the documentation. Loads a source in the
// current directory's workbench, widens the selection, explores it the way a user would (the
// timer opens the result windows), then saves the main window and the parameter dialog as PNG.
//
//   corvida-screenshots OUTPUT_DIR SOURCE

#include "app_info.h"
#include "core/loader.h"
#include "frame.h"
#include "parameter_dialog.h"
#include "plot_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

using namespace corvida;
using namespace corvida::ui;

namespace {

bool save(QWidget* widget, const QString& path) {
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsKey));
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvida-screenshots OUTPUT_DIR SOURCE\n");
        return 2;
    }
    const QString outputDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(outputDir);

    Frame frame(std::filesystem::current_path().string());
    frame.resize(1280, 860);
    frame.show();
    settle(100);
    if (!frame.loadSource(source)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(source));
        return 1;
    }

    // Six voltages, small to mid-sized caches with three line sizes and two associativities: a
    // front with a visible trade-off and plenty of configurations behind it.
    SelectionGrid& grid = frame.loader().grid();
    const std::pair<int, std::vector<int>> rows[] = {{ICacheSize, {2, 4, 6}},
                                                     {ICacheLine, {1, 2, 3}},
                                                     {ICacheAssoc, {0, 1}},
                                                     {DCacheSize, {2, 4, 6}},
                                                     {DCacheLine, {1, 2, 3}},
                                                     {DCacheAssoc, {0, 1}},
                                                     {SupplyVoltage, {0, 6, 12, 18, 24, 30}}};
    for (const auto& [p, indices] : rows) {
        grid.clearRow(p);
        for (int j : indices)
            grid.select(p, j);
    }

    frame.explore();
    QElapsedTimer clock;
    clock.start();
    while ((frame.jobRunning() || frame.runFlags() != 0) && clock.elapsed() < 600000)
        settle(50);
    if (frame.runFlags() != 0) {
        std::fprintf(stderr, "the exploration did not end in time\n");
        return 1;
    }

    // Plot on the left, the text windows stacked on the right.
    QMdiArea* area = frame.mdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    const int w = area->viewport()->width(), h = area->viewport()->height();
    int textIndex = 0, textCount = 0;
    for (QMdiSubWindow* window : windows)
        textCount += qobject_cast<PlotWindow*>(window) ? 0 : 1;
    for (QMdiSubWindow* window : windows) {
        if (auto* plot = qobject_cast<PlotWindow*>(window)) {
            window->setGeometry(0, 0, w * 11 / 20, h);
            // As if the mouse rested on the fastest Pareto-optimal configuration.
            if (!plot->front().empty())
                plot->showPointDetails(QPointF(plot->front()[0].time, plot->front()[0].power),
                                       true);
        } else {
            const int top = h * textIndex / textCount, bottom = h * (textIndex + 1) / textCount;
            window->setGeometry(w * 11 / 20, top, w - w * 11 / 20, bottom - top);
            ++textIndex;
        }
    }
    settle(300);
    bool ok = save(&frame, outputDir + "/workbench.png");

    ParameterDialog dialog(&frame, grid);
    dialog.show();
    settle(200);
    ok = save(&dialog, outputDir + "/parameter_dialog.png") && ok;
    return ok ? 0 : 1;
}

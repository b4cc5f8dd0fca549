// corvida-screenshots: renders the workbench for the documentation. Loads a source in the
// current directory's workbench, chooses a selection whose plot shows a trade-off, explores it and
// computes its exact front the way a user would (the timer opens the result windows), then
// captures the main window and the parameter dialog from the screen. Each PNG records how it was
// taken, which --check verifies.
//
//   corvida-screenshots OUTPUT_DIR SOURCE          (under a window system, e.g. xvfb-run)
//   corvida-screenshots --check [--forbid TEXT]... PNG...

#include "app_info.h"
#include "core/loader.h"
#include "frame.h"
#include "parameter_dialog.h"
#include "plot_window.h"
#include "result_window.h"
#include "table_panel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QTabWidget>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

using namespace corvida;
using namespace corvida::ui;

namespace {

// Keys of the PNG text chunks that say how a picture was taken.
const char* const kPlatformKey = "Platform";
const char* const kCaptureKey = "Capture";
const char* const kTitlesKey = "Titles";

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QStringList titlesOf(QWidget* window) {
    QStringList titles{window->windowTitle()};
    if (auto* frame = qobject_cast<Frame*>(window))
        for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
            titles << sub->windowTitle();
    return titles;
}

// Grabs the window from the screen, as a user would see it; records the platform and titles.
bool capture(QWidget* window, const QString& path) {
    window->raise();
    window->activateWindow();
    settle(400);
    const bool onScreen = QGuiApplication::platformName() == QStringLiteral("xcb");
    QImage image = onScreen ? window->screen()->grabWindow(window->winId()).toImage()
                            : window->grab().toImage();
    image.setText(kPlatformKey, QGuiApplication::platformName());
    image.setText(kCaptureKey, onScreen ? QStringLiteral("screen") : QStringLiteral("widget"));
    image.setText(kTitlesKey, titlesOf(window).join('\n'));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Every picture was grabbed from an X screen, and no title holds a forbidden text.
int check(const QStringList& args) {
    QStringList forbidden, pictures;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--forbid") && i + 1 < args.size())
            forbidden << args[++i];
        else
            pictures << args[i];
    }
    int failures = 0;
    for (const QString& picture : pictures) {
        QImage image(picture);
        QStringList problems;
        if (image.isNull()) problems << QStringLiteral("cannot be read");
        if (image.text(kPlatformKey) != QStringLiteral("xcb"))
            problems << QStringLiteral("platform '%1', not xcb").arg(image.text(kPlatformKey));
        if (image.text(kCaptureKey) != QStringLiteral("screen"))
            problems << QStringLiteral("not grabbed from the screen");
        const QString titles = image.text(kTitlesKey);
        if (titles.isEmpty()) problems << QStringLiteral("no window titles recorded");
        for (const QString& text : forbidden)
            if (!text.isEmpty() && titles.contains(text))
                problems << QStringLiteral("a title contains '%1'").arg(text);
        if (problems.isEmpty()) {
            std::printf("%s: taken from an X screen (%s)\n", qPrintable(picture),
                        qPrintable(QString(titles).replace('\n', QStringLiteral(" | "))));
        } else {
            std::fprintf(stderr, "%s: %s\n", qPrintable(picture), qPrintable(problems.join("; ")));
            ++failures;
        }
    }
    return failures == 0 && !pictures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsKey));
    const QStringList args = QApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == QStringLiteral("--check")) return check(args.mid(1));
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvida-screenshots OUTPUT_DIR SOURCE\n"
                             "       corvida-screenshots --check [--forbid TEXT]... PNG...\n");
        return 2;
    }
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        std::fprintf(stderr,
                     "warning: platform %s is no window system; --check will refuse these "
                     "pictures (run under xvfb-run with QT_QPA_PLATFORM=xcb)\n",
                     qPrintable(QGuiApplication::platformName()));
    const QString outputDir = QDir(args[0]).absolutePath();
    const QString source = QFileInfo(args[1]).absoluteFilePath();
    QDir().mkpath(outputDir);

    Frame frame(std::filesystem::current_path().string());
    frame.setGeometry(0, 0, 1360, 860);
    frame.show();
    settle(200);
    if (!frame.loadSource(source)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(source));
        return 1;
    }

    // Cache sizes from too small to ample, three line sizes and two associativities at one
    // voltage: bigger caches run faster but draw more power, so the front is a real trade-off.
    SelectionGrid& grid = frame.loader().grid();
    const std::pair<int, std::vector<int>> rows[] = {
        {ICacheSize, {0, 1, 2, 3, 4}}, {ICacheLine, {1, 2, 3}}, {ICacheAssoc, {0, 1}},
        {DCacheSize, {0, 1, 2, 3, 4}}, {DCacheLine, {1, 2, 3}}, {DCacheAssoc, {0, 1}},
        {SupplyVoltage, {12}}};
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

    // Then the exact front of the same selection, plotted with what the exploration found.
    frame.exactFront();
    clock.restart();
    while ((frame.jobRunning() || frame.runFlags() != 0) && clock.elapsed() < 600000)
        settle(50);
    if (frame.runFlags() != 0) {
        std::fprintf(stderr, "the exact front did not end in time\n");
        return 1;
    }
    // The front's plot, and the rep, par and front tables: the rest would only overlap them.
    QMdiArea* area = frame.mdiArea();
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder)) {
        const auto* p = qobject_cast<PlotWindow*>(window);
        const auto* text = qobject_cast<ResultWindow*>(window);
        const bool kept = (p && !p->sources().front.isEmpty()) ||
                          (text && (text->path().endsWith(QStringLiteral(".rep.txt")) ||
                                    text->path().endsWith(QStringLiteral(".par.txt")) ||
                                    text->path().endsWith(QStringLiteral(".front.txt"))));
        if (!kept) window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Plot on the left, the text windows stacked on the right, each on its table.
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    const int w = area->viewport()->width(), h = area->viewport()->height();
    const int split = w * 5 / 8;
    int textIndex = 0, textCount = 0;
    for (QMdiSubWindow* window : windows)
        textCount += qobject_cast<PlotWindow*>(window) ? 0 : 1;
    PlotWindow* plot = nullptr;
    for (QMdiSubWindow* window : windows) {
        if (auto* p = qobject_cast<PlotWindow*>(window)) {
            plot = p;
            window->setGeometry(0, 0, split, h);
            continue;
        }
        const int top = h * textIndex / textCount, bottom = h * (textIndex + 1) / textCount;
        window->setGeometry(split, top, w - split, bottom - top);
        if (auto* result = qobject_cast<ResultWindow*>(window); result && result->tablePanel())
            result->tabs()->setCurrentWidget(result->tablePanel());
        ++textIndex;
    }
    clock.restart();
    while (plot && !plot->isLoaded() && clock.elapsed() < 60000)
        settle(50);
    if (plot) {
        plot->setColourBy(DCacheSize);
        clock.restart();
        while (!plot->isLaidOut() && clock.elapsed() < 60000)
            settle(50);
        // As if the user had clicked the middle configuration of the exact front.
        if (QScatterSeries* front = plot->exactSeries(); front && front->count() > 0)
            plot->selectPoint(front, front->at(front->count() / 2));
    }
    settle(600);
    bool ok = capture(&frame, outputDir + "/workbench.png");

    ParameterDialog dialog(&frame, grid);
    dialog.show();
    dialog.okButton()->setFocus();
    settle(300);
    ok = capture(&dialog, outputDir + "/parameter_dialog.png") && ok;
    return ok ? 0 : 1;
}

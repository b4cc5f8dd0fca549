/*
 * Writes one settings array entry per result or plot window and rebuilds the windows from those
 * entries. Saving walks the area's windows, stores what each kind needs to be opened again, and
 * adds its geometry and state through a shared helper. Restoring reads the entries in the same
 * order, opens each window through its own open function, applies the tab or plot options, and
 * sets the geometry and state last. The helpers work on whichever array entry is current, so the
 * index must be set before they are called.
 */
#include "window_layout.h"

#include "plot_window.h"
#include "result_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QSettings>
#include <QTabWidget>

namespace corvida::ui {

namespace {

const char* const kWindowsKey = "windows";
const char* const kTextKind = "text";
const char* const kPlotKind = "plot";

void saveState(QSettings& settings, QMdiSubWindow* window) {
    // Both flags are read before showNormal, which clears them; they decide afterwards which state
    // the window is put back into.
    const bool minimized = window->isMinimized(), maximized = window->isMaximized();
    settings.setValue("minimized", minimized);
    settings.setValue("maximized", maximized);
    // A child window keeps no normal geometry of its own: look at it in its normal state.
    if (minimized || maximized) {
        const bool updates = window->updatesEnabled();
        // Updates are held back so that the short visit to the normal state is not painted.
        window->setUpdatesEnabled(false);
        window->showNormal();
        settings.setValue("geometry", window->geometry());
        if (minimized)
            window->showMinimized();
        else
            window->showMaximized();
        window->setUpdatesEnabled(updates);
    } else {
        settings.setValue("geometry", window->geometry());
    }
}

void restoreState(QSettings& settings, QMdiSubWindow* window) {
    // The geometry is set before the state, so that a maximised or minimised window has its saved
    // place to return to. A missing value gives an invalid rectangle, and the window then stays
    // where it was opened.
    const QRect geometry = settings.value("geometry").toRect();
    if (geometry.isValid()) window->setGeometry(geometry);
    if (settings.value("maximized").toBool())
        window->showMaximized();
    else if (settings.value("minimized").toBool())
        window->showMinimized();
}

} // namespace

void saveWindowLayout(QMdiArea* area) {
    QSettings settings;
    // The old array is removed first, because writing two entries over five would leave the last
    // three in the settings.
    settings.remove(kWindowsKey);
    settings.beginWriteArray(kWindowsKey);
    int index = 0;
    // Back to front, so that the front window is reopened last and ends up in front again.
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder)) {
        if (auto* text = qobject_cast<ResultWindow*>(window)) {
            // The index advances only for windows that are saved, so skipped ones leave no gaps in
            // the array.
            settings.setArrayIndex(index++);
            settings.setValue("kind", kTextKind);
            settings.setValue("path", text->path());
            settings.setValue("tab", text->tabs()->currentIndex());
            saveState(settings, window);
        } else if (auto* plot = qobject_cast<PlotWindow*>(window)) {
            settings.setArrayIndex(index++);
            settings.setValue("kind", kPlotKind);
            settings.setValue("rep", plot->sources().rep);
            settings.setValue("par", plot->sources().par);
            settings.setValue("front", plot->sources().front);
            settings.setValue("log", plot->logScaleBox()->isChecked());
            settings.setValue("colour", plot->colourParameter());
            saveState(settings, window);
        }
        // The job window goes with its job.
    }
    settings.endArray();
}

int restoreWindowLayout(QMdiArea* area) {
    QSettings settings;
    const int count = settings.beginReadArray(kWindowsKey);
    int restored = 0;
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString kind = settings.value("kind").toString();
        QMdiSubWindow* window = nullptr;
        if (kind == QLatin1String(kTextKind)) {
            const QString path = settings.value("path").toString();
            if (!QFileInfo(path).isFile()) continue;
            ResultWindow* text = openResultWindow(area, path);
            const int tab = settings.value("tab").toInt();
            // The saved tab may not exist in the reopened window; an index out of range leaves the
            // tab the window opened with.
            if (tab >= 0 && tab < text->tabs()->count()) text->tabs()->setCurrentIndex(tab);
            window = text;
        } else if (kind == QLatin1String(kPlotKind)) {
            PlotSources sources;
            sources.rep = settings.value("rep").toString();
            sources.par = settings.value("par").toString();
            sources.front = settings.value("front").toString();
            // A plot comes back when its files do; one that has gone is left out of it.
            for (QString* path : {&sources.rep, &sources.par, &sources.front})
                if (!path->isEmpty() && !QFileInfo(*path).isFile()) path->clear();
            // A par file alone does not bring a plot back. If the rep file has gone but the front
            // file remains, the plot opens without the rep file; if both are empty, the entry is
            // skipped.
            if (sources.rep.isEmpty() && sources.front.isEmpty()) continue;
            PlotWindow* plot = openPlotWindow(area, sources);
            plot->setLogScale(settings.value("log").toBool());
            const int colour = settings.value("colour", -1).toInt();
            // A missing value reads as -1, which is accepted along with every parameter index from
            // 0 to kParameterCount - 1; other numbers leave the plot's colouring as it opened.
            if (colour >= -1 && colour < kParameterCount) plot->setColourBy(colour);
            window = plot;
        }
        // An entry of an unknown kind opened nothing and is not counted.
        if (!window) continue;
        restoreState(settings, window);
        ++restored;
    }
    settings.endArray();
    return restored;
}

} // namespace corvida::ui

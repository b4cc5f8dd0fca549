/*
 * Keeps small pieces of workbench state in the application's settings, one key each. Every
 * function makes its own short-lived QSettings object, so nothing is shared between calls except
 * the stored values. Reads allow for missing or outdated values: the selection is checked against
 * the parameter table and the folder against the disk.
 */
#include "workbench_settings.h"

#include "core/selection.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

namespace corvida::ui {

namespace {

const char* const kSelectionKey = "selection";
const char* const kFolderKey = "folder";
const char* const kOptimiseKey = "optimise";

} // namespace

void saveSelection(const SelectionGrid& grid) {
    // One string of 0 and 1 per parameter, a character per value: readable in the settings file.
    QStringList rows;
    for (int p = 0; p < kParameterCount; ++p) {
        QString row;
        for (int j = 0; j < valueCount(p); ++j)
            row += grid.isSelected(p, j) ? QLatin1Char('1') : QLatin1Char('0');
        rows << row;
    }
    QSettings().setValue(kSelectionKey, rows);
}

bool restoreSelection(SelectionGrid& grid) {
    const QStringList rows = QSettings().value(kSelectionKey).toStringList();
    if (rows.size() != kParameterCount) return false;
    // Everything is checked before the grid is touched, so a bad last row cannot leave it half
    // restored. A parameter with three values needs a string such as 101, which selects the first
    // and third; one character more or less rejects the whole selection.
    for (int p = 0; p < kParameterCount; ++p) {
        if (rows[p].size() != valueCount(p)) return false;
        for (QChar c : rows[p])
            if (c != QLatin1Char('0') && c != QLatin1Char('1')) return false;
    }
    for (int p = 0; p < kParameterCount; ++p) {
        grid.clearRow(p);
        for (int j = 0; j < valueCount(p); ++j)
            grid.select(p, j, rows[p][j] == QLatin1Char('1'));
    }
    return true;
}

bool optimiseCode() {
    return QSettings().value(kOptimiseKey, true).toBool();
}

void setOptimiseCode(bool on) {
    QSettings().setValue(kOptimiseKey, on);
}

QString lastFolder() {
    const QString folder = QSettings().value(kFolderKey).toString();
    // A folder deleted since it was stored reads as empty, but the stored value is kept and counts
    // again if the folder returns.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void setLastFolder(const QString& folder) {
    QSettings().setValue(kFolderKey, folder);
}

} // namespace corvida::ui

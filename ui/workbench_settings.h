#pragma once
// What the workbench remembers between sessions, kept with QSettings under the application's
// organisation and application names: the last parameter selection, the folder of the last
// file chosen, the optimisation setting, and the main window's geometry and state.

#include <QString>

namespace corvida {
struct SelectionGrid;
}

namespace corvida::ui {

void saveSelection(const SelectionGrid& grid);
// Puts the saved selection into `grid`; false (grid untouched) when none is saved or the saved
// one does not fit the parameter table.
bool restoreSelection(SelectionGrid& grid);

// Whether loads compile with the compiler's optimisations (true unless the user turned them off).
bool optimiseCode();
void setOptimiseCode(bool on);

// The folder of the last file loaded or exported; empty when none is known.
QString lastFolder();
void setLastFolder(const QString& folder);

} // namespace corvida::ui

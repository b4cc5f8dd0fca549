#pragma once
// The arrangement of the result windows inside the main window, kept with QSettings between
// sessions: which files each window shows (text and table, or a plot), where it sits, whether it
// is minimised or maximised, its tab or the plot's scale and colouring, in stacking order. Only
// windows whose files still exist come back.

class QMdiArea;

namespace corvida::ui {

void saveWindowLayout(QMdiArea* area);
// Reopens the saved windows inside `area`, the front one last; returns how many came back.
int restoreWindowLayout(QMdiArea* area);

} // namespace corvida::ui

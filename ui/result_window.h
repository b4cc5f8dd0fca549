#pragma once
// A child window of the workbench that shows one text file read-only: the program's output, the
// rep and par tables, or the error file of a failed load. It shows the file as it was when the
// window opened and deletes itself when the user closes it. A rep, par or front file also gets a
// sortable table; a large file is read off the interface thread.

#include <QMdiSubWindow>

class QPlainTextEdit;
class QTabWidget;

namespace corvida::ui {

class TablePanel;
class TextLinesView;

// Files above this size are shown line by line from a memory mapping instead of in an editor.
constexpr qint64 kLargeTextBytes = 8 << 20;

class ResultWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit ResultWindow(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    // The read-only text of a file below kLargeTextBytes (or the reason it cannot be shown);
    // null for a large file, which linesView() shows.
    QPlainTextEdit* view() const { return view_; }
    TextLinesView* linesView() const { return linesView_; }
    // The table of a rep, par or front file; null for any other file.
    TablePanel* tablePanel() const { return table_; }
    QTabWidget* tabs() const { return tabs_; }
    // False when the file could not be read; the view then explains why.
    bool fileRead() const { return fileRead_; }

  private:
    QString path_;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* view_ = nullptr;
    TextLinesView* linesView_ = nullptr;
    TablePanel* table_ = nullptr;
    bool fileRead_ = false;
};

// Opens a result window on `path` inside `area`, in front of the others.
ResultWindow* openResultWindow(class QMdiArea* area, const QString& path);

} // namespace corvida::ui

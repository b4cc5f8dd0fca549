#pragma once
// A child window of the workbench that shows one text file read-only: the program's output, the
// rep and par tables, or the error file of a failed load. It shows the file as it was when the
// window opened and deletes itself when the user closes it.

#include <QMdiSubWindow>

class QPlainTextEdit;

namespace corvida::ui {

class ResultWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit ResultWindow(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    QPlainTextEdit* view() const { return view_; }
    // False when the file could not be read; the view then explains why.
    bool fileRead() const { return fileRead_; }

  private:
    QString path_;
    QPlainTextEdit* view_;
    bool fileRead_ = false;
};

// Opens a result window on `path` inside `area`, in front of the others.
ResultWindow* openResultWindow(class QMdiArea* area, const QString& path);

} // namespace corvida::ui

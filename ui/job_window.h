#pragma once
// The child window that keeps the main window's area useful while a job runs: what is being
// evaluated (the selection in the dialog's words), how far the job is, and the last
// configurations it wrote to the rep file. The main window removes it when the job ends.

#include <QMdiSubWindow>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace corvida::ui {

class JobWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    JobWindow(const QString& title, const QString& summary, const QString& repPath,
              QWidget* parent = nullptr);

    // Shows the progress (permille, or -1 when unknown) with its text, and the rep file's header
    // and last lines.
    void showProgress(int permille, const QString& text);
    QPlainTextEdit* lastLines() const { return lastLines_; }

  private:
    QString repPath_;
    QLabel* summary_;
    QProgressBar* progress_;
    QPlainTextEdit* lastLines_;
};

// The header and the last `count` complete lines of a text file (reading only its two ends).
QString headAndTail(const QString& path, int count);

} // namespace corvida::ui

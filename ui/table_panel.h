#pragma once
// The table of a rep, par or front file: read on a pool thread with a progress bar, then shown
// in a view with a fixed header, columns that sort on a click and a header menu that chooses
// which columns to show.

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QStackedLayout;
class QTableView;

namespace corvida::ui {

class ResultTableModel;
class TableLoad;

class TablePanel : public QWidget {
    Q_OBJECT
  public:
    explicit TablePanel(const QString& path, QWidget* parent = nullptr);
    ~TablePanel() override;

    bool isLoaded() const { return model_ != nullptr; }
    bool hasFailed() const { return failed_; }
    QTableView* view() const { return view_; }
    ResultTableModel* model() const { return model_; }
    QProgressBar* progressBar() const { return progress_; }
    // Under the table while a sort runs on a pool thread.
    QProgressBar* sortBar() const { return sortBar_; }

    // Shows or hides a column; the header's context menu does the same.
    void setColumnShown(int column, bool shown);

  signals:
    void loaded();

  private:
    void showTable();
    void showColumnMenu(const QPoint& at);

    std::unique_ptr<TableLoad> load_;
    QStackedLayout* stack_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* message_ = nullptr;
    QTableView* view_ = nullptr;
    QProgressBar* sortBar_ = nullptr;
    ResultTableModel* model_ = nullptr;
    bool failed_ = false;
};

// Whether the file's first line is the header of a rep, par or front table (text or CSV).
bool looksLikeResultTable(const QString& path);

} // namespace corvida::ui

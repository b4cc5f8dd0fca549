#pragma once
// A text file too large for an editor widget, shown read-only one line per list row: the file is
// mapped into memory and the line starts are found on a pool thread, so that a rep file of a
// million lines opens at once and scrolls freely.

#include <QAbstractListModel>
#include <QFile>
#include <QFutureWatcher>
#include <QListView>

#include <vector>

namespace corvida::ui {

class TextLinesModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TextLinesModel(const QString& path, QObject* parent = nullptr);
    ~TextLinesModel() override;

    bool isReady() const { return ready_; }
    // Why the file cannot be shown; empty when it can.
    const QString& error() const { return error_; }
    QString line(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    void progress(int permille);
    void ready();

  private:
    QFile file_;
    const uchar* bytes_ = nullptr;
    qint64 size_ = 0;
    std::vector<qint64> starts_; // of every line, then one past the end
    QFutureWatcher<std::vector<qint64>> watcher_;
    bool ready_ = false;
    QString error_;
};

// The list view over such a model: monospaced, uniform rows, Ctrl+C copies the selected lines.
class TextLinesView : public QListView {
    Q_OBJECT
  public:
    explicit TextLinesView(TextLinesModel* model, QWidget* parent = nullptr);
    TextLinesModel* linesModel() const { return model_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TextLinesModel* model_;
};

} // namespace corvida::ui

#pragma once
// Reads a result table on a pool thread, so that a rep file of a million lines leaves the
// interface responsive; reports progress in thousandths and finishes on the interface thread.

#include "result_table.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

namespace corvida::ui {

struct TableLoadResult {
    std::shared_ptr<const ResultTable> table; // null when the read failed
    QString error;
};

class TableLoad : public QObject {
    Q_OBJECT
  public:
    explicit TableLoad(const QString& path, QObject* parent = nullptr);
    // Cancels a read still running and waits for it (it stops within one block).
    ~TableLoad() override;

    const QString& path() const { return path_; }
    bool isFinished() const { return finished_; }
    // The table once finished; null when the read failed (see error()).
    std::shared_ptr<const ResultTable> table() const { return result_.table; }
    const QString& error() const { return result_.error; }

  signals:
    void progress(int permille);
    void finished();

  private:
    QString path_;
    QFutureWatcher<TableLoadResult> watcher_;
    TableLoadResult result_;
    bool finished_ = false;
};

} // namespace corvida::ui

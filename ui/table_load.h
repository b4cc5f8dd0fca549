#pragma once
// Reads a result table on a pool thread, so that a rep file of a million lines leaves the
// interface responsive; reports progress in thousandths and finishes on the interface thread.

#include "plot_data.h"
#include "result_table.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

namespace corvida::ui {

struct TableLoadResult {
    std::shared_ptr<const ResultTable> table; // null when the read failed or only points were asked
    std::shared_ptr<PlotSet> points;          // the plot's points, when asked for
    QString error;
};

class TableLoad : public QObject {
    Q_OBJECT
  public:
    // What the pool thread hands back: the table, or only the points a plot needs (the table
    // is then dropped there, and a million rows never reach the interface thread).
    enum class Keep { Table, Points };
    explicit TableLoad(const QString& path, Keep keep = Keep::Table, QObject* parent = nullptr);
    // Cancels a read still running and waits for it (it stops within one block).
    ~TableLoad() override;

    const QString& path() const { return path_; }
    bool isFinished() const { return finished_; }
    // The table once finished; null when the read failed (see error()).
    std::shared_ptr<const ResultTable> table() const { return result_.table; }
    // The points once finished with Keep::Points; null when the read failed.
    std::shared_ptr<PlotSet> points() const { return result_.points; }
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

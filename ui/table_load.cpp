/*
 * Starts reading a table as soon as it is constructed and keeps the outcome in result_. The pool
 * job works on copies of its inputs and hands back one result, holding a table, points or an
 * error. The watcher delivers its signals through the event loop, so an owner can still connect
 * right after construction.
 */
#include "table_load.h"

#include "result_reader.h"

#include <QFile>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace corvida::ui {

TableLoad::TableLoad(const QString& path, Keep keep, QObject* parent)
    : QObject(parent), path_(path) {
    connect(&watcher_, &QFutureWatcher<TableLoadResult>::progressValueChanged, this,
            &TableLoad::progress);
    connect(&watcher_, &QFutureWatcher<TableLoadResult>::finished, this, [this] {
        // A cancelled read may leave no result, and result() must not be called then.
        if (!watcher_.isCanceled() && watcher_.future().resultCount() > 0)
            result_ = watcher_.result();
        else
            result_.error = tr("cancelled");
        // Set before the signal, so that slots already see the final state.
        finished_ = true;
        emit finished();
    });
    const std::string file = QFile::encodeName(path).toStdString();
    watcher_.setFuture(QtConcurrent::run([file, keep](QPromise<TableLoadResult>& promise) {
        promise.setProgressRange(0, 1000);
        ReadControl control;
        int shown = -1;
        control.progress = [&](uint64_t done, uint64_t total) {
            // 512 of 2048 bytes gives 250; a total of 0 gives 0 rather than a division by zero.
            // Unchanged values are not reported again.
            const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
            if (permille != shown) promise.setProgressValue(shown = std::min(permille, 1000));
        };
        control.cancelled = [&] { return promise.isCanceled(); };
        auto table = std::make_shared<ResultTable>();
        std::string error;
        TableLoadResult result;
        if (!readResultTable(file, *table, control, error))
            result.error = QString::fromStdString(error);
        else if (keep == Keep::Points)
            result.points = std::make_shared<PlotSet>(plotSet(*table));
        else
            result.table = std::move(table);
        promise.addResult(std::move(result));
    }));
}

TableLoad::~TableLoad() {
    // Disconnected first, so that no handler runs on a half-destroyed object while the wait lasts.
    watcher_.disconnect(this);
    watcher_.cancel();
    watcher_.waitForFinished();
}

} // namespace corvida::ui

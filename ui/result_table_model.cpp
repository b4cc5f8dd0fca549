/*
 * Presents a shared, read-only table through order_, a permutation that maps each view row to a
 * file row, so a sort replaces order_ and never moves a cell. sort() starts a pool job and
 * returns; sortWatcher_ brings its progress and the finished permutation back to the model's
 * thread, where applyOrder() installs it. Until then the view goes on reading the old order.
 */
#include "result_table_model.h"

#include "table_sort.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <numeric>

namespace corvida::ui {

// The table must not be null. order_ takes its size from table_, not from the moved-from argument,
// so table_ has to stay declared before order_.
ResultTableModel::ResultTableModel(std::shared_ptr<const ResultTable> table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)), order_(table_->rows) {
    std::iota(order_.begin(), order_.end(), size_t{0});
    connect(&sortWatcher_, &QFutureWatcher<std::vector<size_t>>::progressValueChanged, this,
            &ResultTableModel::sortProgress);
    connect(&sortWatcher_, &QFutureWatcher<std::vector<size_t>>::finished, this, [this] {
        // A replaced sort's watcher reports the new one only; a cancelled one has no result.
        if (sortWatcher_.isCanceled() || sortWatcher_.future().resultCount() == 0) return;
        applyOrder(sortWatcher_.result());
    });
}

ResultTableModel::~ResultTableModel() {
    // Disconnecting first keeps a late finish from calling applyOrder() on a model being
    // destroyed; cancelling before the wait keeps it short.
    sortWatcher_.disconnect(this);
    sortWatcher_.cancel();
    sortWatcher_.waitForFinished();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_->columns.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole)
        return QString::fromStdString(table_->cellText(fileRow(index.row()), index.column()));
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount()
                   ? QString::fromStdString(table_->columns[section].title)
                   : QVariant();
    // Rows keep their line number in the file (the header is line 1) whatever the order.
    return section >= 0 && section < rowCount() ? QVariant(qulonglong(fileRow(section) + 2))
                                                : QVariant();
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    // The old job is only told to stop, not waited for. setFuture() below then detaches the
    // watcher from it, so its outcome cannot reach applyOrder().
    if (sortWatcher_.isRunning()) sortWatcher_.cancel();
    sorting_ = true;
    emit sortStarted(column);
    const bool descending = order == Qt::DescendingOrder;
    // The job holds its own reference to the table and nothing of the model, because a replaced
    // job may still be running when the model is gone.
    sortWatcher_.setFuture(QtConcurrent::run(
        [table = table_, column, descending](QPromise<std::vector<size_t>>& promise) {
            promise.setProgressRange(0, 1000);
            SortControl control;
            control.progress = [&](int permille) { promise.setProgressValue(permille); };
            control.cancelled = [&] { return promise.isCanceled(); };
            std::vector<size_t> rows = sortedRows(*table, column, descending, control);
            if (!promise.isCanceled()) promise.addResult(std::move(rows));
        }));
}

void ResultTableModel::applyOrder(std::vector<size_t> order) {
    // Views must hear of the change before any index moves, and layoutChanged must follow once
    // order_ is new.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        // Inverts the new order so that selections follow their file rows. With order_ {0,1,2} and
        // order {2,0,1}, position becomes {1,2,0}: an index at view row 2 showed file row 2 and
        // moves to view row 0.
        std::vector<int> position(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            position[order[i]] = static_cast<int>(i);
        QModelIndexList after;
        for (const QModelIndex& index : before)
            after << this->index(position[order_[static_cast<size_t>(index.row())]],
                                 index.column());
        changePersistentIndexList(before, after);
    }
    // Replaced only now, since the loop above looks up file rows in the old order.
    order_ = std::move(order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    sorting_ = false;
    emit sortFinished();
}

} // namespace corvida::ui

#pragma once
// A result table as a Qt model: cells as the file shows them, right-aligned; sorting by any
// column (numbers by value, texts alphabetically) through a row permutation that a pool thread
// computes, so that a million rows sort without copying a cell or holding up the interface.

#include "result_table.h"

#include <QAbstractTableModel>
#include <QFutureWatcher>

#include <memory>
#include <vector>

namespace corvida::ui {

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ResultTableModel(std::shared_ptr<const ResultTable> table, QObject* parent = nullptr);
    // Cancels a sort still running and waits for it (it stops within one step).
    ~ResultTableModel() override;

    const ResultTable& table() const { return *table_; }
    // The file row (0-based) shown at view row `row`.
    size_t fileRow(int row) const { return order_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Starts the sort on a pool thread; the rows change order when it ends (sortFinished). A
    // sort asked for while one runs replaces it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool isSorting() const { return sorting_; }

  signals:
    void sortStarted(int column);
    void sortProgress(int permille);
    void sortFinished();

  private:
    void applyOrder(std::vector<size_t> order);

    std::shared_ptr<const ResultTable> table_;
    std::vector<size_t> order_;
    QFutureWatcher<std::vector<size_t>> sortWatcher_;
    bool sorting_ = false;
};

} // namespace corvida::ui

#include "result_table_model.h"

#include <algorithm>
#include <numeric>

namespace corvida::ui {

ResultTableModel::ResultTableModel(std::shared_ptr<const ResultTable> table, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)), order_(table_->rows) {
    std::iota(order_.begin(), order_.end(), size_t{0});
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
    const ResultColumn& c = table_->columns[column];
    // Texts sort alphabetically: rank each distinct text once.
    std::vector<double> rank;
    if (c.kind == ColumnKind::Text) {
        std::vector<size_t> byText(c.texts.size());
        std::iota(byText.begin(), byText.end(), size_t{0});
        std::sort(byText.begin(), byText.end(),
                  [&](size_t a, size_t b) { return c.texts[a] < c.texts[b]; });
        rank.resize(c.texts.size());
        for (size_t i = 0; i < byText.size(); ++i)
            rank[byText[i]] = static_cast<double>(i);
    }
    auto key = [&](size_t row) {
        const double v = c.values[row];
        return rank.empty() ? v : rank[static_cast<size_t>(v)];
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> oldOrder = order_;
    // Equal keys keep the file order, in both directions.
    std::iota(order_.begin(), order_.end(), size_t{0});
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return key(a) < key(b); });
    else
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return key(a) > key(b); });
    if (!before.isEmpty()) {
        std::vector<int> position(order_.size());
        for (size_t i = 0; i < order_.size(); ++i)
            position[order_[i]] = static_cast<int>(i);
        QModelIndexList after;
        for (const QModelIndex& index : before)
            after << this->index(position[oldOrder[static_cast<size_t>(index.row())]],
                                 index.column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace corvida::ui

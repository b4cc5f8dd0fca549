/*
 * Serves a mapped file as list rows cut at line feeds. The constructor opens and maps the file,
 * then a pool thread scans the bytes for line starts; when it finishes, the model takes over the
 * offsets and only then has rows. Text is decoded from the mapping each time a row is asked for,
 * so the mapping must outlive the scan and every later read.
 */
#include "text_lines.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

namespace corvida::ui {

TextLinesModel::TextLinesModel(const QString& path, QObject* parent)
    : QAbstractListModel(parent), file_(path) {
    connect(&watcher_, &QFutureWatcher<std::vector<qint64>>::progressValueChanged, this,
            &TextLinesModel::progress);
    // A scan that was cancelled or left no result changes nothing, so the model stays empty.
    // Otherwise the offsets are replaced inside a model reset, which makes attached views ask for
    // the row count again.
    connect(&watcher_, &QFutureWatcher<std::vector<qint64>>::finished, this, [this] {
        if (watcher_.isCanceled() || watcher_.future().resultCount() == 0) return;
        beginResetModel();
        starts_ = watcher_.result();
        ready_ = true;
        endResetModel();
        emit ready();
    });
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = file_.errorString();
        return;
    }
    size_ = file_.size();
    bytes_ = size_ > 0 ? file_.map(0, size_) : nullptr;
    if (size_ > 0 && !bytes_) {
        error_ = file_.errorString();
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(bytes_);
    const qint64 size = size_;
    watcher_.setFuture(QtConcurrent::run([bytes, size](QPromise<std::vector<qint64>>& promise) {
        promise.setProgressRange(0, 1000);
        // Each later entry ends one line and starts the next: "ab\ncd" gives 0, 3, 5, which is two
        // rows. A final line feed adds no blank row, and an empty file leaves just 0, so no rows.
        std::vector<qint64> starts{0};
        qint64 at = 0;
        int shown = 0;
        while (at < size) {
            const void* nl = std::memchr(bytes + at, '\n', static_cast<size_t>(size - at));
            at = nl ? static_cast<const char*>(nl) - bytes + 1 : size;
            starts.push_back(at);
            // Cancellation and progress are handled once per 65536 entries, which keeps their cost
            // out of the scan of each line.
            if ((starts.size() & 0xFFFF) == 0) {
                if (promise.isCanceled()) return;
                const int permille = static_cast<int>(at * 1000 / size);
                if (permille != shown) promise.setProgressValue(shown = permille);
            }
        }
        promise.addResult(std::move(starts));
    }));
}

TextLinesModel::~TextLinesModel() {
    // The scan reads the mapping that file_ owns, so it must have ended before the members are
    // destroyed. Disconnecting first keeps the finished handler from running on a model that is
    // going away.
    watcher_.disconnect(this);
    watcher_.cancel();
    watcher_.waitForFinished();
}

int TextLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || starts_.empty() ? 0 : static_cast<int>(starts_.size() - 1);
}

QString TextLinesModel::line(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const qint64 from = starts_[static_cast<size_t>(row)];
    qint64 to = starts_[static_cast<size_t>(row) + 1];
    while (to > from && (bytes_[to - 1] == '\n' || bytes_[to - 1] == '\r'))
        --to;
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(bytes_) + from, to - from);
}

QVariant TextLinesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return line(index.row());
}

TextLinesView::TextLinesView(TextLinesModel* model, QWidget* parent)
    : QListView(parent), model_(model) {
    setModel(model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TextLinesView::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Copy)) {
        QListView::keyPressEvent(event);
        return;
    }
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection may list rows in the order they were picked; sorting puts the copied lines in
    // file order.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& index : rows)
        lines << model_->line(index.row());
    QApplication::clipboard()->setText(lines.join('\n'));
}

} // namespace corvida::ui

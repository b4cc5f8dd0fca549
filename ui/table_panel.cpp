/*
 * Shows a waiting page while a TableLoad reads the file, then swaps it for a sortable table view,
 * or leaves it up with the error. model_ stays null until the read succeeds, and the column menu
 * relies on that. Sorting is started by header clicks and run by the model, whose signals drive
 * the bar under the view. Hiding columns touches the view alone, so column numbers stay those of
 * the file.
 */
#include "table_panel.h"

#include "result_table_model.h"
#include "table_load.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace corvida::ui {

TablePanel::TablePanel(const QString& path, QWidget* parent)
    : QWidget(parent), load_(std::make_unique<TableLoad>(path)) {
    stack_ = new QStackedLayout(this);

    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    message_ = new QLabel(tr("Reading the table..."), waiting);
    progress_ = new QProgressBar(waiting);
    progress_->setRange(0, 1000);
    progress_->setFormat(QStringLiteral("%p%"));
    waitingLayout->addStretch();
    waitingLayout->addWidget(message_, 0, Qt::AlignHCenter);
    waitingLayout->addWidget(progress_);
    waitingLayout->addStretch();
    // The first page added to the stack becomes the current one, so the panel opens on the waiting
    // page.
    stack_->addWidget(waiting);

    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    view_ = new QTableView(page);
    view_->setSortingEnabled(false); // enabled once the model is in place
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setAlternatingRowColors(true);
    // One fixed height, a text line plus 4 pixels, spares the view from sizing rows by their
    // contents.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->horizontalHeader()->setToolTip(
        tr("Click to sort; right-click to choose the columns shown"));
    connect(view_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &TablePanel::showColumnMenu);
    pageLayout->addWidget(view_, 1);
    sortBar_ = new QProgressBar(page);
    sortBar_->setRange(0, 1000);
    sortBar_->hide();
    pageLayout->addWidget(sortBar_);
    stack_->addWidget(page);

    // The read is already running, but its signals arrive through the event loop, so none is lost
    // before these connections exist.
    connect(load_.get(), &TableLoad::progress, progress_, &QProgressBar::setValue);
    connect(load_.get(), &TableLoad::finished, this, &TablePanel::showTable);
}

// Defined here, where TableLoad is a complete type, as the unique_ptr needs in order to delete it.
// Deleting it cancels a read still running and waits for it.
TablePanel::~TablePanel() = default;

void TablePanel::showTable() {
    if (!load_->table()) {
        failed_ = true;
        message_->setText(tr("The table could not be read: %1.").arg(load_->error()));
        progress_->hide();
        return;
    }
    model_ = new ResultTableModel(load_->table(), this);
    connect(model_, &ResultTableModel::sortStarted, this, [this](int column) {
        sortBar_->setValue(0);
        // Only %1 is filled in here; %p is left for the progress bar, which turns a value of 250
        // out of 1000 into 25.
        sortBar_->setFormat(
            tr("Sorting by %1... %p%").arg(model_->headerData(column, Qt::Horizontal).toString()));
        sortBar_->show();
    });
    connect(model_, &ResultTableModel::sortProgress, sortBar_, &QProgressBar::setValue);
    connect(model_, &ResultTableModel::sortFinished, sortBar_, &QWidget::hide);
    view_->setModel(model_);
    // Widths from the title and the first rows: measuring a million rows would take seconds.
    const QFontMetrics metrics(view_->font());
    const QFontMetrics headerMetrics(view_->horizontalHeader()->font());
    const int sample = std::min(model_->rowCount(), 200);
    for (int c = 0; c < model_->columnCount(); ++c) {
        // Starts from the title, so that narrow values cannot cut it off: a title of 80 pixels
        // over cells of at most 62 gives a column of 104.
        int width =
            headerMetrics.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < sample; ++r)
            width =
                std::max(width, metrics.horizontalAdvance(model_->index(r, c).data().toString()));
        view_->setColumnWidth(c, width + 24); // room for the sort arrow
    }
    // No sort indicator first: enabling sorting then leaves the file order as it is.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting calls the model's sort() at once with the indicator's column; -1 is out of
    // range there, so no job starts.
    view_->setSortingEnabled(true);
    // The stack holds the page around the view, not the view itself, so the parent is what has to
    // be made current.
    stack_->setCurrentWidget(view_->parentWidget());
    emit loaded();
}

void TablePanel::setColumnShown(int column, bool shown) {
    view_->setColumnHidden(column, !shown);
}

void TablePanel::showColumnMenu(const QPoint& at) {
    // The header can be right-clicked only with a model behind it, since the entries below come
    // from its titles.
    if (!model_) return;
    QMenu menu(this);
    QAction* all = menu.addAction(tr("Show All Columns"));
    connect(all, &QAction::triggered, this, [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            setColumnShown(c, true);
    });
    menu.addSeparator();
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAction* action = menu.addAction(model_->headerData(c, Qt::Horizontal).toString());
        action->setCheckable(true);
        // Checked before the connection is made, so that setting the initial state does not call
        // setColumnShown().
        action->setChecked(!view_->isColumnHidden(c));
        connect(action, &QAction::toggled, this, [this, c](bool on) { setColumnShown(c, on); });
    }
    // Blocks until the menu closes, which keeps the local menu and its actions alive while they
    // are in use. The position arrives in header coordinates.
    menu.exec(view_->horizontalHeader()->mapToGlobal(at));
}

// Decides from the first line alone, reading at most 8192 bytes of it, so the cost does not grow
// with the file. "Power(W)" may stand anywhere in that line, while "ICacheSize," must begin it; an
// empty or unreadable file gives false.
bool looksLikeResultTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray first = file.readLine(8192);
    return first.contains("Power(W)") || first.startsWith("ICacheSize,");
}

} // namespace corvida::ui

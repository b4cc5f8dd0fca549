/*
 * Builds a tabbed window for one file and picks the viewer by size: a line model for a large file,
 * otherwise an editor that holds the whole text. Either branch sets fileRead_, which gates the
 * table tab, so a file that failed to read is not probed for a table. The tab bar and the window's
 * content are set last, once the number of tabs is known.
 */
#include "result_window.h"

#include "table_panel.h"
#include "text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace corvida::ui {

ResultWindow::ResultWindow(const QString& path, QWidget* parent)
    : QMdiSubWindow(parent), path_(path), tabs_(new QTabWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(path_);
    tabs_->setDocumentMode(true);
    tabs_->setTabPosition(QTabWidget::South);

    QFile file(path_);
    // A missing file has size 0 and a large one may fail to open; both take the editor branch,
    // which shows the reason. A file of exactly 8388608 bytes also goes to the editor.
    const bool large = QFileInfo(path_).size() > kLargeTextBytes;
    if (large && file.open(QIODevice::ReadOnly)) {
        // The open was only a probe: the model is given the path, not this handle.
        file.close();
        auto* model = new TextLinesModel(path_, this);
        linesView_ = new TextLinesView(model, tabs_);
        tabs_->addTab(linesView_, tr("Text"));
        fileRead_ = model->error().isEmpty();
    } else {
        view_ = new QPlainTextEdit(tabs_);
        view_->setReadOnly(true);
        view_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The rep and par columns are padded to a fixed width and only line up in a monospaced
        // font.
        view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (file.open(QIODevice::ReadOnly)) {
            view_->setPlainText(QString::fromLocal8Bit(file.readAll()));
            fileRead_ = true;
        } else {
            view_->setPlainText(
                tr("The file %1 could not be opened: %2.")
                    .arg(path_.isEmpty() ? tr("(no name)") : path_, file.errorString()));
        }
        tabs_->addTab(view_, tr("Text"));
    }
    if (fileRead_ && looksLikeResultTable(path_)) {
        table_ = new TablePanel(path_, tabs_);
        tabs_->addTab(table_, tr("Table"));
    }
    tabs_->tabBar()->setVisible(tabs_->count() > 1);
    setWidget(tabs_);
}

// The window deletes itself on closing, so a caller must not use the pointer after that.
ResultWindow* openResultWindow(QMdiArea* area, const QString& path) {
    auto* window = new ResultWindow(path);
    area->addSubWindow(window);
    window->resize(area->width() * 3 / 4, area->height() / 2);
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

} // namespace corvida::ui

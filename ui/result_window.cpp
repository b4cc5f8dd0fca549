#include "result_window.h"

#include <QFile>
#include <QFontDatabase>
#include <QMdiArea>
#include <QPlainTextEdit>

namespace corvida::ui {

ResultWindow::ResultWindow(const QString& path, QWidget* parent)
    : QMdiSubWindow(parent), path_(path), view_(new QPlainTextEdit(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(path_);

    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The rep and par columns are padded to a fixed width and only line up in a monospaced font.
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        view_->setPlainText(QString::fromLocal8Bit(file.readAll()));
        fileRead_ = true;
    } else {
        view_->setPlainText(
            tr("The file %1 could not be opened: %2.")
                .arg(path_.isEmpty() ? tr("(no name)") : path_, file.errorString()));
    }
    setWidget(view_);
}

ResultWindow* openResultWindow(QMdiArea* area, const QString& path) {
    auto* window = new ResultWindow(path);
    area->addSubWindow(window);
    window->resize(area->width() * 3 / 4, area->height() / 2);
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

} // namespace corvida::ui

/*
 * Fills the job's child window and refreshes it on request. Each showProgress call sets the bar,
 * then has headAndTail reopen the rep file and read its two ends, so the file is not held open
 * between calls. The cost of a refresh stays bounded however long the file grows.
 */
#include "job_window.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvida::ui {

JobWindow::JobWindow(const QString& title, const QString& summary, const QString& repPath,
                     QWidget* parent)
    : QMdiSubWindow(parent), repPath_(repPath) {
    setWindowTitle(title);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    summary_ = new QLabel(summary, body);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_ = new QProgressBar(body);
    progress_->setRange(0, 1000);
    lastLines_ = new QPlainTextEdit(body);
    lastLines_->setReadOnly(true);
    lastLines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lastLines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(summary_);
    layout->addWidget(progress_);
    layout->addWidget(new QLabel(tr("Last configurations written:"), body));
    layout->addWidget(lastLines_, 1);
    setWidget(body);
}

void JobWindow::showProgress(int permille, const QString& text) {
    if (permille < 0) {
        progress_->setRange(0, 0); // busy
    } else {
        // The busy state left the range at 0 to 0, so the normal range must come back before the
        // value is set; QProgressBar ignores values outside its range.
        progress_->setRange(0, 1000);
        progress_->setValue(permille);
    }
    progress_->setFormat(text);
    progress_->setTextVisible(true);
    const QString lines = headAndTail(repPath_, 12);
    // Setting the text anew resets the cursor and scroll position, so unchanged lines are left
    // alone.
    if (lines != lastLines_->toPlainText()) lastLines_->setPlainText(lines);
}

QString headAndTail(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.readLine(4096);
    const qint64 size = file.size();
    // Starting no earlier than the header's end keeps the header from appearing twice. With a
    // 100-byte header, a 5000-byte file is read from 100 and a 20000-byte file from 3616.
    const qint64 from = std::max<qint64>(head.size(), size - 16384);
    file.seek(from);
    QByteArray tail = file.read(size - from);
    // Complete lines only; a line being written has no line end yet.
    tail.truncate(tail.lastIndexOf('\n') + 1);
    // Without a line end lastIndexOf gave -1, so the truncation above left nothing.
    QList<QByteArray> lines = tail.split('\n');
    if (from > head.size() && !lines.isEmpty()) lines.removeFirst(); // cut by the 16 KB window
    // The split leaves an empty piece after the final line end, which would otherwise use up one
    // of the `count` places.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    QString text = QString::fromLocal8Bit(head).trimmed().isEmpty()
                       ? QString()
                       : QString::fromLocal8Bit(head).remove('\r').remove('\n');
    for (const QByteArray& line : lines)
        text += '\n' + QString::fromLocal8Bit(line).remove('\r');
    return text;
}

} // namespace corvida::ui

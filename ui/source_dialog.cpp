/*
 * An open dialog for C or assembly sources that lets a single missing name through and leaves
 * other selections to QFileDialog's own checks.
 */
#include "source_dialog.h"
#include <QFileInfo>

namespace corvida {

SourceDialog::SourceDialog(QWidget* parent, const QString& folder)
    : QFileDialog(parent, tr("Load Application"), folder) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setDefaultSuffix(QStringLiteral("c"));
    setNameFilters({tr("C Source Files (*.c)"), tr("Assembly Files (*.s)")});
}

void SourceDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo(files.first()).isDir() &&
        !QFileInfo::exists(files.first())) {
        // Bypasses QFileDialog::accept(), which would refuse the missing file and keep the dialog
        // open.
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

} // namespace corvida

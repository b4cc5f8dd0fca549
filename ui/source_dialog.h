#pragma once
// The load dialog: one or several C sources (the files of one program), or one assembly file.

#include <QFileDialog>

namespace corvida {

class SourceDialog final : public QFileDialog {
    Q_OBJECT

  public:
    SourceDialog(QWidget* parent, const QString& folder);

    // Several existing files may be selected. A single typed name that does not exist still
    // closes the dialog, so that the preprocessor's failure is shown as for any bad source.
    void accept() override;
};

} // namespace corvida

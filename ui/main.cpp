// corvida-gui: the desktop workbench.

#include "app_info.h"
#include "frame.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(corvida::ui::kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(corvida::ui::kApplicationVersion));
    QApplication::setOrganizationName(QString::fromUtf8(corvida::ui::kSettingsKey));

    // Result files go to the directory the workbench was started in.
    std::error_code error;
    std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) directory = ".";

    corvida::ui::Frame frame(directory.string());
    frame.resize(1100, 760);
    frame.show();
    return app.exec();
}

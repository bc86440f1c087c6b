// Plenzor Software: the control program of a two-axis hot-wire foam cutter.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "ui/MainWindow.h"

namespace {

// The settings file and the library live beside the program when its folder
// is writable, else in the user's application data folder.
std::string ProgramFolder() {
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo(beside).isWritable()) return beside.toStdString();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data.toStdString();
}

} // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(resources);  // the pictures live in the ui library
    QApplication application(argc, argv);
    QApplication::setApplicationName("Plenzor Software");
    QApplication::setOrganizationName("Plenzor");
    QApplication::setFont(QFont("Arial", 9));
    plz::ui::MainWindowOptions options;
    options.ProgramFolder = ProgramFolder();
    plz::ui::MainWindow window(std::move(options));
    window.show();
    if (!window.Startup()) return 1;
    return QApplication::exec();
}

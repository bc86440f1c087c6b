// Plenzor Software: the control program of a two-axis hot-wire foam cutter.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>

#include "i18n/LanguageFile.h"
#include "library/StarterLibrary.h"
#include "settings/ProgramFolder.h"
#include "ui/MainWindow.h"
#include "ui/QtProgramFolder.h"

namespace {

// The settings file and the library live beside the program when its folder
// is writable and it is not the installed program, else in the user's
// application data folder (plenzor-cli finds the same file without Qt).
std::string ProgramFolder() {
    const std::string folder =
        plz::ChooseProgramFolder(plz::ui::QtProgramFolderFacts(QStringLiteral(PLENZOR_INSTALLED_BIN_DIR)));
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(resources);  // the pictures live in the ui library
    QApplication application(argc, argv);
    QApplication::setApplicationName(plz::ApplicationName);
    QApplication::setOrganizationName(plz::OrganisationName);
    QApplication::setDesktopFileName("plenzor");
    QApplication::setWindowIcon(QIcon(":/plenzor.svg"));
    QApplication::setFont(QFont("Arial", 9));
    plz::ui::MainWindowOptions options;
    options.ProgramFolder = ProgramFolder();
    options.ShowWhenChosen = true;
    options.SystemLanguage = plz::LanguageOfLocale(QLocale::system().name().toStdString());
    options.StarterLibrary = plz::FindStarterLibrary(QCoreApplication::applicationDirPath().toStdString());
    plz::ui::MainWindow window(std::move(options));
    if (!window.Startup()) return window.ClosedAtWelcome() ? 0 : 1;
    // A project double-clicked in the file manager arrives as the first
    // argument (QApplication has taken its own options out of argv).
    if (argc > 1) window.OpenFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    return QApplication::exec();
}

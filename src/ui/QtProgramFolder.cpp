/*
 * Collects the program's folder paths from Qt as standard strings and leaves the choice between
 * them to the caller.
 */
#include "ui/QtProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace plz::ui {

ProgramFolderFacts QtProgramFolderFacts(const QString& installedBinFolder) {
    ProgramFolderFacts facts;
    const QString beside = QCoreApplication::applicationDirPath();
    facts.ExecutableFolder = beside.toStdString();
    facts.ExecutableFolderWritable = QFileInfo(beside).isWritable();
    // Symbolic links are resolved; the result is empty when the folder does not exist.
    facts.InstalledFolder = QFileInfo(installedBinFolder).canonicalFilePath().toStdString();
    facts.UserDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    return facts;
}

} // namespace plz::ui

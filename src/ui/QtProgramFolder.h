#pragma once
// The facts of the program folder as the toolkit gives them to the window.
#include <QString>

#include "settings/ProgramFolder.h"

namespace plz::ui {

// The program's folder and whether it is writable, installedBinFolder made
// canonical, and the application data location; the application's and the
// organisation's names must be set first.
ProgramFolderFacts QtProgramFolderFacts(const QString& installedBinFolder);

} // namespace plz::ui

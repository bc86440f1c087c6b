#pragma once
// The G-code side of the cut tab: the machine the cut is planned for (the
// built-in type or one of the G-code machines), the dialog that defines
// G-code machines, and the export of the planned cut as G-code. A child of
// the window (so tests find it), deleted with the cut part.
#include <QObject>

#include <memory>

#include "machine/sim/Clock.h"
#include "machine/sim/GrblSimulator.h"
#include "ui/EditorPart.h"

class QComboBox;

namespace plz::ui {

class CutPart;
class MainWindow;

class GcodeCutPart : public QObject {
    Q_OBJECT
public:
    GcodeCutPart(MainWindow& window, CutPart& cut);

    // The save dialog of the export; tests put a script in its place.
    FileDialogFunction AskFile = AskFileWithDialog;

    // Fills the machine list again and keeps the choice when it still exists.
    void FillMachines();
    void MachineChosen(int index);
    void OpenMachinesDialog();
    // False when nothing was written (no G-code machine or wire, dialog
    // cancelled, or a failure shown).
    bool ExportCommand();
    // The cut tab it belongs to (tests reach the session through it).
    CutPart& Cut() { return cut_; }

private:
    MainWindow& window_;
    CutPart& cut_;
    QComboBox* combo_ = nullptr;
    std::unique_ptr<SerialPort> OpenSimulator();

    WallClock clock_;  // the GRBL link's
    std::unique_ptr<GrblSimulator> simulator_;  // behind the simulated machine's port, once opened
    GrblSimulator::Setup simulatorSetup_;       // what it was built as
};

} // namespace plz::ui

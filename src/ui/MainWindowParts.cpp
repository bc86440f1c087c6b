// The parts of the main window: each brings one area of the window to life
// (its handlers, its drawing) and lives as long as the window.
#include "ui/CutPart.h"
#include "ui/EditorPart.h"
#include "ui/LibraryPart.h"
#include "ui/MainWindow.h"
#include "ui/ManualPanel.h"
#include "ui/SettingsPart.h"
#include "ui/VectorisePart.h"

namespace plz::ui {

void MainWindow::CreateParts() {
    parts_.push_back(std::make_unique<ManualPanel>(*this));
    parts_.push_back(std::make_unique<EditorPart>(*this));
    parts_.push_back(std::make_unique<LibraryPart>(*this));
    parts_.push_back(std::make_unique<SettingsPart>(*this));
    parts_.push_back(std::make_unique<CutPart>(*this));
    parts_.push_back(std::make_unique<VectorisePart>(*this));
}

void MainWindow::OpenFile(const QString& path) {
    if (EditorPart* editor = Editor()) editor->OpenChosenFile(path);
}

EditorPart* MainWindow::Editor() const {
    for (const auto& part : parts_)
        if (auto* editor = qobject_cast<EditorPart*>(part.get())) return editor;
    return nullptr;
}

} // namespace plz::ui

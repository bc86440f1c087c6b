/*
 * Hooks the picture button to a vectorisation window built afresh at each opening, with the run
 * step held in a replaceable function.
 */
#include "ui/VectorisePart.h"

#include <QAbstractButton>

#include "ui/ApplyTexts.h"
#include "ui/MainWindow.h"
#include "ui/VectoriseWindow.h"

namespace plz::ui {

VectorisePart::VectorisePart(MainWindow& window) : QObject(&window), window_(window) {
    RunWindow = [](VectoriseWindow& vectorise) { vectorise.exec(); };
    if (auto* button = window.findChild<QAbstractButton*>("cmdImporterImage")) {
        // The button's tip is the window's caption, in the language of the moment.
        connect(&window, &MainWindow::LanguageApplied, this,
                [this, button] { button->setToolTip(NamedQs(window_.Texts(), "vectoriseWindow.text")); });
        connect(button, &QAbstractButton::clicked, this, &VectorisePart::OpenWindow);
    }
}

VectorisePart::~VectorisePart() = default;

void VectorisePart::OpenWindow() {
    // This comes before the window is built, because VectoriseWindow reads its title, tips and
    // menu texts in its constructor.
    window_.ReloadLanguage();
    VectoriseWindow vectorise(window_);
    RunWindow(vectorise);
}

} // namespace plz::ui

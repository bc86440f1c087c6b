#include "ui/VectorisePart.h"

#include <QAbstractButton>

#include "ui/MainWindow.h"
#include "ui/VectoriseWindow.h"

namespace plz::ui {

VectorisePart::VectorisePart(MainWindow& window) : QObject(&window), window_(window) {
    RunWindow = [](VectoriseWindow& vectorise) { vectorise.exec(); };
    if (auto* button = window.findChild<QAbstractButton*>("cmdImporterImage")) {
        // The window's caption is a fixed French text, and so is the button's tip.
        button->setToolTip(QString::fromUtf8(VectoriseText::WindowCaption));
        connect(button, &QAbstractButton::clicked, this, &VectorisePart::OpenWindow);
    }
}

VectorisePart::~VectorisePart() = default;

void VectorisePart::OpenWindow() {
    window_.ReloadLanguage();
    VectoriseWindow vectorise(window_);
    RunWindow(vectorise);
}

} // namespace plz::ui

// The text command's glyph outlines, in the toolkit module of plenzor-cli (see
// QtPictureReader.h). Qt's fonts on its offscreen platform: no display needed.
#include <QGuiApplication>

#include <memory>
#include <vector>

#include "ui/FontOutlines.h"

extern "C" __attribute__((visibility("default"))) int PlenzorTextOutlinesWithToolkit(
    const char* text, const char* family, std::vector<plz::OutlineStep>* steps, double* capHeight) {
    // The command asks once and ends right after; the application lives for
    // this call only, so Qt and its font configuration are torn down here and
    // not in a module's static destruction, where that is not safe.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "plenzor-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const plz::ui::TextOutline outline =
        plz::ui::OutlineOfText(QString::fromUtf8(text), QString::fromUtf8(family));
    if (!outline.FontFound) return 0;
    *steps = outline.Steps;
    *capHeight = outline.CapHeight;
    return 1;
}

// The text command's glyph outlines, in the toolkit module of plenzor-cli (see
// QtPictureReader.h). Qt's fonts on its offscreen platform: no display needed.
#include <QGuiApplication>

#include <vector>

#include "ui/FontOutlines.h"

extern "C" __attribute__((visibility("default"))) int PlenzorTextOutlinesWithToolkit(
    const char* text, const char* family, std::vector<plz::OutlineStep>* steps, double* capHeight) {
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "plenzor-cli";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the command ends right after, and
        // tearing Qt down in a module's static destruction is not safe.
        new QGuiApplication(argc, argv);
    }
    const plz::ui::TextOutline outline =
        plz::ui::OutlineOfText(QString::fromUtf8(text), QString::fromUtf8(family));
    if (!outline.FontFound) return 0;
    *steps = outline.Steps;
    *capHeight = outline.CapHeight;
    return 1;
}

#pragma once
// The outlines of a typed text from the platform's fonts (Qt's font engine),
// handed to the core as moves, lines and cubics. Used by the window's text
// tool and by plenzor-cli; needs a QGuiApplication, no display.
#include <QString>
#include <vector>

#include "library/TextOutlines.h"

namespace plz::ui {

struct TextOutline {
    bool FontFound = false;
    std::vector<OutlineStep> Steps;  // y downwards from the baseline, in pixels of the font
    double CapHeight = 0.0;          // height of the capitals, same units
};

// The text tool's first choice of font, which the package recommends: the
// same word then cuts the same on every machine.
inline constexpr char DefaultTextFont[] = "DejaVu Sans";

// True when a font family of that name (case aside) is installed.
bool IsFontInstalled(const QString& family);
// The outlines of text set in family; FontFound false when it is not installed.
TextOutline OutlineOfText(const QString& text, const QString& family);

} // namespace plz::ui

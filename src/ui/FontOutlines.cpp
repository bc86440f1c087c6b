/*
 * Lays a text out as a Qt painter path and copies the path's elements into move, line and cubic
 * steps. The height of the capitals is measured with the same font, so both share one scale.
 */
#include "ui/FontOutlines.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

namespace plz::ui {

bool IsFontInstalled(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

TextOutline OutlineOfText(const QString& text, const QString& family) {
    TextOutline out;
    out.FontFound = IsFontInstalled(family);
    // Qt would quietly substitute another family for a missing one. Steps stays empty and
    // CapHeight 0 here.
    if (!out.FontFound) return out;
    QFont font(family);
    // Large glyphs, so the font engine's own rounding is far below a cut's tolerance.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    path.addText(QPointF(0.0, 0.0), font, text);
    out.CapHeight = QFontMetricsF(font).capHeight();
    // The negated test also catches NaN. With the baseline at y = 0 and y growing downwards, an H
    // whose top is at -716 gives 716.
    if (!(out.CapHeight > 0.0)) {
        QPainterPath h;
        h.addText(QPointF(0.0, 0.0), font, QStringLiteral("H"));
        out.CapHeight = -h.boundingRect().top();
    }
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        OutlineStep step;
        // Qt stores a cubic as three elements: two control points, then the end. A curve at index
        // 1 takes 1 to 3, and the loop resumes at 4.
        if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            step.Type = OutlineStep::Cubic;
            step.P[0] = {e.x, e.y};
            step.P[1] = {c2.x, c2.y};
            step.P[2] = {end.x, end.y};
            i += 2;
        } else {
            step.Type = e.type == QPainterPath::MoveToElement ? OutlineStep::Move : OutlineStep::Line;
            step.P[0] = {e.x, e.y};
        }
        out.Steps.push_back(step);
    }
    return out;
}

} // namespace plz::ui

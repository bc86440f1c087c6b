/*
 * Draws the cut tab on a canvas: the table, the block and start point, then the cut path or a
 * panel's faces and towers, and turns a panel's warnings and refusal into marks and text.
 * CalculRepAffDecoupe comes first, as it sets the window and returns the length of one pixel,
 * which keeps the round marks the same size on screen at any zoom. Drawing the table clears both
 * layers, so it goes before the block and the path. PanelMarks gives the places for both the
 * drawing and the message lines.
 */
#include "cutting/CutView.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace plz {

// The low byte is red and the third byte blue: 0x00FF8040 gives red 64, green 128, blue 255. The
// top byte is ignored.
Rgb FromBgr(int32_t value) {
    return Rgb{static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
               static_cast<uint8_t>((value >> 16) & 0xFF)};
}

float CalculRepAffDecoupe(Canvas& canvas, const TableDrawing& table, const TravelZone& zone,
                          const CutViewFraming& framing, ViewWindow& window) {
    const float w = static_cast<float>(canvas.PixelWidth());
    const float h = static_cast<float>(canvas.PixelHeight());
    // A canvas without size cannot be scaled; 0 is returned and the window is left as it was.
    if (w <= 0.0f || h <= 0.0f) return 0.0f;
    // Keeps the caller's window and works out just the pixel length, so a redraw does not undo a
    // zoom already held in it.
    if (framing.ZoomBlock == 2) return static_cast<float>(window.Width) / w;

    float left, top, width, vertical;
    if (framing.ZoomBlock == 0) {
        const float dx = std::abs(table.MaxX - table.MinX);
        const float dy = std::abs(table.MaxY - table.MinY);
        // The side that fills the canvas first sets the scale, and the other gets the spare
        // length. On an 800 by 600 canvas a 1000 by 500 table has 600/500 = 1.2 against 800/1000 =
        // 0.8, so the width becomes 1001, the height 750.75, and the top lies 125.375 above MaxY;
        // one pixel is then 1001/800, about 1.25.
        if (h / dy >= w / dx) {
            left = table.MinX + 1.0f;
            width = dx + 1.0f;
            vertical = -h * width / w;
            top = table.MaxY + (std::abs(vertical) - dy) / 2.0f;
        } else {
            // A 400 by 600 table on the same canvas is bound by its height: 601 high, 601 * 800 /
            // 600 = 801.33 wide, with the window starting 200.67 left of MinX.
            vertical = -(dy + 1.0f);
            top = table.MaxY + 1.0f;
            width = std::abs(vertical) * w / h;
            left = table.MinX - (width - dx) / 2.0f;
        }
    } else {
        const float bx = std::abs(zone.TravelMargin + framing.BlockWidth);
        const float by = std::abs(framing.BlockHeight);
        if (h / by >= w / bx) {
            left = 1.0f;
            width = bx + 1.0f;
            vertical = -h * width / w;
            top = framing.BlockHeight + (std::abs(vertical) - by) / 2.0f;
        } else {
            vertical = -(by + 1.0f);
            top = framing.BlockHeight + 1.0f;
            width = std::abs(vertical) * w / h;
            left = -(width - framing.BlockWidth) / 2.0f;
        }
    }
    window = ViewWindow{left, top, width, std::abs(vertical)};
    canvas.SetWindow(window);
    return width / w;
}

void TraceTableDecoupe(Canvas& canvas, const TableDrawing& table) {
    canvas.ClearLayer(Layer::Temporary);
    canvas.ClearLayer(Layer::Persistent);
    canvas.SetLayer(Layer::Persistent);
    canvas.SetDrawMode(DrawMode::CopyPen);
    for (const TableRect& r : table.Rects) {
        canvas.SetPen(FromBgr(r.outlineColour), 1);
        canvas.SetFill(r.filled, FromBgr(r.fillColour));
        canvas.Rectangle(r.x1, r.y1, r.x2, r.y2);
    }
    canvas.SetFill(false);
}

void TraceBlocEtOrigine(Canvas& canvas, const TravelZone& zone, float blockWidth, float blockHeight, float pixel) {
    canvas.SetLayer(Layer::Persistent);
    canvas.SetPen(cutcolours::Black, 1);
    canvas.SetFill(true, cutcolours::Black);
    canvas.Circle(0.0f, zone.TravelY, 4.0f * pixel);
    canvas.SetPen(cutcolours::BlockOutline, 1);
    canvas.SetFill(true, cutcolours::BlockFill);
    canvas.Rectangle(zone.TravelMargin, 0.0f, zone.TravelMargin + blockWidth, blockHeight);
    canvas.SetPen(cutcolours::Black, 1, PenStyle::Dot);
    canvas.SetFill(false);
    canvas.Rectangle(zone.TravelMargin, zone.TravelBottom, zone.TravelX, zone.TravelY - zone.TravelMargin);
    canvas.SetPen(cutcolours::Black, 1, PenStyle::Solid);
}

void TraceDecoupe(Canvas& canvas, const CutPath& cut, float pixel, const CutDrawing& how) {
    if (how.ProjectEmpty) return;
    if (how.IntoBackground) {
        canvas.SetLayer(Layer::Persistent);
    } else {
        canvas.ClearLayer(Layer::Temporary);
        canvas.SetLayer(Layer::Temporary);
    }
    canvas.SetDrawMode(DrawMode::CopyPen);
    canvas.SetFill(false);
    canvas.SetPen(cutcolours::Entry, 1);
    canvas.Polyline(cut.Entry.Points, pixel, pixel);
    canvas.SetPen(cutcolours::Path, 1);
    canvas.Polyline(cut.Path.Points);
    canvas.SetPen(cutcolours::Exit, 1);
    canvas.Polyline(cut.Exit.Points, -pixel, -pixel);
    if (!cut.Entry.Points.empty()) {
        canvas.SetPen(cutcolours::Entry, 1);
        canvas.SetFill(true, cutcolours::Entry);
        canvas.Circle(cut.Entry.Points.back().X, cut.Entry.Points.back().Y, 3.0f * pixel);
    }
    // On a closed path both marks fall on one point; the ring of radius 4 stays visible around the
    // filled disc of radius 3.
    if (!cut.Exit.Points.empty()) {
        canvas.SetPen(cutcolours::Exit, 1);
        canvas.SetFill(false);
        canvas.Circle(cut.Exit.Points.front().X, cut.Exit.Points.front().Y, 4.0f * pixel);
    }
    canvas.SetFill(false);
    if (how.ShowOffset) {
        canvas.SetPen(cutcolours::Offset, 2);
        canvas.Polyline(cut.OffsetPath.Points);
        canvas.SetPen(cutcolours::Offset, 1);
    }
    if (how.Crossings && !how.Crossings->empty()) {
        canvas.SetPen(cutcolours::Crossing, 3);
        for (const LinkCrossing& x : *how.Crossings) canvas.Polyline(x.Leg);
        canvas.SetPen(cutcolours::Crossing, 2);
        for (const LinkCrossing& x : *how.Crossings) canvas.Circle(x.X, x.Y, 6.0f * pixel);
        canvas.SetPen(cutcolours::Crossing, 1);
    }
    canvas.SetLayer(Layer::Persistent);
}

namespace {

// Outside where the wire may be: the section within the zone it may cut in,
// the entry and exit (which start at the travel's corner) within the travel.
bool OutsideTravel(const SequencePoint& p, bool onSection, const TravelZone& zone) {
    const float minX = onSection ? zone.TravelMargin : 0.0f, maxX = onSection ? zone.TravelX - zone.TravelMargin : zone.TravelX;
    const float minY = onSection ? zone.TravelBottom : 0.0f, maxY = onSection ? zone.TravelY - zone.TravelMargin : zone.TravelY;
    // A point exactly on an edge counts as inside.
    return p.X < minX || p.X > maxX || p.Y < minY || p.Y > maxY;
}

// Tower 0, or any number but 1 and 2, gives the root face, so the result is never null.
const Sequence* TowerPath(const FacePlan& faces, int tower) {
    if (tower == 1) return &faces.Left;
    if (tower == 2) return &faces.Right;
    return &faces.Root;
}

} // namespace

std::vector<PanelMark> PanelMarks(const CutPlan& plan, const TravelZone& zone) {
    std::vector<PanelMark> marks;
    for (const PlanWarning& w : plan.Warnings) {
        const Sequence* path = TowerPath(plan.Faces, w.Tower);
        if (path->Points.empty()) continue;
        // A warning past the path's end is placed on its last point, but the mark keeps the number
        // the warning gave.
        const size_t k = std::min(w.Point, path->Points.size() - 1);
        marks.push_back({PanelMark::Warning, w.Message, w.Tower, w.Point, std::max(w.Point, w.Last), path->Points[k].X,
                         path->Points[k].Y});
    }
    const CutPath& cut = plan.Path.Cut;
    // The wire joins entry, path and exit with shared ends counted once, so the section starts at
    // the entry's last point. With 4 entry points and 10 path points it runs from index 3 to index
    // 12.
    const size_t entry = cut.OffsetEntry.Points.empty() ? 0 : cut.OffsetEntry.Points.size() - 1;
    const size_t sectionEnd = entry + (cut.OffsetPath.Points.empty() ? 0 : cut.OffsetPath.Points.size() - 1);
    if (plan.Refusal != 0)
        for (int tower : {1, 2}) {
            const Sequence& path = *TowerPath(plan.Faces, tower);
            for (size_t k = 0; k < path.Points.size(); ++k)
                if (OutsideTravel(path.Points[k], k >= entry && k <= sectionEnd, zone)) {
                    // Marked where the tower crosses the edge, on the way from the point before.
                    SequencePoint in = k > 0 ? path.Points[k - 1] : path.Points[k], out = path.Points[k];
                    const bool section = k >= entry && k <= sectionEnd;
                    // Halves the step between the inside and outside points; out stays outside
                    // throughout, so the mark ends just beyond the edge. If the point before was
                    // outside too, the mark goes on the point itself.
                    if (k > 0 && !OutsideTravel(in, section, zone))
                        for (int halving = 0; halving < 30; ++halving) {
                            const SequencePoint mid{(in.X + out.X) / 2.0f, (in.Y + out.Y) / 2.0f};
                            (OutsideTravel(mid, section, zone) ? out : in) = mid;
                        }
                    marks.push_back({PanelMark::Refusal, plan.Refusal, tower, k, k, out.X, out.Y});
                    break;
                }
        }
    return marks;
}

void TracePanel(Canvas& canvas, const CutPlan& plan, const TravelZone& zone, float pixel) {
    const FacePlan& f = plan.Faces;
    canvas.SetLayer(Layer::Temporary);
    canvas.SetDrawMode(DrawMode::CopyPen);
    canvas.SetFill(false);
    canvas.SetPen(cutcolours::LeftTower, 1, PenStyle::Dot);
    canvas.Polyline(f.Left.Points);
    canvas.SetPen(cutcolours::RightTower, 1, PenStyle::Dot);
    canvas.Polyline(f.Right.Points);
    // Where nothing is planned yet (a refused panel), the sections stand for the faces.
    canvas.SetPen(cutcolours::Path, 1, PenStyle::Solid);
    canvas.Polyline(f.Root.Points.empty() ? f.RootSection.Points : f.Root.Points);
    canvas.SetPen(cutcolours::Tip, 1, PenStyle::Dash);
    canvas.Polyline(f.Tip.Points.empty() ? f.TipSection.Points : f.Tip.Points);
    for (const PanelMark& mark : PanelMarks(plan, zone)) {
        const float r = 7.0f * pixel;
        if (mark.What == PanelMark::Warning) {
            canvas.SetPen(cutcolours::Warning, 2, PenStyle::Solid);
            canvas.Circle(mark.X, mark.Y, r);
            // The whole run over its path, so that a person sees how far it goes.
            const std::vector<SequencePoint>& path = TowerPath(f, mark.Tower)->Points;
            // The run is drawn only when it lies wholly on the path, since subspan must stay
            // within it; Point 3 and Last 7 give 5 points.
            if (mark.Last > mark.Point && mark.Last < path.size())
                canvas.Polyline(std::span(path).subspan(mark.Point, mark.Last - mark.Point + 1));
        } else {
            canvas.SetPen(cutcolours::Refusal, 2, PenStyle::Solid);
            canvas.Line(mark.X - r, mark.Y - r, mark.X + r, mark.Y + r);
            canvas.Line(mark.X - r, mark.Y + r, mark.X + r, mark.Y - r);
            canvas.Circle(mark.X, mark.Y, r);
        }
    }
    // The pen is put back to solid, so a dash or dot does not carry over into what is drawn next.
    canvas.SetPen(cutcolours::Black, 1, PenStyle::Solid);
    canvas.SetLayer(Layer::Persistent);
}

// Points are numbered from 1 for the reader: Point 3 and Last 7 read as 4 to 8, and a run of one
// point gives a single number. Without labels the words are empty and the numbers remain.
std::string PanelMarkPlace(const PanelMark& mark, const LabelText& labels) {
    const auto label = [&](int n) { return labels ? labels(n) : std::string(); };
    std::string place;
    if (mark.Tower) place = label(mark.Tower == 1 ? Lbl::LeftTower : Lbl::RightTower) + ", ";
    if (mark.Last > mark.Point)
        place += label(Lbl::AtPoints) + " " + std::to_string(mark.Point + 1) + "\u2013" + std::to_string(mark.Last + 1);
    else
        place += label(Lbl::AtPoint) + " " + std::to_string(mark.Point + 1);
    return place;
}

// Marks with the same message share one line, in order of first appearance, so the lines follow
// PanelMarks: warnings, then refusals.
std::vector<PanelMessageLine> PanelMessageLines(const CutPlan& plan, const TravelZone& zone, const LabelText& labels) {
    std::vector<PanelMessageLine> lines;
    for (const PanelMark& mark : PanelMarks(plan, zone)) {
        auto same = std::find_if(lines.begin(), lines.end(), [&](const PanelMessageLine& l) { return l.Message == mark.Message; });
        if (same == lines.end()) lines.push_back({mark.Message, {PanelMarkPlace(mark, labels)}});
        else same->Places.push_back(PanelMarkPlace(mark, labels));
    }
    return lines;
}

} // namespace plz

// The entry strip under the project view: what it shows for each tool, the
// typed move, rotation and stretch, and the key filters of the number boxes.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "editor/Editor.h"

namespace plz {

namespace {
constexpr double Pi = 3.14159265358979;
}

// Returns the key when the box may take it and 0 when it is to be dropped. Codes 8, 9 and 13 are
// Backspace, Tab and Enter, kept so that editing and leaving the box still work. One key is judged
// at a time, so a text such as 1-2,,3 gets through: the Apply methods test the whole text.
int FilterDecimalKey(int key) {
    if (key == 8 || key == 9 || key == 13) return key;
    if (key >= 44 && key <= 46) return key;  // , - .
    if (key >= '0' && key <= '9') return key;
    return 0;
}

int FilterDigitKey(int key) {
    if (key == 8 || key == 9 || key == 13) return key;
    if (key >= '0' && key <= '9') return key;
    return 0;
}

std::string Editor::AngleText() const {
    // The added turn brings negative totals down to minus one turn into the range 0 to 359: -30
    // degrees becomes 330. The remainder is taken after rounding, so -0.4 gives 359.6, then 360,
    // and is shown as zero rather than 360.
    const int64_t degrees = RoundHalfEven(static_cast<double>(tools_.RotationTotal) * 180.0 / Pi + 360.0);
    return FormatOneDecimal(static_cast<double>(degrees % 360));
}

// Sets the strip up afresh for the current tool, with the boxes at their neutral values, 0 for a
// move or a turn and 100 % for a stretch. The running totals are not read here: ShowTotals writes
// those.
void Editor::ShowToolFields(bool active) {
    EntryStrip& s = strip_;
    s.FieldsEnabled = active;
    s.MetreEnabled = active;
    s.MetreRightOfBoxes = false;
    switch (tools_.CurrentTool) {
    case Tool::Move:
        s.MetreVisible = false;
        s.Captions = {"X (mm) :", "Y (mm) :"};
        s.CaptionVisible = {true, true};
        s.Boxes = {FormatOneDecimal(0.0), FormatOneDecimal(0.0)};
        s.BoxVisible = {true, true};
        break;
    case Tool::Rotate:
        s.MetreVisible = false;
        s.Captions = {Label(Lbl::AngleCaption), ""};
        s.CaptionVisible = {true, false};
        s.Boxes = {FormatOneDecimal(0.0), ""};
        s.BoxVisible = {true, false};
        break;
    case Tool::Stretch:
        // The hint about the stretch keys has a use only with something selected; the other tools
        // that show this text do so without asking for a selection.
        s.MetreVisible = active && project().SelectedCount >= 1;
        s.MetreRightOfBoxes = true;
        s.MetreText = Label(Lbl::StretchKeysHint);
        s.Captions = {"X (%) :", "Y (%) :"};
        s.CaptionVisible = {true, true};
        s.Boxes = {FormatOneDecimal(100.0), FormatOneDecimal(100.0)};
        s.BoxVisible = {true, true};
        break;
    case Tool::Measure:
    case Tool::Cut:
    case Tool::EntryPoint:
        s.MetreVisible = true;
        s.MetreText = tools_.CurrentTool == Tool::Measure ? "0.0 mm" : Label(tools_.CurrentTool == Tool::Cut ? Lbl::SplitPathHint : Lbl::NewEntryHint);
        s.CaptionVisible = {false, false};
        s.BoxVisible = {false, false};
        break;
    }
}

// The totals are kept in the tool's own units, so a stretch factor of 1.5 is written as 150 and an
// angle goes through AngleText. Tools without boxes leave the strip alone.
void Editor::ShowTotals() {
    switch (tools_.CurrentTool) {
    case Tool::Move:
        strip_.Boxes[0] = FormatOneDecimal(tools_.MoveTotalX);
        strip_.Boxes[1] = FormatOneDecimal(tools_.MoveTotalY);
        break;
    case Tool::Rotate: strip_.Boxes[0] = AngleText(); break;
    case Tool::Stretch:
        strip_.Boxes[0] = FormatOneDecimal(tools_.StretchTotalX * 100.0);
        strip_.Boxes[1] = FormatOneDecimal(tools_.StretchTotalY * 100.0);
        break;
    default: break;
    }
}

// A text typed but not applied is replaced by the total in force, so the boxes never go on showing
// a value the selection does not have.
void Editor::EntryLostFocus() { ShowTotals(); }

int Editor::ApplyEntry(int index, std::string text0, std::string text1, bool leaveTravel) {
    switch (tools_.CurrentTool) {
    case Tool::Move: return ApplyMoveEntry(index, std::move(text0), std::move(text1));
    case Tool::Rotate: return ApplyRotateEntry(std::move(text0));
    case Tool::Stretch: return ApplyStretchEntry(index, std::move(text0), std::move(text1), leaveTravel);
    default: return 0;
    }
}

int Editor::ApplyMoveEntry(int index, std::string text0, std::string text1) {
    // Only the box the entry came from is checked, and only its axis moves the points.
    std::string& typed = index == 0 ? text0 : text1;
    if (!IsDecimalNumber(typed)) return Msg::NotANumber;
    const double v0 = ParseNumber(text0);
    const double v1 = ParseNumber(text1);
    if (PanelSelected()) {
        // The typed value is a total, not a step, so the difference from the total so far is what
        // moves the panel: with 10 already done, typing 25 moves it by 15. The placement takes the
        // step, and the shown face is rebuilt from it.
        TransformPanel(PlacementMove(index == 0 ? v0 - tools_.MoveTotalX : 0.0, index == 0 ? 0.0 : v1 - tools_.MoveTotalY));
        tools_.MoveTotalX = static_cast<float>(v0);
        tools_.MoveTotalY = static_cast<float>(v1);
        ShowTotals();
        TraceTransf(0);
        return 0;
    }
    for (Sequence& s : seqs()) {
        if (!s.IsSelected()) continue;
        for (SequencePoint& p : s.Points) {
            // Same difference as for a panel, applied point by point: the old total is taken off
            // and the typed one put on.
            if (index == 0) p.X = static_cast<float>(v0 + p.X - tools_.MoveTotalX);
            else p.Y = static_cast<float>(v1 + p.Y - tools_.MoveTotalY);
        }
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    tools_.MoveTotalX = static_cast<float>(v0);
    tools_.MoveTotalY = static_cast<float>(v1);
    ShowTotals();
    TraceTransf(0);
    return 0;
}

int Editor::ApplyRotateEntry(std::string text0) {
    if (!IsDecimalNumber(text0)) return Msg::NotANumber;
    const double a = ParseNumber(text0);
    tools_.RotCentreX = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
    tools_.RotCentreY = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
    // The angle goes through float because RotationTotal is stored that way: entering the same
    // angle twice then gives a turn of exactly zero instead of a rounding remainder.
    const double theta = static_cast<double>(static_cast<float>(a * Pi / 180.0)) - tools_.RotationTotal;
    const double cx = tools_.RotCentreX, cy = tools_.RotCentreY;
    const double cs = std::cos(theta), sn = std::sin(theta);
    if (PanelSelected()) TransformPanel(PlacementTurn(cx, cy, theta));
    for (Sequence& s : seqs()) {
        // A panel was already turned through its placement, and its face rebuilt; turning its
        // points here as well would turn them twice.
        if (!s.IsSelected() || project().Panel) continue;
        for (SequencePoint& p : s.Points) {
            const double dx = p.X - cx, dy = p.Y - cy;
            // dx and dy are both taken before either coordinate is written, since each result
            // needs the old X and the old Y. A quarter turn takes a point 1 to the right of the
            // centre to 1 above it in Y.
            p.X = static_cast<float>(cx + dx * cs - dy * sn);
            p.Y = static_cast<float>(cy + dx * sn + dy * cs);
        }
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    tools_.RotationTotal = static_cast<float>(a * Pi / 180.0);
    ShowTotals();
    TraceTransf(0);
    return 0;
}

int Editor::ApplyStretchEntry(int index, std::string text0, std::string text1, bool leaveTravel) {
    if (PanelSelected()) return Msg::PanelKeepsItsSize;
    std::string& typed = index == 0 ? text0 : text1;
    if (!IsDecimalNumber(typed)) return Msg::NotANumber;
    // The boxes hold percentages of the size before any stretch, not of the present size. Dividing
    // by the total already applied gives the step: from 150 % to 200 %, distances from the centre
    // grow by 2 / 1.5, about 1.33.
    const double fx = ParseNumber(text0) / 100.0;
    const double fy = ParseNumber(text1) / 100.0;
    // A zero factor would flatten the selection for good and make every later
    // entry divide by zero: it is refused like a text that is not a number.
    if (static_cast<float>(fx) == 0.0f || static_cast<float>(fy) == 0.0f) return Msg::NotANumber;
    const float refX = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
    const float refY = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
    const double rx = refX, ry = refY;
    const double totalX = tools_.StretchTotalX, totalY = tools_.StretchTotalY;
    if (!leaveTravel) {
        // How far the selection reaches outside the travel, now and stretched:
        // the question comes only when the stretch takes it further out.
        const double travelX = machine_.TravelX, travelY = machine_.TravelY;
        double outNow = 0.0, outAfter = 0.0;
        // Distance by which a point lies beyond the worst side of the travel, 0 when inside: with
        // a travel of 1000, x = 1010 gives 10 and x = -4 gives 4.
        auto reach = [travelX, travelY](double x, double y) {
            return std::max({0.0, -x, x - travelX, -y, y - travelY});
        };
        for (const Sequence& s : seqs()) {
            if (!s.IsSelected()) continue;
            for (const SequencePoint& p : s.Points) {
                outNow = std::max(outNow, reach(p.X, p.Y));
                // Same formula and same rounding to float as the loop that changes the points, so
                // the test judges the positions they will really get. Keep the two in step.
                const float sx = static_cast<float>(rx + (p.X - rx) * fx / totalX);
                const float sy = static_cast<float>(ry + (p.Y - ry) * fy / totalY);
                outAfter = std::max(outAfter, reach(sx, sy));
            }
        }
        // The small allowance keeps float rounding from raising the question. A selection already
        // 10 outside that stays 10 outside passes. Nothing has been changed yet, so the caller can
        // repeat the entry with leaveTravel set.
        if (outAfter > outNow + 1e-3) return Msg::StretchLeavesTravel;
    }
    tools_.StretchRefX = refX;
    tools_.StretchRefY = refY;
    for (Sequence& s : seqs()) {
        if (!s.IsSelected()) continue;
        for (SequencePoint& p : s.Points) {
            p.X = static_cast<float>(rx + (p.X - rx) * fx / totalX);
            p.Y = static_cast<float>(ry + (p.Y - ry) * fy / totalY);
        }
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    tools_.StretchTotalX = static_cast<float>(fx);
    tools_.StretchTotalY = static_cast<float>(fy);
    ShowTotals();
    TraceTransf(0);
    return 0;
}

} // namespace plz

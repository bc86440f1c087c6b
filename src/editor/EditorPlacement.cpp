// Placing profiles on the block: double-click and carry from the preview,
// the add-point box, the join rules, block size entry, fit and centring.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "editor/Drawing.h"
#include "editor/Editor.h"

namespace plz {

namespace {

// Moves the points only: MinX, MaxX and the others stay at the old place until the caller runs
// RecomputeBounds.
void Translate(Sequence& s, float dx, float dy) {
    for (SequencePoint& p : s.Points) {
        p.X += dx;
        p.Y += dy;
    }
}

// The subtraction is done in double so that the small gaps ChooseJoin compares with 0.0001 are not
// rounded once more.
double Distance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// index counts from 1, and 0 stands for no profile. The copy in transfer_ is brought to
// SourceScale, so that a profile taken after the project was fitted arrives at the same scale as
// those already placed. On a refusal transfer_ keeps what it held.
bool Editor::TakePreviewProfile(int32_t index) {
    if (index < 1 || index > app_.PreviewCount()) return false;
    const Sequence& source = app_.PreviewSequences[static_cast<size_t>(index - 1)];
    if (source.Points.empty()) return false;
    transfer_ = source;
    transfer_.Selected = 0;
    const float scale = app_.SourceScale;
    for (SequencePoint& p : transfer_.Points) {
        p.X *= scale;
        p.Y *= scale;
    }
    RecomputeBounds(transfer_);
    return true;
}

// A single point has a box of no width, so a tenth of its width would leave no space at all: it
// gets a twentieth of the travel instead, 50 for a travel of 1000.
float Editor::PointGap(const Sequence& s) const { return s.PointCount() == 1 ? machine_.TravelX / 20.0f : 0.0f; }

// Moves placed so that its box starts 10 % of its own width (plus the gap of a
// single point) right of previous, and its first point has the height of the
// last point of previous.
void Editor::PlaceAfter(Sequence& placed, const Sequence& previous) const {
    // With previous ending at X = 200 and placed 50 wide, the new box starts at 205. Both
    // sequences need at least one point, as the heights are read from the last and the first.
    const float targetX = previous.MaxX + 0.1f * (placed.MaxX - placed.MinX) + PointGap(placed);
    const float dx = targetX - placed.MinX;
    const float dy = previous.Points.back().Y - placed.Points.front().Y;
    Translate(placed, dx, dy);
    RecomputeBounds(placed);
}

int Editor::AddByDoubleClick() {
    const int32_t hot = preview_.HotIndex();
    // A double-click on no profile places the whole drawing.
    const bool wholeDrawing = hot == 0 && app_.PreviewCount() > 0 && preview_.HitCount() == 0;
    // No profile under the pointer while the preview does have profiles to hit means the
    // double-click missed: nothing is placed.
    if (hot == 0 && !wholeDrawing) return 0;
    if (project().Panel) return Msg::PanelCutAlone;
    if (wholeDrawing) return PlaceWholeDrawing();
    if (!TakePreviewProfile(hot)) return 0;
    dropCode_ = "BC";
    auto& list = seqs();
    if (project().SelectedCount == 0) {
        Sequence placed = transfer_;
        if (list.empty()) {
            Translate(placed, machine_.TravelMargin + machine_.PlacementMarginX - placed.MinX,
                      machine_.PlacementMarginY - placed.MinY);
            RecomputeBounds(placed);
        } else {
            PlaceAfter(placed, list.back());
        }
        list.push_back(std::move(placed));
    } else {
        // Each selected profile gets its own copy right behind it in the list, and what follows is
        // moved to make room. The copy is placed before the insertion, and the references below
        // are taken after it, because inserting can move the elements in memory.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].IsSelected()) continue;
            Sequence copy = transfer_;
            PlaceAfter(copy, list[i]);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(copy));
            if (i + 2 < list.size()) {
                const Sequence& placed = list[i + 1];
                const Sequence& next = list[i + 2];
                // Puts the next profile a tenth of its own width behind the copy. With the copy
                // ending at 300 and the next from 250 to 350, dx is 300 + 10 - 250 = 60. All the
                // later profiles take the same dx, which keeps their spacing; it is negative when
                // the next one stood further off.
                const float dx = placed.MaxX + 0.1f * (next.MaxX - next.MinX) + PointGap(next) - next.MinX;
                for (size_t j = i + 2; j < list.size(); ++j) {
                    Translate(list[j], dx, 0.0f);
                    RecomputeBounds(list[j]);
                }
            }
            ++i;  // the copy, which is not selected
        }
    }
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

// Reads the points themselves, not the stored bounds, and starts from the first point found, so
// empty sequences do not count. A project without points gets the whole travel as its box, which
// leaves the callers usable limits.
void Editor::ComputeProjectBounds() {
    const auto& list = seqs();
    bool first = true;
    for (const Sequence& s : list) {
        for (const SequencePoint& p : s.Points) {
            if (first) {
                ProjMinX = ProjMaxX = p.X;
                ProjMinY = ProjMaxY = p.Y;
                first = false;
                continue;
            }
            if (p.X < ProjMinX) ProjMinX = p.X;
            if (p.X > ProjMaxX) ProjMaxX = p.X;
            if (p.Y < ProjMinY) ProjMinY = p.Y;
            if (p.Y > ProjMaxY) ProjMaxY = p.Y;
        }
    }
    if (first) {
        ProjMinX = 0.0f;
        ProjMaxX = machine_.TravelX;
        ProjMinY = 0.0f;
        ProjMaxY = machine_.TravelY;
    }
}

// Applies the options that are on, size first and then centring across and in height: scaling
// moves the project to the margins, so centring done earlier would be lost. Callers run it after
// changing the project or the block, and redraw afterwards.
int Editor::ApplyBlockFit() {
    Project& p = project();
    auto& list = seqs();
    if (p.Panel) {
        // A panel keeps its size; centring moves it whole, its tip with it.
        app_.SourceScale = 1.0f;
        float minX, maxX, minY, maxY;
        if (!PanelBounds(minX, maxX, minY, maxY)) return 0;
        // The block begins at TravelMargin in X but at 0 in Y, which is why only the X centre
        // carries the margin. The bounds cover both faces, so the panel is centred as a solid and
        // not by the root face on view.
        const float dx = fit_[1] ? p.BlockWidth / 2.0f + machine_.TravelMargin - (minX + maxX) / 2.0f : 0.0f;
        const float dy = fit_[2] ? p.BlockHeight / 2.0f - (minY + maxY) / 2.0f : 0.0f;
        if (dx != 0.0f || dy != 0.0f) TransformPanel(PlacementMove(dx, dy));
        return 0;
    }
    if (fit_[0]) {
        ComputeProjectBounds();
        const float w = ProjMaxX - ProjMinX;
        const float h = ProjMaxY - ProjMinY;
        // A lone point or a straight line along an axis has no size one way and would divide by
        // zero. The return comes before any change, so centring is left out too.
        if (w == 0.0f || h == 0.0f) return Msg::ZeroDimension;
        // A block narrower than its two margins is filled whole: a negative
        // room would mirror the project.
        const float marginX = p.BlockWidth > 2.0f * machine_.PlacementMarginX ? machine_.PlacementMarginX : 0.0f;
        const float marginY = p.BlockHeight > 2.0f * machine_.PlacementMarginY ? machine_.PlacementMarginY : 0.0f;
        const float kx = static_cast<float>((static_cast<double>(p.BlockWidth) - 2.0 * marginX) / w);
        const float ky = static_cast<float>((static_cast<double>(p.BlockHeight) - 2.0 * marginY) / h);
        // The smaller factor fits both ways. A block of 500 by 300 with margins of 10 and a
        // project of 1000 by 200 give 0.48 and 1.4, so 0.48 is used. Nothing holds k at 1: a small
        // project is enlarged, unlike in FitToBlockOnce.
        const float k = kx <= ky ? kx : ky;
        // Scaled about the project's lower-left corner, that corner is then
        // brought to the block's inner margin: a project fitted in size but left
        // where it was would overhang the block and be cut short.
        const float left = machine_.TravelMargin + marginX;
        const float bottom = marginY;
        for (Sequence& s : list) {
            for (SequencePoint& q : s.Points) {
                q.X = left + k * (q.X - ProjMinX);
                q.Y = bottom + k * (q.Y - ProjMinY);
            }
            if (!s.Points.empty()) RecomputeBounds(s);
        }
        // The factors multiply up, because the points were already at the earlier scale: 0.5
        // followed by 0.8 leaves 0.4, the factor TakePreviewProfile must give the next profile.
        app_.SourceScale = k * app_.SourceScale;
    } else {
        app_.SourceScale = 1.0f;
    }
    if (fit_[1]) {
        // Measured again, since the fit above may have moved and scaled the points after the last
        // measurement.
        ComputeProjectBounds();
        const float c = (ProjMinX + ProjMaxX) / 2.0f;
        const float shift = p.BlockWidth / 2.0f + machine_.TravelMargin - c;
        for (Sequence& s : list) {
            for (SequencePoint& q : s.Points) q.X = q.X + shift;
            if (!s.Points.empty()) RecomputeBounds(s);
        }
    }
    if (fit_[2]) {
        ComputeProjectBounds();
        const float c = (ProjMinY + ProjMaxY) / 2.0f;
        const float shift = p.BlockHeight / 2.0f - c;
        for (Sequence& s : list) {
            for (SequencePoint& q : s.Points) q.Y = q.Y + shift;
            if (!s.Points.empty()) RecomputeBounds(s);
        }
    }
    return 0;
}

namespace {

// A hundredth of a millimetre is within the rounding of a fitted project.
constexpr float BlockSlack = 0.01f;

// The shift that brings [lo, hi] inside [from, to], none when it is inside
// already. Inside the margins when the span leaves room for them, else
// against the block's edge.
float ShiftInside(float lo, float hi, float from, float to, float margin) {
    if (lo >= from - BlockSlack && hi <= to + BlockSlack) return 0.0f;
    // With a block from 0 to 500 and a margin of 10, a span from -20 to 100 fits inside the
    // margins and is shifted by 30, to start at 10. One from -20 to 475 is too long for them and
    // is shifted by 20, to start at the edge.
    if (hi - lo <= to - from - 2.0f * margin + BlockSlack) {
        from += margin;
        to -= margin;
    }
    if (lo < from) return from - lo;
    if (hi > to) return to - hi;
    return 0.0f;
}

} // namespace

bool Editor::ProjectExceedsBlock() {
    return ProjectStanding() != BlockStanding::Inside;
}

// Size is tested before position: Larger means no move can bring the project in, Outside that a
// move is enough. An empty project counts as Inside. The call also refreshes the ProjMin and
// ProjMax fields.
Editor::BlockStanding Editor::ProjectStanding() {
    if (project().ProjectCount() == 0) return BlockStanding::Inside;
    // Must come before PanelBounds, which leaves its arguments as they are when there is no panel
    // or its faces cannot be built.
    ComputeProjectBounds();
    // Both faces of a panel stand in the block.
    PanelBounds(ProjMinX, ProjMaxX, ProjMinY, ProjMaxY);
    const Project& p = project();
    if (ProjMaxX - ProjMinX > p.BlockWidth + BlockSlack || ProjMaxY - ProjMinY > p.BlockHeight + BlockSlack)
        return BlockStanding::Larger;
    if (ProjMinX < machine_.TravelMargin - BlockSlack || ProjMaxX > machine_.TravelMargin + p.BlockWidth + BlockSlack ||
        ProjMinY < -BlockSlack || ProjMaxY > p.BlockHeight + BlockSlack)
        return BlockStanding::Outside;
    return BlockStanding::Inside;
}

// A single correction that leaves the fit options as they are. With something selected only that
// is measured and moved, otherwise the whole project. What already stands in the block keeps its
// place and size.
int Editor::FitToBlockOnce() {
    if (project().ProjectCount() == 0) return 0;
    const Project& p = project();
    auto& list = seqs();
    const bool selectedOnly = std::any_of(list.begin(), list.end(), [](const Sequence& s) { return s.IsSelected(); });
    // The same test picks what is measured and what is changed, so the box always describes
    // exactly the profiles that move.
    auto moved = [selectedOnly](const Sequence& s) { return !s.Points.empty() && (!selectedOnly || s.IsSelected()); };
    PointBox box;
    for (const Sequence& s : list)
        if (moved(s)) box.Add(s);
    if (box.Empty()) return 0;
    float minX = box.MinX, maxX = box.MaxX, minY = box.MinY, maxY = box.MaxY;
    PanelBounds(minX, maxX, minY, maxY);
    const float marginX = p.BlockWidth > 2.0f * machine_.PlacementMarginX ? machine_.PlacementMarginX : 0.0f;
    const float marginY = p.BlockHeight > 2.0f * machine_.PlacementMarginY ? machine_.PlacementMarginY : 0.0f;
    const float w = maxX - minX;
    const float h = maxY - minY;
    // Only what is larger than the block is made smaller, down to the room
    // inside the margins; a side of no length never limits the factor.
    float k = 1.0f;
    if (w > p.BlockWidth + BlockSlack || h > p.BlockHeight + BlockSlack) {
        if (w > 0.0f) k = std::min(k, static_cast<float>((static_cast<double>(p.BlockWidth) - 2.0 * marginX) / w));
        if (h > 0.0f) k = std::min(k, static_cast<float>((static_cast<double>(p.BlockHeight) - 2.0 * marginY) / h));
    }
    const float left = machine_.TravelMargin;
    // The box is passed as it will be after scaling about its lower-left corner. With k = 0.48, a
    // width of 1000 starting at 100 would reach 580; in a block from 0 to 500 with a margin of 10
    // the shift is -90, giving 10 to 490.
    const float dx = ShiftInside(minX, minX + k * w, left, left + p.BlockWidth, marginX);
    const float dy = ShiftInside(minY, minY + k * h, 0.0f, p.BlockHeight, marginY);
    if (project().Panel) {
        // Refused before anything moves, so a panel too large for the block stays exactly where it
        // was.
        if (k != 1.0f) return Msg::PanelKeepsItsSize;
        if (dx != 0.0f || dy != 0.0f) TransformPanel(PlacementMove(dx, dy));
    } else if (k != 1.0f || dx != 0.0f || dy != 0.0f) {
        for (Sequence& s : list) {
            if (!moved(s)) continue;
            for (SequencePoint& q : s.Points) {
                q.X = minX + k * (q.X - minX) + dx;
                q.Y = minY + k * (q.Y - minY) + dy;
            }
            RecomputeBounds(s);
        }
    }
    // Profiles taken later arrive at their own size unless fitting stays on.
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

// Option 0 fits the size, 1 centres across the block and 2 centres in height. With no profiles the
// choice is only stored and takes effect at the next placement. Switching an option off does not
// bring back the earlier size or place.
int Editor::SetFitOption(int index, bool on) {
    if (index < 0 || index > 2) return 0;
    fit_[static_cast<size_t>(index)] = on;
    if (project().ProjectCount() > 0) {
        const int message = ApplyBlockFit();
        TraceTransf(0);
        // The option stays on even so; the message only tells that it has no effect on the panel's
        // size.
        if (project().Panel && index == 0 && on) return Msg::PanelKeepsItsSize;
        return message;
    }
    return 0;
}

// Box 0 is the block's height and box 1 its width. A refused text returns false and leaves its
// reason in blockBoxes_, while message carries only what ApplyBlockFit answers after an accepted
// size, so the two need separate handling.
bool Editor::EnterBlockSize(int index, std::string text, int* message) {
    if (message) *message = 0;
    if (index < 0 || index > 1) return false;
    float& dimension = index == 0 ? project().BlockHeight : project().BlockWidth;
    const float maximum = index == 0 ? MaxBlockHeight() : MaxBlockWidth();
    const size_t box = static_cast<size_t>(index);
    const bool number = IsDecimalNumber(text);
    const double value = number ? ParseNumber(text) : 0.0;
    int refusal = 0;
    if (!number) refusal = Lbl::BlockNotANumber;
    else if (!(value > 1.0)) refusal = Lbl::BlockTooSmall;
    else if (static_cast<float>(value) > maximum) refusal = Lbl::BlockTooLarge;
    if (refusal != 0) {
        // The block keeps its size; the box shows it again and the reason beside it.
        blockBoxes_.LimitAlarm[box] = true;
        blockBoxes_.Refusal[box] = refusal;
        blockBoxes_.RefusalText[box] = Label(refusal);
        std::string shown = FormatNoDecimals(dimension);
        blockBoxes_.Text[box] = PointDecimal(shown);
        return false;
    }
    ClearBlockRefusal(index);
    dimension = static_cast<float>(value);
    std::string shown = FormatNoDecimals(value);
    blockBoxes_.Text[box] = PointDecimal(shown);
    const int fitMessage = ApplyBlockFit();
    if (message) *message = fitMessage;
    if (viewState_.ZoomBloc) SetViewWindow(0.0f, project().BlockWidth, 0.0f, project().BlockHeight);
    TraceTransf(0);
    return true;
}

// Writes the size in force over whatever was typed and not entered, and takes away the reason of
// an earlier refusal.
void Editor::BlockBoxLostFocus(int index) {
    if (index < 0 || index > 1) return;
    const size_t box = static_cast<size_t>(index);
    ClearBlockRefusal(index);
    blockBoxes_.Text[box] = FormatNoDecimals(index == 0 ? project().BlockHeight : project().BlockWidth);
}

void Editor::BlockBoxEdited(int index) {
    if (index < 0 || index > 1) return;
    ClearBlockRefusal(index);
}

// Alarm, reason number and reason text are cleared together so that none outlives the others. The
// index must be 0 or 1: it is not checked here.
void Editor::ClearBlockRefusal(int index) {
    const size_t box = static_cast<size_t>(index);
    blockBoxes_.LimitAlarm[box] = false;
    blockBoxes_.Refusal[box] = 0;
    blockBoxes_.RefusalText[box].clear();
}

// --- carrying ------------------------------------------------------------------------

void Editor::PreviewPointerMove(float px, float py, bool buttonHeld) {
    preview_.PointerMove(px, py, buttonHeld);
    ClearViewTemporary();
}

// carry_ is set last, once there is something to carry: a press that takes nothing leaves the
// carry state unchanged.
bool Editor::PreviewLeftPress(float px, float py) {
    if (!preview_.LeftPress(px, py)) {
        // On no profile the press takes the whole drawing.
        if (app_.PreviewCount() == 0 || preview_.HitCount() != 0) return false;
        transferGroup_ = PreviewDrawing();
        if (transferGroup_.empty()) return false;
        carry_ = CarrySource::PreviewWhole;
        return true;
    }
    if (!TakePreviewProfile(preview_.HotIndex())) return false;
    carry_ = CarrySource::Preview;
    return true;
}

// Where the point lies does not matter, as the view centres the carried box on the pointer. The
// press position is kept so that CarryOverAddBox can draw the cross by how far the pointer has
// gone.
void Editor::BeginAddPoint(float bx, float by) {
    transfer_ = Sequence{};
    transfer_.Points.resize(1);
    transfer_.Points[0].X = 1.0f;
    transfer_.Points[0].Y = 1.0f;
    transfer_.Selected = 0;
    RecomputeBounds(transfer_);
    carryStartX_ = bx;
    carryStartY_ = by;
    carry_ = CarrySource::AddPointBox;
}

// Finds how the carried profile would join the project and draws the join. In the code the first
// letter is the project's end, A its last point and B its first; the second is the carried end, C
// its last point and D its first. AD appends and BC puts in front as drawn, AC and BD do the same
// with the points reversed. The project must hold profiles with points at both ends of the list.
void Editor::ChooseJoin(float dragDX, float dragDY) {
    const auto& list = seqs();
    const SequencePoint& a = list.back().Points.back();
    const SequencePoint& b = list.front().Points.front();
    const float lx = transfer_.Points.back().X + dragDX, ly = transfer_.Points.back().Y + dragDY;
    const float fx = transfer_.Points.front().X + dragDX, fy = transfer_.Points.front().Y + dragDY;
    const double dLA = Distance(lx, ly, a.X, a.Y);
    const double dFA = Distance(fx, fy, a.X, a.Y);
    const double dLB = Distance(lx, ly, b.X, b.Y);
    const double dFB = Distance(fx, fy, b.X, b.Y);
    const double dFL = Distance(fx, fy, lx, ly);
    const double dBA = Distance(b.X, b.Y, a.X, a.Y);
    const bool carriedOpen = dFL > 0.0001;
    const bool pathOpen = dBA > 0.0001;

    const char* code = nullptr;
    if (carriedOpen && pathOpen) {
        const double d[4] = {dLA, dFA, dLB, dFB};
        const char* codes[4] = {"AC", "AD", "BC", "BD"};
        for (int k = 0; k < 4; ++k) {
            // Only a distance strictly below the other three wins: 5, 3, 9 and 7 give AD, while 3,
            // 3, 9 and 7 give no code.
            bool smallest = true;
            for (int j = 0; j < 4; ++j)
                if (j != k && !(d[k] < d[j])) smallest = false;
            if (smallest) code = codes[k];
        }
    } else if (!carriedOpen && pathOpen) {
        // A closed carried profile has both ends at one place, so only the nearer end of the
        // project matters, and the codes without reversal serve.
        code = dFA < dFB ? "AD" : "BC";
    } else if (carriedOpen && !pathOpen) {
        // Here the project's two ends coincide, so the nearer carried end decides: its first point
        // appends, its last point goes in front.
        code = dFA < dLA ? "AD" : "BC";
    } else {
        code = "BC";
    }
    if (!code) return;  // no distance strictly smallest: the join stays as it was, no line
    dropCode_ = code;
    float x1 = dropCode_[0] == 'A' ? a.X : b.X;
    float y1 = dropCode_[0] == 'A' ? a.Y : b.Y;
    float x2 = dropCode_[1] == 'C' ? lx : fx;
    float y2 = dropCode_[1] == 'C' ? ly : fy;
    if (view_) {
        view_->SetPen(colours::Magenta, 1);
        view_->Line(x1, y1, x2, y2);
    }
}

// The box of a group of profiles.
static void GroupBox(const std::vector<Sequence>& group, float& minX, float& maxX, float& minY, float& maxY) {
    // Limits beyond any real coordinate, so the first profile replaces them. It relies on stored
    // bounds, and an empty group would leave the box inside out.
    minX = minY = 1.0e30f;
    maxX = maxY = -1.0e30f;
    for (const Sequence& s : group) {
        minX = std::min(minX, s.MinX);
        maxX = std::max(maxX, s.MaxX);
        minY = std::min(minY, s.MinY);
        maxY = std::max(maxY, s.MaxY);
    }
}

void Editor::CarryOverView(float x, float y) {
    // A whole drawing is carried as a group and gets no join line, because a drop adds its
    // profiles without using dropCode_.
    if (carry_ == CarrySource::PreviewWhole) {
        if (preview_.GetCanvas()) preview_.GetCanvas()->ClearLayer(Layer::Temporary);
        ClearViewTemporary();
        float minX, maxX, minY, maxY;
        GroupBox(transferGroup_, minX, maxX, minY, maxY);
        const float dx = x - (minX + maxX) / 2.0f, dy = y - (minY + maxY) / 2.0f;
        if (view_) {
            view_->SetLayer(Layer::Temporary);
            view_->SetDrawMode(DrawMode::CopyPen);
            view_->SetFill(false);
            view_->SetPen(colours::Blue, 1);
            for (const Sequence& s : transferGroup_) view_->Polyline(s.Points, dx, dy);
        }
        return;
    }
    if (carry_ == CarrySource::None || transfer_.Points.empty()) return;
    if (preview_.GetCanvas()) preview_.GetCanvas()->ClearLayer(Layer::Temporary);
    if (addBox_) addBox_->ClearLayer(Layer::Temporary);
    ClearViewTemporary();
    RecomputeBounds(transfer_);
    // The offset takes the middle of the box to the pointer. transfer_ itself is not moved, so
    // each pointer move starts from the same points and no rounding builds up.
    const float dragDX = x - (transfer_.MinX + transfer_.MaxX) / 2.0f;
    const float dragDY = y - (transfer_.MinY + transfer_.MaxY) / 2.0f;
    if (view_) {
        view_->SetLayer(Layer::Temporary);
        view_->SetDrawMode(DrawMode::CopyPen);
        view_->SetFill(false);
        if (transfer_.PointCount() == 1) {
            view_->SetPen(colours::CarriedPoint, 1);
            DrawCross(*view_, transfer_.Points[0].X + dragDX, transfer_.Points[0].Y + dragDY, 4.0f);
        } else {
            view_->SetPen(colours::Blue, 1);
            view_->Polyline(transfer_.Points, dragDX, dragDY);
        }
    }
    if (project().ProjectCount() == 0) return;
    // Comes after the layer was set above: ChooseJoin chooses only a pen, and its line has to land
    // on the temporary layer to be wiped at the next move.
    ChooseJoin(dragDX, dragDY);
}

void Editor::CarryOverPreview(float px, float py) {
    if (carry_ == CarrySource::Preview) {
        preview_.CarryOver(px, py);
        ClearViewTemporary();
    }
    if (addBox_) addBox_->ClearLayer(Layer::Temporary);
}

void Editor::CarryOverAddBox(float bx, float by) {
    if (!addBox_) return;
    // Wiped before the source is tested, so that a cross left by an earlier move goes even when
    // something else is carried.
    addBox_->ClearLayer(Layer::Temporary);
    if (carry_ != CarrySource::AddPointBox) return;
    const float dx = bx - carryStartX_;
    const float dy = by - carryStartY_;
    addBox_->SetLayer(Layer::Temporary);
    addBox_->SetDrawMode(DrawMode::CopyPen);
    addBox_->SetPen(colours::Blue, 1);
    addBox_->Line(dx + 10.0f, dy + 10.0f, dx + 18.0f, dy + 18.0f);
    addBox_->Line(dx + 10.0f, dy + 18.0f, dx + 18.0f, dy + 10.0f);
}

int Editor::CarryDropOnView(float x, float y) {
    const CarrySource source = carry_;
    // The carry ends first, so every return below, refusals included, leaves nothing attached to
    // the pointer.
    carry_ = CarrySource::None;
    ClearViewTemporary();
    if (source == CarrySource::PreviewWhole) {
        // The drawing keeps its profiles' places among themselves, its box
        // centred where it was dropped.
        std::vector<Sequence> group = std::move(transferGroup_);
        // A vector moved from is valid but its content is not specified; clearing it makes sure
        // that no old group remains.
        transferGroup_.clear();
        if (group.empty()) return 0;
        float minX, maxX, minY, maxY;
        GroupBox(group, minX, maxX, minY, maxY);
        const float dx = x - (minX + maxX) / 2.0f, dy = y - (minY + maxY) / 2.0f;
        for (Sequence& s : group) {
            Translate(s, dx, dy);
            RecomputeBounds(s);
            seqs().push_back(std::move(s));
        }
        const int message = ApplyBlockFit();
        TraceTransf(0);
        return message;
    }
    if (source == CarrySource::None || transfer_.Points.empty()) return 0;
    if (project().Panel) return Msg::PanelCutAlone;
    Sequence placed = transfer_;
    RecomputeBounds(placed);
    // The same centring as in CarryOverView, so the profile lands where it was drawn, unless a fit
    // option moves it afterwards.
    Translate(placed, x - (placed.MinX + placed.MaxX) / 2.0f, y - (placed.MinY + placed.MaxY) / 2.0f);
    auto& list = seqs();
    if (list.empty()) {
        list.push_back(std::move(placed));
        RecomputeBounds(list.back());
    } else {
        // A drop before any join was proposed appends, as "AD" does.
        const std::string code = dropCode_.size() == 2 ? dropCode_ : std::string("AD");
        // These two codes join like ends, last to last or first to first. Reversed, the carried
        // profile runs on in the project's direction: carried from Q to R with R next to the
        // project's last point, it is appended as R to Q.
        if (code == "AC" || code == "BD") ReversePoints(placed);
        if (code[0] == 'B') {
            list.insert(list.begin(), std::move(placed));
            RecomputeBounds(list.front());
        } else {
            list.push_back(std::move(placed));
            RecomputeBounds(list.back());
        }
    }
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

// A drop back on the preview puts nothing in the project; it clears the carried drawing and ends
// the carry.
void Editor::CarryDropOnPreview(float px, float py) {
    if (carry_ == CarrySource::Preview) preview_.CarryDrop(px, py);
    else if (preview_.GetCanvas()) preview_.GetCanvas()->ClearLayer(Layer::Temporary);
    if (addBox_) addBox_->ClearLayer(Layer::Temporary);
    carry_ = CarrySource::None;
}

void Editor::CarryCancel() {
    carry_ = CarrySource::None;
    transferGroup_.clear();
    PointerOutsidePictures();
}

} // namespace plz

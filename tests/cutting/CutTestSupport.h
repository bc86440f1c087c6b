#pragma once
// A recording cut view and a simulated machine with its scripted person wired
// into a cut session, for the cutting tests.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SimulatedMachine.h"
#include "Profiles.h"
#include "TestSupport.h"
#include "core/Project.h"
#include "panels/CutSession.h"
#include "editor/Canvas.h"
#include "library/ProfileFiles.h"
#include "machine/sim/Clock.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/MachineContext.h"
#include "machine/interpolator/InterpolatorCutter.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "settings/TableDrawing.h"

namespace plz::test {

// French label texts the cut uses.
inline std::string FrenchLabel(int n) {
    static const std::map<int, std::string> labels = {
        {21, "dont "},
        {22, " s. de mise en température."},
        {23, "(Chauffe à"},
        {24, "Procédure de remise à l'origine"},
        {25, "Arrêt sur le segment n° "},
        {26, "Retour position de repos"},
        {27, "Position de repos"},
        {28, "Mise en température du fil"},
        {29, "Découpe segment n°"},
        {31, "vitesse à"},
        {32, "Durée :"},
    };
    // An unlisted number gives a visible text holding that number instead of an empty one, so it
    // stands out in a failed comparison.
    const auto found = labels.find(n);
    return found == labels.end() ? "<label " + std::to_string(n) + ">" : found->second;
}

// What was drawn, call by call.
class RecordingCanvas : public Canvas {
public:
    // Holds one drawing call with the layer, pen and fill in force at that moment; later changes
    // to the canvas state do not alter it. A to D are two opposite points, or for a circle its
    // centre, its radius and 0.
    struct Item {
        enum Kind { Line, Rectangle, Circle } What;
        Layer On;
        Rgb Pen;
        int Width;
        PenStyle Style;
        bool Filled;
        Rgb Fill;
        float A, B, C, D;
    };
    int W = 800, H = 600;
    ViewWindow Window;
    Layer Current = Layer::Persistent;
    Rgb Pen;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    bool Filled = false;
    Rgb Fill;
    std::vector<Item> Items;

    int PixelWidth() const override { return W; }
    int PixelHeight() const override { return H; }
    void SetWindow(const ViewWindow& window) override { Window = window; }
    void SetLayer(Layer layer) override { Current = layer; }
    void ClearLayer(Layer layer) override {
        // Items of other layers stay, in their drawing order.
        std::erase_if(Items, [layer](const Item& i) { return i.On == layer; });
    }
    void SetPen(Rgb colour, int width, PenStyle style) override {
        Pen = colour;
        Width = width;
        Style = style;
    }
    void SetFill(bool filled, Rgb colour) override {
        Filled = filled;
        Fill = colour;
    }
    // Modes are not recorded, so items drawn in different modes look the same here.
    void SetDrawMode(DrawMode) override {}
    void Line(float x1, float y1, float x2, float y2) override { Add(Item::Line, x1, y1, x2, y2); }
    void Rectangle(float x1, float y1, float x2, float y2) override { Add(Item::Rectangle, x1, y1, x2, y2); }
    void Circle(float cx, float cy, float r) override { Add(Item::Circle, cx, cy, r, 0); }

    std::vector<Item> WithPen(Rgb colour) const {
        std::vector<Item> out;
        for (const Item& i : Items)
            if (i.Pen == colour) out.push_back(i);
        return out;
    }

private:
    void Add(Item::Kind kind, float a, float b, float c, float d) {
        Items.push_back({kind, Current, Pen, Width, Style, Filled, Fill, a, b, c, d});
    }
};

// A cut session on a simulated machine with a virtual clock.
struct CutRig : SimRig {
    RecordingCanvas View;
    TableDrawing Table;
    std::unique_ptr<CutSession> Session;
    std::set<std::string> WarningsSeen;  // every text the tab's warning line showed

    explicit CutRig(const std::string& model = "Plenzor_v1.2") : SimRig(model, false) {
        BuildTableDrawing(model, Table);
        Session = std::make_unique<CutSession>(*Context, FrenchLabel);
        Context->Panels.Published = [this] { WarningsSeen.insert(Context->Panels.Cut.WarningText); };
        Session->SetView(&View, &Table);
        Clock.SetLinkTime(0.002);  // polls every 2 ms: long cuts stay quick to run
        App.CutHeat = 65.0f;
        App.CutSpeed = 4.0f;
        App.CurrentProject.BlockWidth = 280.0f;
        App.CurrentProject.BlockHeight = 200.0f;
    }
    CutSession& S() { return *Session; }
    // The interpolator behind the session, for where it says the wire stands.
    InterpolatorCutter& I() { return dynamic_cast<InterpolatorCutter&>(Context->Machine()); }
    const CutPanelState& Shown() const { return Context->Panels.Cut; }

    // Opens the cut tab and the validation panel.
    void Prepare() {
        S().SelectTab(1);
        S().Decouper();
    }
};

} // namespace plz::test

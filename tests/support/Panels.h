#pragma once
// Wing panels the panel tests share: the example of NACA 2412 at the root
// and NACA 0009 at the tip, and a square root with a circular tip; the
// project a panel is cut from and a G-code machine whose towers take four
// letters.
#include <cmath>
#include <numbers>
#include <string>

#include "Profiles.h"
#include "core/Project.h"
#include "core/WingPanel.h"
#include "library/Naca.h"
#include "settings/GcodeMachine.h"

namespace plz::test {

inline PanelSection NacaPanelSection(const std::string& digits, int pointsPerSurface = 80) {
    PanelSection section;
    section.Source = "naca:" + digits;
    section.Airfoil = true;
    NacaOptions options;
    options.PointsPerSurface = pointsPerSurface;
    section.Outlines = {*NacaSection(digits, options)};
    return section;
}

// NACA 2412 root of 250 mm, NACA 0009 tip of 150 mm, span 600 mm, swept
// 40 mm, washout 2 degrees, standing on the block face at (20, 40).
inline WingPanel ExamplePanel() {
    WingPanel panel;
    panel.Root = NacaPanelSection("2412");
    panel.Tip = NacaPanelSection("0009");
    panel.RootChord = 250.0f;
    panel.TipChord = 150.0f;
    panel.Span = 600.0f;
    panel.Sweep = 40.0f;
    panel.WashoutDegrees = 2.0f;
    panel.Placement.Tx = 20.0;
    panel.Placement.Ty = 40.0;
    return panel;
}

// A circle of diameter d centred at (cx, cy), closed, from its leftmost point.
inline Sequence Circle(float cx, float cy, float d, int segments = 72) {
    Sequence s;
    for (int k = 0; k <= segments; ++k) {
        const double a = std::numbers::pi + 2.0 * std::numbers::pi * (k % segments) / segments;
        SequencePoint p;
        p.X = static_cast<float>(cx + d / 2.0 * std::cos(a));
        p.Y = static_cast<float>(cy + d / 2.0 * std::sin(a));
        s.Points.push_back(p);
    }
    RecomputeBounds(s);
    return s;
}

// A square root face of 120 mm and a circular tip of 80 mm, as drawings.
inline WingPanel SquareCirclePanel() {
    WingPanel panel;
    panel.Root.Source = "square.dxf";
    panel.Root.Outlines = {Square(0.0f, 0.0f, 10.0f)};
    panel.Tip.Source = "circle.dxf";
    panel.Tip.Outlines = {Circle(0.0f, 0.0f, 10.0f)};
    panel.RootChord = 120.0f;
    panel.TipChord = 80.0f;
    panel.Span = 500.0f;
    panel.PointsPerSurface = 40;
    panel.Placement.Tx = 30.0;
    panel.Placement.Ty = 100.0;
    return panel;
}

// A project that cuts the panel alone, from a block of width x height.
inline Project PanelProject(const WingPanel& panel, float width, float height, int entryType = 0,
                            int exitType = 2) {
    Project project;
    project.BlockWidth = width;
    project.BlockHeight = height;
    project.EntryType = entryType;
    project.ExitType = exitType;
    project.Panel = panel;
    return project;
}

// A G-code machine of 600 x 300 mm fed at 600 mm/min at the most, its towers
// on the letters given (XYZA, XYUV; XY for a single tower).
inline GcodeMachine PanelMachine(const std::string& name, const std::string& letters) {
    GcodeMachine m;
    m.Name = name;
    m.TravelX = 600.0f;
    m.TravelY = 300.0f;
    m.Axes = MachineAxes(letters);
    m.MaxFeed = 600.0f;
    return m;
}

} // namespace plz::test

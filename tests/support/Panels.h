#pragma once
// Wing panels the panel tests share: the example of NACA 2412 at the root
// and NACA 0009 at the tip, and a square root with a circular tip.
#include <cmath>
#include <numbers>
#include <string>

#include "Profiles.h"
#include "core/WingPanel.h"
#include "library/Naca.h"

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

} // namespace plz::test

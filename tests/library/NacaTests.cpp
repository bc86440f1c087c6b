// NACA sections against their published equations, and their DAT text read
// back by the program's own airfoil reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestSupport.h"
#include "library/Naca.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

double HalfThickness(double t, double x) {
    return 5.0 * t * (0.2969 * std::sqrt(x) - 0.1260 * x - 0.3516 * x * x + 0.2843 * x * x * x - 0.1015 * x * x * x * x);
}

// Point i of the upper and of the lower surface, counted from the leading edge.
struct Surfaces {
    std::vector<SequencePoint> Upper, Lower;
};
Surfaces Split(const Sequence& s) {
    const size_t n = (s.Points.size() + 1) / 2;
    Surfaces out;
    for (size_t i = 0; i < n; ++i) {
        out.Upper.push_back(s.Points[n - 1 - i]);
        out.Lower.push_back(s.Points[n - 1 + i]);
    }
    return out;
}

TEST(Naca, SymmetricSectionHasThePublishedThickness) {
    NacaOptions options;
    options.PointsPerSurface = 121;
    const std::optional<Sequence> section = NacaSection("0012", options);
    ASSERT_TRUE(section);
    ASSERT_EQ(section->Points.size(), 241u);
    const Surfaces s = Split(*section);
    for (size_t i = 0; i < s.Upper.size(); ++i) {
        const double x = s.Upper[i].X;
        EXPECT_NEAR(s.Upper[i].Y, HalfThickness(0.12, x), 1e-6) << "x " << x;
        EXPECT_FLOAT_EQ(s.Lower[i].X, s.Upper[i].X);
        EXPECT_FLOAT_EQ(s.Lower[i].Y, -s.Upper[i].Y);
    }
    // At 30 % of the chord the 12 % section is at its thickest: 0.06 each side.
    size_t k = 0;
    while (s.Upper[k + 1].X < 0.3f) ++k;
    const SequencePoint a = s.Upper[k], b = s.Upper[k + 1];
    EXPECT_NEAR(a.Y + (b.Y - a.Y) * (0.3 - a.X) / (b.X - a.X), 0.0600, 2e-4);
    // Selig order: trailing edge, over the upper surface, leading edge at the origin, lower surface.
    EXPECT_FLOAT_EQ(section->Points.front().X, 1.0f);
    EXPECT_GT(section->Points.front().Y, 0.0f);
    EXPECT_EQ(section->Points[120].X, 0.0f);
    EXPECT_EQ(section->Points[120].Y, 0.0f);
}

// Both surfaces are laid off normal to the camber line: their midpoint is on
// it, at the chord fraction the thickness was taken at, and they are the
// thickness apart.
struct CamberCase {
    const char* Digits;
    double Thickness;
    double X;       // a chord fraction a point of 81 per surface falls on
    double Camber;  // the camber line there, from the published equation
};

class NacaCamber : public ::testing::TestWithParam<CamberCase> {};

TEST_P(NacaCamber, SurfacesStraddleTheCamberLine) {
    const CamberCase& c = GetParam();
    NacaOptions options;
    options.PointsPerSurface = 81;
    const std::optional<Sequence> section = NacaSection(c.Digits, options);
    ASSERT_TRUE(section);
    const Surfaces s = Split(*section);
    bool found = false;
    for (size_t i = 0; i < s.Upper.size(); ++i) {
        const double mx = (s.Upper[i].X + s.Lower[i].X) / 2.0, my = (s.Upper[i].Y + s.Lower[i].Y) / 2.0;
        const double apart = std::hypot(s.Upper[i].X - s.Lower[i].X, s.Upper[i].Y - s.Lower[i].Y);
        EXPECT_NEAR(apart, 2.0 * HalfThickness(c.Thickness, mx), 2e-6) << c.Digits << " x " << mx;
        if (std::fabs(mx - c.X) < 1e-6) {
            found = true;
            EXPECT_NEAR(my, c.Camber, 2e-6) << c.Digits;
        }
    }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Series, NacaCamber,
                         ::testing::Values(
                             // Past the maximum of a 4-digit line: m/(1-p)^2 (1 - 2p + 2px - x^2).
                             CamberCase{"2412", 0.12, 0.5, 0.02 / 0.36 * (1.0 - 0.8 + 0.4 - 0.25)},
                             CamberCase{"0009", 0.09, 0.5, 0.0},
                             CamberCase{"23012", 0.12, 0.5, 0.011041932339843753},
                             CamberCase{"23112", 0.12, 0.5, 0.00957486162012459},
                             CamberCase{"43012", 0.12, 0.5, 2.0 * 0.011041932339843753}),
                         [](const auto& info) { return std::string("NACA") + info.param.Digits; });

TEST(Naca, CamberMaximumIsWhereTheDigitsPutIt) {
    struct Case {
        const char* Digits;
        double At, Camber, Tolerance;
    };
    // 2412: 2 % at 40 %; 23012: the line's maximum, 1.84 %, lies at 15 %.
    for (const Case& c : {Case{"2412", 0.4, 0.02, 0.005}, Case{"23012", 0.15, 0.018386, 0.005}}) {
        NacaOptions options;
        options.PointsPerSurface = 401;
        const Surfaces s = Split(*NacaSection(c.Digits, options));
        double best = -1.0, at = 0.0;
        for (size_t i = 0; i < s.Upper.size(); ++i) {
            const double my = (s.Upper[i].Y + s.Lower[i].Y) / 2.0;
            if (my > best) {
                best = my;
                at = (s.Upper[i].X + s.Lower[i].X) / 2.0;
            }
        }
        EXPECT_NEAR(best, c.Camber, 1e-5) << c.Digits;
        EXPECT_NEAR(at, c.At, c.Tolerance) << c.Digits;
    }
}

TEST(Naca, ClosedTrailingEdgeMeetsOnTheChord) {
    NacaOptions options;
    options.ClosedTrailingEdge = true;
    for (const char* digits : {"0012", "2412", "23012", "23112"}) {
        const Sequence s = *NacaSection(digits, options);
        EXPECT_NEAR(s.Points.front().X, s.Points.back().X, 1e-6) << digits;
        EXPECT_NEAR(s.Points.front().Y, s.Points.back().Y, 1e-6) << digits;
        EXPECT_NEAR(s.Points.front().Y, 0.0, 1e-6) << digits;
    }
    // The published edge is open: 0.126 % of the chord each side for 12 %.
    const Sequence open = *NacaSection("0012");
    EXPECT_NEAR(open.Points.front().Y, 0.00126, 1e-5);
    EXPECT_EQ(open.Points.size(), 159u);
}

TEST(Naca, DigitsThatNameNoSectionGiveNone) {
    for (const char* digits : {"", "241", "241234", "24a2", "2400", "2012", "23612", "21112", "23212", "03012", "-412"})
        EXPECT_FALSE(NacaSection(digits)) << digits;
    NacaOptions one;
    one.PointsPerSurface = 1;
    EXPECT_FALSE(NacaSection("2412", one));
}

TEST(Naca, SectionNamesGiveTheirDigits) {
    struct Case {
        const char* Text;
        std::optional<std::string> Digits;
    };
    for (const Case& c : {Case{"naca:2412", "2412"}, Case{"NACA 0009", "0009"}, Case{"Naca23112", "23112"},
                          Case{"  naca: 23012 ", "23012"}, Case{"naca:", std::nullopt}, Case{"naca:24", std::nullopt},
                          Case{"2412", std::nullopt}, Case{"clark-y.dat", std::nullopt},
                          Case{"naca:2412x", std::nullopt}}) {
        EXPECT_EQ(NacaDigitsOf(c.Text), c.Digits) << c.Text;
    }
}

TEST(Naca, DatTextReadsBackAsTheSameAirfoil) {
    NacaOptions options;
    options.PointsPerSurface = 60;
    const Sequence section = *NacaSection("2412", options);
    const std::string text = SeligDatText("NACA 2412", section);
    std::vector<ExchangePoint> points;
    std::string name;
    ASSERT_EQ(ReadDat(text, points, &name), ReadSucceeded);
    EXPECT_EQ(name, "NACA 2412");
    ASSERT_EQ(points.size(), section.Points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(points[k].X, section.Points[k].X, 1e-6);
        EXPECT_NEAR(points[k].Y, section.Points[k].Y, 1e-6);
    }
    // As the library loads a DAT file: one profile, its chord at 100 mm.
    test::TempFolder folder;
    test::WriteBytes(folder.File("naca2412.dat"), text);
    const ProfilesRead read = ReadProfileFile(folder.File("naca2412.dat"), 5000.0f);
    ASSERT_TRUE(read.Ok()) << read.Detail;
    ASSERT_EQ(read.Profiles.size(), 1u);
    EXPECT_NEAR(read.Profiles.front().Width, 100.0f, 1e-3);
}

} // namespace
} // namespace plz

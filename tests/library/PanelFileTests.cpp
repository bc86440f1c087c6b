// A wing panel in the project file: its own sections, read back whole, never
// as plain profiles, and a damaged panel refused with what and where.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Panels.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"

namespace plz::test {
namespace {

// A root airfoil at unit chord (values that six decimals do not hold exactly)
// and a tip drawing of two outlines, every optional value given.
WingPanel FullPanel() {
    WingPanel panel;
    panel.Root.Source = "naca:2412";
    panel.Root.Airfoil = true;
    // 0.0683217 has seven decimals and is written as 0.068322, about 3e-7 off. The comparisons
    // after reading therefore need a tolerance, and the second write must not drift any further.
    panel.Root.Outlines = {Profile({{1.0f, 0.00126f}, {0.5f, 0.0683217f}, {0.0f, 0.0f}, {0.5f, -0.0411129f},
                                    {1.0f, -0.00126f}})};
    panel.Tip.Source = "/home/me/Profils/carré troué.dxf";
    panel.Tip.Airfoil = false;
    panel.Tip.Outlines = {Profile({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}),
                          Profile({{10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}})};
    panel.Tip.Outlines[1].Points[2].LimitCode = 3;
    panel.RootChord = 250.0f;
    panel.TipChord = 150.5f;
    panel.Span = 600.0f;
    panel.Sweep = 40.0f;
    panel.Raise = -12.25f;
    panel.WashoutDegrees = 2.0f;
    panel.Pivot = 0.3f;
    panel.PointsPerSurface = 120;
    panel.RootSide = TowerSide::Right;
    panel.Gap = 150.0f;
    panel.TipKerf = 1.25f;
    panel.Spars = {{0.25f, 6.0f, 4.0f, PanelSurface::Upper},
                   {0.6f, 8.0f, 3.5f, PanelSurface::Lower},
                   {0.75f, 3.0f, 2.0f, PanelSurface::Upper}};
    // Turned by 30 degrees and mirrored, then moved.
    const double c = std::cos(0.5235987755982988), s = std::sin(0.5235987755982988);
    // The determinant of the four factors is -c*c - s*s = -1: a mirror image that keeps every
    // length. The reader accepts only such moves, so factors that stretch would make the whole
    // panel unreadable.
    panel.Placement = {-c, -s, -s, c, 312.5, 20.0};
    return panel;
}

// The counterpart of FullPanel: gap, tip kerf, spars and placement are left at their defaults, so
// the tests also cover a panel whose optional values are absent.
WingPanel PlainPanel() {
    WingPanel panel;
    panel.Root.Source = "naca:0012";
    panel.Root.Airfoil = true;
    panel.Root.Outlines = {Profile({{1, 0}, {0, 0.06f}, {0, -0.06f}, {1, 0}})};
    panel.Tip = panel.Root;
    return panel;
}

Project PanelProject(const WingPanel& panel) {
    // The qualifier is needed: an unqualified call would find this one-argument function first and
    // never reach the helper of the same name in plz::test. Of the numbers, 400 comes back as the
    // block width, 1 as the entry type and 0 as the exit type.
    Project p = test::PanelProject(panel, 400, 120, 1, 0);
    // What the editor shows: written nowhere.
    p.ProjectSequences = {Profile({{12, 5}, {262, 5}, {262, 30}})};
    return p;
}

// Six decimals keep a coordinate to half a millionth.
void ExpectSameOutlines(const PanelSection& read, const PanelSection& written) {
    EXPECT_EQ(read.Source, written.Source);
    EXPECT_EQ(read.Airfoil, written.Airfoil);
    // A failed ASSERT leaves only this function, not the test that called it. It stands before the
    // loop because the loop indexes both lists by the count of the first.
    ASSERT_EQ(read.Outlines.size(), written.Outlines.size());
    for (size_t k = 0; k < read.Outlines.size(); ++k) {
        const Sequence& r = read.Outlines[k];
        const Sequence& w = written.Outlines[k];
        ASSERT_EQ(r.PointCount(), w.PointCount()) << k;
        for (size_t j = 0; j < r.Points.size(); ++j) {
            // Rounding to six decimals moves a value by up to 5e-7; the remaining 1e-7 leaves room
            // for the float that holds it.
            EXPECT_NEAR(r.Points[j].X, w.Points[j].X, 6e-7) << k << ":" << j;
            EXPECT_NEAR(r.Points[j].Y, w.Points[j].Y, 6e-7) << k << ":" << j;
            EXPECT_EQ(r.Points[j].LimitCode, w.Points[j].LimitCode) << k << ":" << j;
        }
        EXPECT_FLOAT_EQ(r.MaxX, w.MaxX);  // bounds computed
    }
}

void ExpectSamePanel(const WingPanel& read, const WingPanel& written) {
    ExpectSameOutlines(read.Root, written.Root);
    ExpectSameOutlines(read.Tip, written.Tip);
    EXPECT_FLOAT_EQ(read.RootChord, written.RootChord);
    EXPECT_FLOAT_EQ(read.TipChord, written.TipChord);
    EXPECT_FLOAT_EQ(read.Span, written.Span);
    EXPECT_FLOAT_EQ(read.Sweep, written.Sweep);
    EXPECT_FLOAT_EQ(read.Raise, written.Raise);
    EXPECT_FLOAT_EQ(read.WashoutDegrees, written.WashoutDegrees);
    EXPECT_FLOAT_EQ(read.Pivot, written.Pivot);
    EXPECT_EQ(read.PointsPerSurface, written.PointsPerSurface);
    EXPECT_EQ(read.RootSide, written.RootSide);
    // Comparing the optionals themselves checks presence as well as value: a gap that was never
    // chosen must not come back as zero. Exact equality holds because 150 and 1.25 lose nothing in
    // six decimals.
    EXPECT_EQ(read.Gap, written.Gap);
    EXPECT_EQ(read.TipKerf, written.TipKerf);
    EXPECT_EQ(read.Spars, written.Spars);
    // The placement is in doubles and is rounded in the file too: cos 30 degrees, 0.8660254,
    // returns as 0.866025, about 4e-7 away and just inside the tolerance.
    for (auto [r, w] : {std::pair{read.Placement.A, written.Placement.A}, {read.Placement.B, written.Placement.B},
                        {read.Placement.C, written.Placement.C}, {read.Placement.D, written.Placement.D},
                        {read.Placement.Tx, written.Placement.Tx}, {read.Placement.Ty, written.Placement.Ty}})
        EXPECT_NEAR(r, w, 5e-7);
}

TEST(PanelFile, WriteThenReadGivesTheSamePanel) {
    for (const WingPanel& panel : {FullPanel(), PlainPanel()}) {
        const std::string bytes = FormatProjectFile(PanelProject(panel));
        const ProjectReadResult r = ParseProjectFile(bytes);
        ASSERT_TRUE(r.Ok) << r.Detail;
        ASSERT_TRUE(r.Data.Panel.has_value());
        ExpectSamePanel(*r.Data.Panel, panel);
        // PanelProject put a display outline in ProjectSequences; finding no sequence here shows
        // that it did not reach the file.
        EXPECT_TRUE(r.Data.Sequences.empty());
        EXPECT_FLOAT_EQ(r.Data.BlockWidth, 400.0f);
        EXPECT_EQ(r.Data.EntryType, 1);
        EXPECT_EQ(r.Data.ExitType, 0);

        // What was read writes the same bytes again; the project carries the panel, no profile.
        const Project opened = ProjectFromFile(r.Data);
        ASSERT_TRUE(opened.Panel.has_value());
        EXPECT_EQ(opened.ProjectCount(), 0);
        // The first write has already rounded the values, so a second one must reproduce every
        // byte. A difference would mean that opening and saving a panel again slowly changes it.
        // Only the panel comes from the file here; the helper supplies the block and the types
        // anew.
        EXPECT_EQ(FormatProjectFile(PanelProject(*opened.Panel)), bytes);
    }
}

TEST(PanelFile, TheFileHoldsNoPlainProfileSoAProgramWithoutPanelsOpensItEmpty) {
    const std::string bytes = FormatProjectFile(PanelProject(FullPanel()));
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with". The count of zero has to come ahead of the panel's sections.
    EXPECT_EQ(bytes.rfind("[ParametresSequences]\r\nNombreSequences=0\r\n[PanneauAile]\r\n", 0), 0u) << bytes;
    EXPECT_EQ(bytes.find("[Sequence"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nCoteEmplanture=Droite\r\nEcart=150.000000\r\nSaigneeSaumon=1.250000\r\n"),
              std::string::npos);
    // Spars are numbered from 1 in the file, so this is Spars[1], the one on the lower surface.
    EXPECT_NE(bytes.find("\r\nLongeron2=0.600000:8.000000:3.500000:Intrados\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[PanneauSaumon2]\r\nNombrePoints=5\r\n1=10.000000:10.000000:0\r\n"), std::string::npos);
    // Looks at the byte before each line feed, so a single line ended without its carriage return
    // is found, and its position reported.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << at;

    // Without the sections it does not know, a reader finds a project of nothing at all.
    std::string older;
    bool keep = true;
    // Copies the file line by line, leaving out each section whose header begins with "[Panneau".
    // The step of two past the match counts on every line, the last one included, ending in CR LF.
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find("\r\n", start) + 2;
        const std::string line = bytes.substr(start, end - start);
        // The choice changes only at a header and holds for the lines below it: "[PanneauAile]"
        // stops the copy, and "[Bloc]" starts it again.
        if (line[0] == '[') keep = line.rfind("[Panneau", 0) != 0;
        if (keep) older += line;
        start = end;
    }
    const ProjectReadResult r = ParseProjectFile(older);
    ASSERT_TRUE(r.Ok) << r.Detail;
    EXPECT_TRUE(r.Data.Sequences.empty());
    EXPECT_FALSE(r.Data.Panel.has_value());

    // No optional value: none written, none read.
    const std::string plain = FormatProjectFile(PanelProject(PlainPanel()));
    EXPECT_EQ(plain.find("Ecart="), std::string::npos);
    EXPECT_EQ(plain.find("SaigneeSaumon="), std::string::npos);
    // Unlike the optional values, the spar count is written even when there are none.
    EXPECT_NE(plain.find("\r\nNombreLongerons=0\r\n"), std::string::npos);
}

TEST(PanelFile, AProjectOfProfilesIsWrittenAndReadAsBefore) {
    Project p;
    p.BlockWidth = 240;
    p.BlockHeight = 210;
    p.ProjectSequences = {Profile({{10, 20}, {-5, 0.5f}})};
    const std::string bytes = FormatProjectFile(p);
    // The whole text is compared, so any key or section that a panel adds to the format would show
    // up here. Entry 0 and exit 2 are the defaults, as the project sets neither.
    EXPECT_EQ(bytes,
              "[ParametresSequences]\r\nNombreSequences=1\r\n"
              "[Sequence1]\r\nNombrePoints=2\r\n1=10.000000:20.000000:0\r\n2=-5.000000:0.500000:0\r\n"
              "[Bloc]\r\nBlocX=240.000000\r\nBlocY=210.000000\r\n"
              "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n");
    const ProjectReadResult r = ParseProjectFile(bytes);
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.Data.Panel.has_value());
    EXPECT_FALSE(ProjectFromFile(r.Data).Panel.has_value());
}

// Changes the first occurrence only, in its own copy of the text. If the wanted piece is not found
// the test fails here, naming it, which tells a case that no longer matches the written format
// from a reader that accepts damage.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PanelFile, ADamagedPanelIsRefusedWithWhatAndWhere) {
    const std::string good = FormatProjectFile(PanelProject(FullPanel()));
    // Each case spoils one thing in a file that is otherwise good. Replacing "Placement=" puts a
    // new line in front and leaves the old values behind under the key X; the new factors 2:0:0:2
    // double every length, so they are no move. The line "3=0.000000:0.000000:0" first occurs in
    // the root outline, at its leading edge, hence the section named in the detail. In the last
    // case the added profile is sound by itself: only its presence beside a panel is refused.
    struct Case {
        const char* from;
        const char* to;
        const char* detail;  // what the detail names
    } cases[] = {
        {"CordeSaumon=150.500000", "CordeSaumon=beaucoup", "PanneauAile: CordeSaumon is not a number"},
        {"Envergure=600.000000\r\n", "", "PanneauAile: Envergure is missing"},
        {"Vrillage=2.000000", "Vrillage=1e999", "PanneauAile: Vrillage"},
        {"PointsParSurface=120", "PointsParSurface=0", "PanneauAile: PointsParSurface"},
        {"CoteEmplanture=Droite", "CoteEmplanture=Milieu", "PanneauAile: CoteEmplanture"},
        {"Ecart=150.000000", "Ecart=", "PanneauAile: Ecart is not a number"},
        {"NombreLongerons=3", "NombreLongerons=4", "PanneauAile: NombreLongerons is above 3"},
        {"Longeron2=0.600000:8.000000:3.500000:Intrados", "Longeron2=0.6:8:3.5:dessous",
         "PanneauAile: Longeron2 is not fraction:width:depth"},
        {"Longeron3=0.750000:3.000000:2.000000:Extrados", "Longeron3=0.75:3:Extrados", "PanneauAile: Longeron3"},
        {"Placement=", "Placement=2:0:0:2:0:0\r\nX=", "PanneauAile: Placement is not a move"},
        {"[PanneauEmplanture]\r\nSource=naca:2412\r\nProfil=1", "[PanneauEmplanture]\r\nSource=naca:2412\r\nProfil=oui",
         "PanneauEmplanture: Profil"},
        {"[PanneauSaumon]\r\nSource=/home/me/Profils/carré troué.dxf\r\nProfil=0\r\nNombreContours=2",
         "[PanneauSaumon]\r\nSource=x\r\nProfil=0\r\nNombreContours=0", "PanneauSaumon: NombreContours"},
        {"[PanneauSaumon2]", "[PanneauSaumonDeux]", "PanneauSaumon2 is missing"},
        {"\r\n3=0.000000:0.000000:0\r\n", "\r\n3=0.000000:0.000000\r\n",
         "PanneauEmplanture1, point 3: not three fields"},
        {"[PanneauEmplanture1]\r\nNombrePoints=5", "[PanneauEmplanture1]\r\nNombrePoints=9",
         "PanneauEmplanture1: fewer points than NombrePoints"},
        {"NombreSequences=0", "NombreSequences=1\r\n[Sequence1]\r\nNombrePoints=1\r\n1=1:2:0",
         "PanneauAile: the file holds profiles besides the panel"},
    };
    for (const Case& c : cases) {
        const std::string text = Replaced(good, c.from, c.to);
        const ProjectReadResult r = ParseProjectFile(text);
        EXPECT_FALSE(r.Ok) << c.detail;
        EXPECT_EQ(r.Message, Msg::ReadFailed) << c.detail;
        // The expected text need only occur somewhere in the detail, so several cases give just
        // the section and the key and leave the rest of the wording free.
        EXPECT_NE(r.Detail.find(c.detail), std::string::npos) << r.Detail;
        // Nothing half-read.
        EXPECT_FALSE(r.Data.Panel.has_value()) << c.detail;
        EXPECT_TRUE(r.Data.Sequences.empty()) << c.detail;
    }
}

TEST(PanelFile, CommaDecimalsAndMissingOptionalValuesAreRead) {
    // As if typed by hand: bare line feeds, commas for decimals, a key and its value in lower
    // case, and no lines for gap, tip kerf, spar count or placement. Points are separated by
    // colons, so "2=0:0,05:0" still has three fields.
    const std::string text =
        "[ParametresSequences]\nNombreSequences=0\n"
        "[PanneauAile]\nCordeEmplanture=250,5\nCordeSaumon=150\nEnvergure=600\nFleche=40\nElevation=0\n"
        "Vrillage=-1,5\nPivot=0,25\nPointsParSurface=80\ncoteemplanture=gauche\n"
        "[PanneauEmplanture]\nSource=naca:0009\nProfil=1\nNombreContours=1\n"
        "[PanneauEmplanture1]\nNombrePoints=3\n1=1:0:0\n2=0:0,05:0\n3=1:0:0\n"
        "[PanneauSaumon]\nSource=naca:0009\nProfil=1\nNombreContours=1\n"
        "[PanneauSaumon1]\nNombrePoints=3\n1=1:0:0\n2=0:0,05:0\n3=1:0:0\n"
        "[Bloc]\nBlocX=300\nBlocY=100\n[Decoupe]\nTypeEntree=0\nTypeSortie=2\n";
    const ProjectReadResult r = ParseProjectFile(text);
    ASSERT_TRUE(r.Ok) << r.Detail;
    ASSERT_TRUE(r.Data.Panel.has_value());
    const WingPanel& p = *r.Data.Panel;
    EXPECT_FLOAT_EQ(p.RootChord, 250.5f);
    EXPECT_FLOAT_EQ(p.WashoutDegrees, -1.5f);
    EXPECT_EQ(p.RootSide, TowerSide::Left);
    EXPECT_FALSE(p.Gap.has_value());
    EXPECT_FALSE(p.TipKerf.has_value());
    EXPECT_TRUE(p.Spars.empty());
    // Without a Placement line the panel keeps the default placement, rather than one with every
    // factor zero.
    EXPECT_EQ(p.Placement, PanelPlacement{});
    // P counts from 1, so this is the line "2=0:0,05:0" of the file.
    EXPECT_FLOAT_EQ(p.Tip.Outlines[0].P(2).Y, 0.05f);
}

} // namespace
} // namespace plz::test

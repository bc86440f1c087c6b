/*
 * Follows profile files from disk to the preview sequences held in AppState. The Loading fixture
 * writes a small file, and LoadPreview picks a reader by the extension, then orders and places the
 * profiles. A failed load returns a message and must leave the earlier preview in place, which
 * several tests check by loading a good file first. SplitByTag and ReadFc are also called
 * directly, and OpenProfileFile is compared with LoadPreview where the two treat the state
 * differently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"
#include "library/ProjectFile.h"

namespace plz {
namespace {

// Fixed notation with six decimals, so tiny values such as the sine of pi come out as zero instead
// of in exponent form.
std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    return buffer;
}

// GoogleTest builds a new fixture object for each test, so folder and state start fresh and
// nothing carries over between tests.
class Loading : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_.File(name);
        test::WriteBytes(path, bytes);
        return path;
    }
    test::TempFolder folder_;
    AppState state_;
};

TEST_F(Loading, ClosedAirfoilStartsAndEndsAtItsLeadingEdgeReversedAtHundredMillimetres) {
    // 80 points, the leading edge is point 40, point 80 repeats point 1.
    std::string dat = "TEST\n";
    // The upper surface runs from X = 2 down to 0. At k = 39 the fraction is exactly 0, which is
    // the leading edge, point 40.
    for (int k = 0; k < 40; ++k) {
        const double x = 1.0 - k / 39.0;
        dat += Num(2 * x) + " " + Num(0.1 * std::sin(std::numbers::pi * x)) + "\n";
    }
    // The lower surface goes back from 1/40 of the chord to the trailing edge. Its last point
    // prints with the same values as the first, which closes the outline.
    for (int k = 40; k < 80; ++k) {
        const double x = (k - 39) / 40.0;
        dat += Num(2 * x) + " " + Num(-0.1 * std::sin(std::numbers::pi * x)) + "\n";
    }
    const LoadResult r = LoadPreview(state_, Write("wing.dat", dat));
    ASSERT_TRUE(r.Ok()) << r.Detail;
    ASSERT_EQ(state_.PreviewCount(), 1);
    const Sequence& s = state_.PreviewSequences[0];
    // The chord of 2 in the file is scaled by 50.
    EXPECT_FLOAT_EQ(s.Width, 100.0f);
    // P counts from 1, so P(PointCount()) is the last point.
    EXPECT_EQ(s.P(1).X, 0.0f);
    EXPECT_EQ(s.P(1).X, s.P(s.PointCount()).X);
    EXPECT_EQ(s.P(1).Y, s.P(s.PointCount()).Y);
    EXPECT_GT(s.P(2).Y, 0.0f);  // reversed: from the leading edge along the upper surface
    EXPECT_EQ(state_.SourceScale, 1.0f);
    EXPECT_EQ(state_.PreviewFilePath, folder_.File("wing.dat"));
}

TEST_F(Loading, TxtBlocksAreSetSideBySideBottomsLevel) {
    const std::string txt = "first\n0:0\n10:0\n10:10\n0:10\n0:0\nsecond one\n0:5\n20:5\n20:25\n0:25\n0:5\n";
    ASSERT_TRUE(LoadPreview(state_, Write("two.txt", txt)).Ok());
    ASSERT_EQ(state_.PreviewCount(), 2);
    const Sequence& a = state_.PreviewSequences[0];
    const Sequence& b = state_.PreviewSequences[1];
    // The gap is a tenth of the first profile's width, here 1 for a width of 10.
    EXPECT_FLOAT_EQ(b.MinX, a.MaxX + 0.1f * a.Width);
    // The second block starts at Y = 5 in the file and has to be lowered to the first one's
    // bottom.
    EXPECT_FLOAT_EQ(b.MinY, a.MinY);
    EXPECT_FLOAT_EQ(b.Width, 20.0f);
}

TEST_F(Loading, TxtWithoutPointsEmptiesThePreviewAndAPointWithoutColonFails) {
    // One point is put into the preview by hand so that emptying it can be seen.
    state_.PreviewSequences.resize(1);
    state_.PreviewSequences[0].Points.resize(1);
    // A text without points is a successful read of nothing, unlike a malformed point, which is an
    // error.
    ASSERT_TRUE(LoadPreview(state_, Write("none.txt", "just words\n")).Ok());
    EXPECT_EQ(state_.PreviewCount(), 0);

    ASSERT_TRUE(LoadPreview(state_, Write("one.txt", "0:0\n5:5\n")).Ok());
    // Copied before the failing load, to compare the preview with afterwards.
    const auto before = state_.PreviewSequences;
    const LoadResult r = LoadPreview(state_, Write("bad.txt", "0:0\n5 5\n"));
    EXPECT_EQ(r.Message, Msg::ReadFailed);
    ASSERT_EQ(state_.PreviewCount(), 1);
    EXPECT_EQ(state_.PreviewSequences[0].Points.size(), before[0].Points.size());
}

TEST_F(Loading, OpenPolylineFromADrawingKeepsItsEndsReversed) {
    const std::string dxf = test::DxfDocument(test::Line(0, 0, 10, 0) + test::Line(10, 0, 10, 10));
    ASSERT_TRUE(LoadPreview(state_, Write("open.dxf", dxf)).Ok());
    ASSERT_EQ(state_.PreviewCount(), 1);
    const Sequence& s = state_.PreviewSequences[0];
    ASSERT_EQ(s.PointCount(), 3);
    // The lines chain as (0,0), (10,0), (10,10), and reversing them puts (10,10) first. An open
    // outline keeps its own ends and is not turned to start at a leading edge.
    EXPECT_EQ(s.P(1).X, 10.0f);
    EXPECT_EQ(s.P(1).Y, 10.0f);
    EXPECT_EQ(s.P(3).X, 0.0f);
}

TEST(SplitByTag, FirstAndLastTagsDecideWhetherToSplit) {
    // Makes one point per letter, with that letter as its tag. Y alternates between 0 and 1, so
    // the points do not lie on one line.
    auto points = [](const char* tags) {
        std::vector<ExchangePoint> out;
        for (int k = 0; tags[k]; ++k) {
            ExchangePoint p;
            p.X = static_cast<float>(k);
            p.Y = static_cast<float>(k % 2);
            p.Tag[0] = tags[k];
            out.push_back(p);
        }
        return out;
    };
    // The same tag at both ends means one profile, whatever lies between.
    EXPECT_EQ(SplitByTag(points("AABBA"), 5000).size(), 1u);
    EXPECT_EQ(SplitByTag(points("AABBC"), 5000).size(), 3u);
    // The split follows runs of equal tags, not letters: the second A is a profile of its own,
    // giving A, B, A and C.
    EXPECT_EQ(SplitByTag(points("AABBAC"), 5000).size(), 4u);
}

TEST(SplitByTag, ThinningKeepsShortProfilesAndStraightensLines) {
    std::vector<ExchangePoint> line(100);
    for (int k = 0; k < 100; ++k) line[static_cast<size_t>(k)].X = static_cast<float>(k);
    const auto straight = SplitByTag(line, 5000);
    ASSERT_EQ(straight.size(), 1u);
    // Points inside a straight run carry no shape, so only the two ends of the hundred remain.
    EXPECT_EQ(straight[0].PointCount(), 2);

    // These three also lie on one line, yet all of them stay, because so short a profile is not
    // thinned.
    std::vector<ExchangePoint> three(3);
    three[1].X = 1.0f;
    three[2].X = 2.0f;
    EXPECT_EQ(SplitByTag(three, 5000)[0].PointCount(), 3);

    std::vector<ExchangePoint> twice(2);  // two identical points keep one
    EXPECT_EQ(SplitByTag(twice, 5000)[0].PointCount(), 1);
}

TEST_F(Loading, MixedCaseExtensionIsNotRecognised) {
    const std::string path = Write("wing.Dat", "X\n1 0\n0 0\n1 0.1\n");
    // For the preview an unknown extension is no error: it shows nothing but still records the
    // path. The open command refuses the same file.
    ASSERT_TRUE(LoadPreview(state_, path).Ok());
    EXPECT_EQ(state_.PreviewCount(), 0);
    EXPECT_EQ(state_.PreviewFilePath, path);
    const LoadResult open = OpenProfileFile(state_, path);
    EXPECT_EQ(open.Message, Msg::BadExtension);
}

TEST_F(Loading, OpenCommandRemembersTheFolderAndLeavesProjectsToTheCaller) {
    // A marker value: opening a file fills the preview but must leave the preview path alone.
    state_.PreviewFilePath = "earlier";
    const std::string path = Write("a.TXT", "0:0\n5:5\n");
    const LoadResult r = OpenProfileFile(state_, path);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.RememberFolder, DirectoryOf(path));
    EXPECT_EQ(state_.PreviewFilePath, "earlier");
    EXPECT_EQ(state_.PreviewCount(), 1);
    // No such file has been written, so the project case is decided by the extension before
    // anything is read.
    EXPECT_TRUE(OpenProfileFile(state_, folder_.File("p.plz")).OpenAsProject);
}

TEST_F(Loading, CpxProfilesArePlacedBesideAndMirrored) {
    // Both decimal signs occur, as in 104,5 and 104.5, and the count of the second section is
    // itself written as 3,0. The second profile starts at (100,100), so it has to be moved on both
    // axes.
    const std::string cpx =
        "[Emplanture]\r\nNombrePoints=3\r\n1=0:0\r\n2=10:0\r\n3=10:5\r\n"
        "[Saumon]\r\nNombrePoints=3,0\r\n1=100:100\r\n2=104,5:100\r\n3=104.5:102\r\n";
    ASSERT_TRUE(LoadPreview(state_, Write("w.cpx", cpx)).Ok());
    ASSERT_EQ(state_.PreviewCount(), 2);
    const Sequence& a = state_.PreviewSequences[0];
    const Sequence& b = state_.PreviewSequences[1];
    // Mirrored: the first profile now runs from (10,0) to (0,0) to (0,5).
    EXPECT_EQ(a.P(1).X, 10.0f);
    EXPECT_EQ(a.P(3).X, 0.0f);
    EXPECT_FLOAT_EQ(b.MinX, 11.0f);  // 1.1 widths of the first from its left edge
    // The bottom at Y = 100 is brought down to that of the first profile.
    EXPECT_FLOAT_EQ(b.MinY, 0.0f);
    EXPECT_FLOAT_EQ(b.Width, 4.5f);
}

TEST_F(Loading, BrokenCpxAndFcFilesFailWithoutTouchingThePreview) {
    ASSERT_TRUE(LoadPreview(state_, Write("keep.txt", "0:0\n5:5\n9:1\n")).Ok());
    // The declared count can't be trusted: it may be huge, negative or larger than the points that
    // follow, and it has to be checked before it is used. An airfoil of zero chord can't be scaled
    // to a width, since that would divide by zero.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"huge.cpx", "[Emplanture]\r\nNombrePoints=2000000000\r\n1=0:0\r\n"},
        {"missing.cpx", "[Emplanture]\r\nNombrePoints=3\r\n1=0:0\r\n2=1:1\r\n"},
        {"nocolon.cpx", "[Emplanture]\r\nNombrePoints=1\r\n1=0;0\r\n"},
        {"negative.cpx", "[Emplanture]\r\nNombrePoints=-4\r\n"},
        {"empty.cpx", ""},
        {"empty.fc", "Commentaire=nothing here\r\n"},
        {"zero.dat", "Z\n0 0\n0 1\n0 2\n"},  // an airfoil of zero chord
        {"broken.dxf", "0\nSECTION\n2\nENTITIES\n"},
    };
    for (const auto& [name, bytes] : cases) {
        const LoadResult r = LoadPreview(state_, Write(name, bytes));
        EXPECT_EQ(r.Message, Msg::ReadFailed) << name;
        // The state is shared by all the cases, so checking after each one shows which file
        // disturbed the preview.
        ASSERT_EQ(state_.PreviewCount(), 1) << name;
        EXPECT_EQ(state_.PreviewSequences[0].PointCount(), 3) << name;
    }
}

TEST_F(Loading, FcFieldsByLetter) {
    // Fields are separated by commas or line ends and hold X;Y after a letter and a number: E
    // fields form the first profile, S fields the second. Quotes may enclose a whole field, as
    // with E3.
    const std::string fc =
        "Commentaire=\"un profil\",E1=0;0,E2=10;0, \"E3=10;4\"\r\nS1=0;0,S2=5;0,Sx=9;9,S4=7,S5=5;2\r\n";
    const ProfilesRead r = ReadFc(fc);
    ASSERT_TRUE(r.Ok());
    ASSERT_EQ(r.Profiles.size(), 2u);
    EXPECT_EQ(r.Profiles[0].PointCount(), 3);
    // S1, S2 and S5 remain, so gaps in the numbering do no harm.
    EXPECT_EQ(r.Profiles[1].PointCount(), 3);  // "Sx" has no number, "S4" no ";"
    EXPECT_EQ(r.Profiles[0].P(3).Y, 4.0f);
}

TEST_F(Loading, ProjectFileShowsItsProfilesAndTheWholeProjectBeside) {
    Project project;
    project.BlockWidth = 300;
    project.BlockHeight = 200;
    // Two profiles, spanning X from 0 to 10 and from 50 to 60, with a limit code set so that the
    // last check has something to lose.
    for (float x0 : {0.0f, 50.0f}) {
        Sequence s;
        for (float dx : {0.0f, 10.0f, 10.0f}) {
            SequencePoint p;
            p.X = x0 + dx;
            p.Y = dx;
            p.LimitCode = 2;
            s.Points.push_back(p);
        }
        RecomputeBounds(s);
        project.ProjectSequences.push_back(s);
    }
    const std::string path = folder_.File("p.plz");
    ASSERT_TRUE(WriteProjectFile(path, project));
    ASSERT_TRUE(LoadPreview(state_, path).Ok());
    // The two profiles come first, then one sequence for the whole project.
    ASSERT_EQ(state_.PreviewCount(), 3);
    const Sequence& whole = state_.PreviewSequences[2];
    // The project spans 0 to 60, so the whole starts at 1.1 x 60 = 66, the same spacing rule as
    // for CPX profiles.
    EXPECT_FLOAT_EQ(whole.MinX, 1.1f * 60.0f);
    EXPECT_EQ(state_.PreviewSequences[0].P(1).LimitCode, 0);  // only X and Y are taken
}

} // namespace
} // namespace plz

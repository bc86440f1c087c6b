/*
 * Writes a small drawing with EcrireFichier and checks that the same outlines come back, first
 * through LireFichier and then through the Python library ezdxf as an independent reader. Outlines
 * supplies the input, and both sides are grouped with Polylines and compared point by point.
 * EcrireFichier returns 1 on success and 0 on failure. The ezdxf test is skipped where that
 * library can't be imported.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

// The coordinates are multiples of 1/8, which float and short decimals both hold exactly, so the
// tests can compare without a tolerance. Closed outlines repeat their first point at the end.
std::vector<ExchangePoint> Outlines() {
    // A closed square, an open zigzag, a closed triangle, tags as the vectoriser sets them.
    const std::vector<std::pair<const char*, std::vector<test::Pt>>> outlines = {
        {"1 ", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"2 ", {{20, 0}, {21.25f, 3.5f}, {22.5f, 0}, {23.75f, 3.5f}}},
        {"3 ", {{-5, -5}, {-1, -5}, {-3, -1.125f}, {-5, -5}}},
    };
    std::vector<ExchangePoint> points;
    // The points of one outline stay together and neighbouring outlines differ in tag; Polylines
    // relies on both to separate them again.
    for (const auto& [tag, pts] : outlines)
        for (const test::Pt& p : pts) {
            ExchangePoint e;
            e.X = static_cast<float>(p.X);
            e.Y = static_cast<float>(p.Y);
            e.Tag[0] = tag[0];
            e.Tag[1] = tag[1];
            points.push_back(e);
        }
    return points;
}

TEST(DxfWriter, OurReaderReadsBackEveryPoint) {
    test::TempFolder folder;
    const std::string path = folder.File("out.dxf");
    const auto points = Outlines();
    ASSERT_EQ(EcrireFichier(points, path, ""), 1);
    std::vector<ExchangePoint> back;
    ASSERT_EQ(LireFichier(back, path), ReadSucceeded);
    // Grouping both sides first leaves the tag values out of the comparison, so the reader is free
    // to number outlines its own way.
    const auto written = test::Polylines(points), read = test::Polylines(back);
    ASSERT_EQ(read.size(), written.size());
    for (size_t k = 0; k < read.size(); ++k) {
        ASSERT_EQ(read[k].size(), written[k].size()) << k;
        for (size_t j = 0; j < read[k].size(); ++j) {
            EXPECT_EQ(read[k][j].X, written[k][j].X);
            EXPECT_EQ(read[k][j].Y, written[k][j].Y);
        }
    }
    const std::string text = test::ReadBytes(path);
    EXPECT_EQ(text.find(','), std::string::npos);  // point decimals only
}

TEST(DxfWriter, NothingToWriteOrNoPlaceToWriteIsAFailure) {
    test::TempFolder folder;
    // An empty drawing is refused without leaving an empty file behind.
    EXPECT_EQ(EcrireFichier({}, folder.File("empty.dxf"), ""), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("empty.dxf")));
    // Missing parent folders make the write fail.
    EXPECT_EQ(EcrireFichier(Outlines(), folder.File("no/such/folder/x.dxf"), ""), 0);
}

// ezdxf, the reference reader of the format, from Debian's python3-ezdxf.
std::string Python() {
    // Returns the first interpreter that can import ezdxf, or an empty string if neither can. The
    // probe's output is discarded, so only its exit code counts.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(candidate) + " -c \"import ezdxf\" >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return candidate;
    }
    return {};
}

TEST(DxfWriter, EzdxfReadsTheSamePolylines) {
    const std::string python = Python();
    if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
    test::TempFolder folder;
    const std::string path = folder.File("out.dxf");
    const auto points = Outlines();
    ASSERT_EQ(EcrireFichier(points, path, ""), 1);
    const std::string script = folder.File("read.py");
    // The script writes one text line per POLYLINE, as x y pairs. It appends the first point of a
    // closed polyline again, because Outlines stores that repeat explicitly. %r prints enough
    // digits for the number to be read back unchanged.
    test::WriteBytes(script,
                     "import sys, ezdxf\n"
                     "doc = ezdxf.readfile(sys.argv[1])\n"
                     "out = open(sys.argv[2], 'w')\n"
                     "for e in doc.modelspace().query('POLYLINE'):\n"
                     "    pts = [v.dxf.location for v in e.vertices]\n"
                     "    if e.is_closed: pts.append(pts[0])\n"
                     "    out.write(' '.join('%r %r' % (p.x, p.y) for p in pts) + '\\n')\n");
    const std::string listing = folder.File("points.txt");
    const std::string command = python + " " + script + " " + path + " " + listing;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream in(test::ReadBytes(listing));
    const auto written = test::Polylines(points);
    std::string line;
    size_t k = 0;
    while (std::getline(in, line)) {
        // Guards the index against extra outlines; the comparison of k after the loop catches
        // missing ones.
        ASSERT_LT(k, written.size());
        std::istringstream numbers(line);
        std::vector<test::Pt> read;
        double x, y;
        while (numbers >> x >> y) read.push_back({x, y});
        ASSERT_EQ(read.size(), written[k].size()) << k;
        for (size_t j = 0; j < read.size(); ++j) {
            // The listing is parsed as doubles, so both sides are brought to float before the
            // exact comparison.
            EXPECT_EQ(static_cast<float>(read[j].X), static_cast<float>(written[k][j].X));
            EXPECT_EQ(static_cast<float>(read[j].Y), static_cast<float>(written[k][j].Y));
        }
        ++k;
    }
    EXPECT_EQ(k, written.size());
}

} // namespace
} // namespace plz

// The table of the files the program opens: the extension chooses the reader,
// the library scan and the kind of load, in lower or upper case only.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "library/DrawingFormats.h"
#include "library/LibraryTree.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

// Walks every row of the table and asks each lookup for it again. The lookups by path and by
// format are compared by address, so they must return a pointer to the table's own row, not to a
// copy with the same contents.
TEST(ProfileFileTypes, EveryExtensionNamesItsTypeEverywhere) {
    std::set<std::string_view> extensions;
    for (const ProfileFileType& type : ProfileFileTypes()) {
        SCOPED_TRACE(std::string(type.Extension));
        EXPECT_TRUE(extensions.insert(type.Extension).second) << "listed twice";
        EXPECT_NE(type.FilterKey.empty(), type.FilterName.empty()) << "named one way in the open dialog";
        const bool drawing = type.Kind == ProfileFileKind::Drawing;
        EXPECT_EQ(drawing, type.Read != nullptr);
        EXPECT_EQ(drawing, type.Format != DrawingFormat::Unknown);
        std::string upper(type.Extension);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string mixed = upper;
        // First letter as listed, the rest in capitals: "dxf" gives "dXF", which is neither of the
        // two accepted spellings.
        mixed[0] = type.Extension[0];
        for (const std::string& extension : {std::string(type.Extension), upper}) {
            const std::string path = "/library/wing." + extension;
            EXPECT_EQ(ProfileFileTypeOf(path), &type);
            EXPECT_EQ(ProfileFileKindOf(path), type.Kind);
            EXPECT_EQ(DrawingFormatOf(path), type.Format);
            EXPECT_TRUE(IsLibraryFile("wing." + extension));
        }
        // With a single letter the mixed spelling is the listed one again, which is rightly
        // recognised, so there is nothing to refuse.
        if (type.Extension.size() > 1) {
            EXPECT_EQ(ProfileFileTypeOf("/library/wing." + mixed), nullptr) << mixed;
            EXPECT_FALSE(IsLibraryFile("wing." + mixed));
        }
        if (drawing) {
            EXPECT_EQ(ProfileFileTypeOf(type.Format), &type);
        }
    }
    // Only what follows the last dot counts, and it must match whole: "wing.dxf.bak" is a "bak",
    // and "dxf2" is not taken for "dxf".
    for (const char* path : {"/library/notes.xyz", "/library/README", "/library/wing.dxf.bak", "/library/.dxf2"}) {
        EXPECT_EQ(ProfileFileTypeOf(path), nullptr) << path;
        EXPECT_EQ(ProfileFileKindOf(path), ProfileFileKind::Unrecognised) << path;
        EXPECT_EQ(DrawingFormatOf(path), DrawingFormat::Unknown) << path;
    }
    // Rows that are not drawings carry Unknown as their format, so a plain search by format would
    // return the first of them; Unknown has to be turned away.
    EXPECT_EQ(ProfileFileTypeOf(DrawingFormat::Unknown), nullptr);
}

TEST(ProfileFileTypes, ReadDrawingTakesTheFormatsReader) {
    // The same square read through the table and by its own reader.
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n";
    std::vector<ExchangePoint> direct, table;
    ASSERT_EQ(ReadDrawing(DrawingFormat::Dxf, dxf, table), ReadDxf(dxf, direct));
    ASSERT_EQ(table.size(), direct.size());
    EXPECT_FALSE(table.empty());
    // The points of the successful read above are still in the vector here: a refused format must
    // empty it, not leave the earlier drawing behind.
    EXPECT_EQ(ReadDrawing(DrawingFormat::Unknown, dxf, table), ReadUnknownType);
    EXPECT_TRUE(table.empty());
}

} // namespace
} // namespace plz

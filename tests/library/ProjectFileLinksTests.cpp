// The links between pieces and the wire offset in the project file: written
// when chosen, read back, absent in files of before (as drawn, no offset),
// and refused, with the project's message, when they are not what they say.
#include <gtest/gtest.h>

#include <string>

#include "core/Messages.h"
#include "library/ProjectFile.h"

namespace plz {
namespace {

// Ends inside the [Decoupe] section, so that a test can append a key and have it land there. It
// also holds one valid profile, which gives the refusal test something that must not survive.
const std::string Head =
    "[ParametresSequences]\nNombreSequences=1\n[Sequence1]\nNombrePoints=2\n1=1:2:0\n2=3:4:0\n"
    "[Bloc]\nBlocX=100\nBlocY=50\n[Decoupe]\nTypeEntree=0\nTypeSortie=2\n";

// Leaves the links, the offset and the cut types at their defaults; the exit type of 2 is what the
// expected endings rely on.
Project OneProfile() {
    Project p;
    p.BlockWidth = 100;
    p.BlockHeight = 50;
    Sequence s;
    s.Points.resize(2);
    s.Points[1].X = 3;
    p.ProjectSequences = {s};
    return p;
}

TEST(ProjectFileLinks, ChoicesAreWrittenAndReadBack) {
    struct Case {
        const char* Name;
        PieceLinks Links;
        std::optional<float> Offset;
        const char* Tail;  // what follows TypeSortie
    };
    const Case cases[] = {
        {"as drawn, no offset: nothing more", PieceLinks::AsDrawn, std::nullopt, ""},
        {"around the pieces", PieceLinks::Around, std::nullopt, "LiaisonsPieces=AutourDesPieces\r\n"},
        {"an offset", PieceLinks::AsDrawn, -0.55f, "DecalageFil=-0.550000\r\n"},
        {"both", PieceLinks::Around, 0.8f, "LiaisonsPieces=AutourDesPieces\r\nDecalageFil=0.800000\r\n"},
        {"a zero offset chosen is kept", PieceLinks::AsDrawn, 0.0f, "DecalageFil=0.000000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Project p = OneProfile();
        p.Links = c.Links;
        p.WireOffset = c.Offset;
        const std::string text = FormatProjectFile(p);
        // Starting the comparison at TypeSortie makes it strict: with an empty tail the file has
        // to stop right there, so a key written without a choice is caught.
        const std::string expectedEnd = std::string("TypeSortie=2\r\n") + c.Tail;
        // Without this, a text shorter than the expected ending would make the unsigned
        // subtraction wrap, and substr would throw instead of the test failing plainly.
        ASSERT_GE(text.size(), expectedEnd.size());
        EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd);
        const ProjectReadResult read = ParseProjectFile(text);
        ASSERT_TRUE(read.Ok) << read.Detail;
        const Project back = ProjectFromFile(read.Data);
        EXPECT_EQ(back.Links, c.Links);
        // An optional holding 0 is not equal to an empty one, so this tells an offset chosen as
        // zero from no offset at all.
        EXPECT_EQ(back.WireOffset, c.Offset);
    }
}

TEST(ProjectFileLinks, FilesOfBeforeOpenAsDrawnWithoutOffset) {
    const ProjectReadResult read = ParseProjectFile(Head);
    ASSERT_TRUE(read.Ok) << read.Detail;
    EXPECT_EQ(read.Data.Links, PieceLinks::AsDrawn);
    EXPECT_FALSE(read.Data.WireOffset.has_value());
    // Written by hand: any case, a comma.
    const ProjectReadResult typed = ParseProjectFile(Head + "LiaisonsPieces=autourdespieces\nDecalageFil=0,5\n");
    ASSERT_TRUE(typed.Ok) << typed.Detail;
    EXPECT_EQ(typed.Data.Links, PieceLinks::Around);
    EXPECT_EQ(typed.Data.WireOffset, 0.5f);
    const ProjectReadResult drawn = ParseProjectFile(Head + "LiaisonsPieces=CommeDessine\n");
    ASSERT_TRUE(drawn.Ok);
    EXPECT_EQ(drawn.Data.Links, PieceLinks::AsDrawn);
}

TEST(ProjectFileLinks, ValuesThatAreNoChoiceAreRefused) {
    // "Autour" is only the beginning of a valid word, and "0.5mm" only begins with a number:
    // values must match to their end. 3.5 and -4 are proper numbers but out of range, while -0.55
    // and 0.8 are accepted above.
    for (const char* tail : {"LiaisonsPieces=Autour\n", "LiaisonsPieces=1\n", "DecalageFil=3.5\n", "DecalageFil=-4\n",
                             "DecalageFil=demi\n", "DecalageFil=0.5mm\n"}) {
        SCOPED_TRACE(tail);
        const ProjectReadResult read = ParseProjectFile(Head + tail);
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(read.Message, Msg::ReadFailed);
        EXPECT_FALSE(read.Detail.empty());
        // The profile in Head is well formed and stands before the bad value, so an empty list
        // shows that a refusal also drops what was already readable.
        EXPECT_TRUE(read.Data.Sequences.empty());  // nothing half-read
    }
}

} // namespace
} // namespace plz

// Broken project files opened from the editor: each ends with message 10, and
// the project, its file name, the undo history and the settings file stay as
// they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

using namespace test;

// A valid project of 13 lines: one profile of three points, a 200 x 100 block, entry type 1 and
// exit type 0. The cases cut it at text they find in it, and expected line numbers are counted in
// it, so moving a section or changing the digits of point 3 changes what they test.
const std::string Good =
    "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=3\r\n1=0.000000:0.000000:0\r\n"
    "2=10.000000:0.000000:0\r\n3=10.000000:5.000000:0\r\n[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n"
    "[Decoupe]\r\nTypeEntree=1\r\nTypeSortie=0\r\n";
const std::string Profile1 = "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\n";
// A valid end for files whose fault lies earlier, so that missing entry and exit types are not the
// reason for the refusal.
const std::string Tail = "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n";

class BadInputProject : public EditorTest {
protected:
    // Members are initialised in the order they are declared, so folder has to stay above
    // settings.
    BadInputProject() : settings(folder.Settings()) {
        settings.WriteSetting("Fichiers", "DernierProjet", "earlier.plz");
    }
    ProgramFolder folder;
    SettingsFile settings;
};

TEST_F(BadInputProject, EveryBrokenFileGivesMessage10AndChangesNothing) {
    // The cut inside a point keeps six characters of the last one, "3=10.0". The coordinate of 1
    // and 45 zeros fits a double but is beyond the largest float, about 3.4e38.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"binary", test::NoiseBytes()},
        {"cut before its entry and exit types", Good.substr(0, Good.find("[Decoupe]"))},
        {"cut inside a point", Good.substr(0, Good.find("3=10.0000") + 6)},
        {"UTF-16", test::Utf16(Good)},
        {"2^31 profiles claimed", "[ParametresSequences]\r\nNombreSequences=2147483647\r\n" + Tail},
        {"2^31 points claimed", Profile1 + "NombrePoints=2147483647\r\n1=0:0:0\r\n" + Tail},
        {"a count beyond any integer", Profile1 + "NombrePoints=1" + std::string(400, '0') + "\r\n1=0:0:0\r\n" + Tail},
        {"a profile count with no profile behind it", "[ParametresSequences]\r\nNombreSequences=1e9\r\n" + Tail},
        {"a coordinate beyond range", Profile1 + "NombrePoints=1\r\n1=1" + std::string(45, '0') + ":0:0\r\n" + Tail},
        {"an entry type out of range", Profile1 + "NombrePoints=1\r\n1=0:0:0\r\n[Decoupe]\r\nTypeEntree=7\r\nTypeSortie=2\r\n"},
        {"a point line of a megabyte", Profile1 + "NombrePoints=1\r\n1=" + std::string(1 << 20, '5') + "\r\n" + Tail},
    };
    SetProject({Square(10, 10, 10, 1), Square(40, 10, 5)});
    // The cases that give an entry type hold 1, 0 or 7, so a value taken over from one of them
    // would show against this 2.
    project().EntryType = 2;
    const Project before = project();
    const std::string caption = editor.Caption();
    const int history = editor.GetHistory().Index();
    const std::string settingsBytes = ReadBytes(settings.Path());
    // The project is not set up again between cases, so each file is opened on what the earlier
    // refusals left.
    for (const auto& [name, bytes] : cases) {
        const std::string path = folder.File("broken.plz");
        WriteBytes(path, bytes);
        const FileCommandResult r = editor.OpenProject(path, &settings);
        EXPECT_EQ(r.Message, Msg::ReadFailed) << name;
        EXPECT_FALSE(r.Done) << name;
        // Has to end the test on a mismatch, since the loop below indexes the project's profiles
        // by the earlier count.
        ASSERT_EQ(project().ProjectCount(), before.ProjectCount()) << name;
        for (size_t k = 0; k < before.ProjectSequences.size(); ++k)
            EXPECT_EQ(project().ProjectSequences[k].Points.size(), before.ProjectSequences[k].Points.size()) << name;
        EXPECT_EQ(project().SelectedCount, before.SelectedCount) << name;
        EXPECT_EQ(project().BlockWidth, before.BlockWidth) << name;
        EXPECT_EQ(project().EntryType, before.EntryType) << name;
        EXPECT_EQ(editor.Caption(), caption) << name;
        EXPECT_EQ(editor.GetHistory().Index(), history) << name;
        EXPECT_EQ(ReadBytes(settings.Path()), settingsBytes) << name;
    }
}

// With no profiles and a valid tail, the block width of 1e45 is the one value out of range. The
// fixture's 240 must still stand afterwards.
TEST_F(BadInputProject, ABlockSizeBeyondRangeIsRefused) {
    const std::string path = folder.File("block.plz");
    WriteBytes(path, "[ParametresSequences]\r\nNombreSequences=0\r\n[Bloc]\r\nBlocX=1" + std::string(45, '0') +
                         "\r\nBlocY=100\r\n" + Tail);
    EXPECT_EQ(editor.OpenProject(path, &settings).Message, Msg::ReadFailed);
    EXPECT_EQ(project().BlockWidth, 240.0f);
}


// Where a broken project went wrong: a file cut short stops at its last line
// and says so; a bad value names its own line.
TEST_F(BadInputProject, TheReasonSaysWhereReadingStopped) {
    const struct {
        const char* name;
        std::string bytes;
        int64_t line;
        bool endsEarly;
    } cases[] = {
        {"cut inside the points", Good.substr(0, Good.find("3=10.0000")), 6, true},
        {"cut before its entry and exit types", Good.substr(0, Good.find("[Decoupe]")), 10, true},
        {"a limit code out of range", Profile1 + "NombrePoints=2\r\n1=0:0:0\r\n2=0:0:99999\r\n" + Tail, 6, false},
        {"a profile announced, none behind it", "[ParametresSequences]\r\nNombreSequences=1\r\n" + Tail, 5, true},
    };
    for (const auto& c : cases) {
        const ProjectReadResult r = ParseProjectFile(c.bytes);
        EXPECT_FALSE(r.Ok) << c.name;
        EXPECT_EQ(r.Line, c.line) << c.name << ": " << r.Detail;
        EXPECT_EQ(r.EndsEarly, c.endsEarly) << c.name;
        EXPECT_FALSE(r.Detail.empty()) << c.name;
        const std::string path = folder.File("broken.plz");
        WriteBytes(path, c.bytes);
        // The editor has to hand on the line and the reason the parser gave, besides the message.
        const FileCommandResult opened = editor.OpenProject(path, &settings);
        EXPECT_EQ(opened.Line, c.line) << c.name;
        EXPECT_EQ(opened.Detail, r.Detail) << c.name;
    }
}

} // namespace
} // namespace plz

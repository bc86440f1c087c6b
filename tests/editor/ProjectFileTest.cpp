// The project file: its exact format, reading (comma decimals, broken files),
// the New / Open / Save / Save as commands and the DXF export.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>

#include "EditorFixture.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace plz::test {
namespace {

using ProjectFiles = EditorTest;

// Compared byte for byte, so the CRLF line ends, the order of sections and the order of keys are
// all part of the format.
const char* const TwoPointFile =
    "[ParametresSequences]\r\nNombreSequences=1\r\n"
    "[Sequence1]\r\nNombrePoints=2\r\n1=10.000000:20.000000:0\r\n2=-5.000000:0.500000:0\r\n"
    "[Bloc]\r\nBlocX=240.000000\r\nBlocY=210.000000\r\n"
    "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n";

// The test sets no entry or exit type, so the 0 and 2 in the expected text are the defaults of a
// new Project.
TEST(ProjectFileFormat, WritesPointsWithSixDecimalsAndAPoint) {
    Project p;
    p.BlockWidth = 240;
    p.BlockHeight = 210;
    p.ProjectSequences = {Profile({{10, 20}, {-5, 0.5f}})};
    EXPECT_EQ(FormatProjectFile(p), TwoPointFile);

    // The same keys written one by one through the settings-file service give the same bytes.
    IniDocument doc;
    // The order of these calls matters: sections and keys come out in the order they were first
    // set, not sorted, otherwise Bloc would come first.
    doc.Set("ParametresSequences", "NombreSequences", "1");
    doc.Set("Sequence1", "NombrePoints", "2");
    doc.Set("Sequence1", "1", "10.000000:20.000000:0");
    doc.Set("Sequence1", "2", "-5.000000:0.500000:0");
    doc.Set("Bloc", "BlocX", "240.000000");
    doc.Set("Bloc", "BlocY", "210.000000");
    doc.Set("Decoupe", "TypeEntree", "0");
    doc.Set("Decoupe", "TypeSortie", "2");
    EXPECT_EQ(doc.ToBytes(), TwoPointFile);
}

// A value that rounds to zero must lose its sign: plain six-decimal printing would turn -0.0 and
// -1e-8 into "-0.000000". Large values are written out in full, without an exponent.
TEST(ProjectFileFormat, NumberFormat) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0.000000"},      {-0.0f, "0.000000"},         {12.5f, "12.500000"},
                 {-3.25f, "-3.250000"},   {0.1f, "0.100000"},          {123456.75f, "123456.750000"},
                 {-1e-8f, "0.000000"},    {1234567.0f, "1234567.000000"}};
    for (const Case& c : cases) EXPECT_EQ(FormatProjectNumber(c.value), c.text) << c.value;
}

// The reader is more lenient than the writer: names match whatever their case, lines may end in LF
// alone, spaces around separators are dropped and fields after the third are ignored. Since a
// colon separates the fields, a comma can only be a decimal mark.
TEST(ProjectFileFormat, ReadsCommaDecimalsAndLimitCodes) {
    const std::string text =
        "[parametressequences]\nnombresequences = 2\n"
        "[Sequence1]\nNombrePoints=2\n1=12,5:-3,25:0\n2= 1,000000 : 2,5 : 3 \n"
        "[Sequence2]\nNombrePoints=1\n1=7:8:4:extra\n"
        "[Bloc]\nBlocX=100,5\nBlocY=50\n[Decoupe]\nTypeEntree=1\nTypeSortie=0\n";
    const ProjectReadResult r = ParseProjectFile(text);
    ASSERT_TRUE(r.Ok) << r.Detail;
    ASSERT_EQ(r.Data.Sequences.size(), 2u);
    EXPECT_FLOAT_EQ(r.Data.Sequences[0].P(1).X, 12.5f);
    EXPECT_FLOAT_EQ(r.Data.Sequences[0].P(1).Y, -3.25f);
    EXPECT_FLOAT_EQ(r.Data.Sequences[0].P(2).Y, 2.5f);
    EXPECT_EQ(r.Data.Sequences[0].P(2).LimitCode, 3);
    // The file holds no bounds, so the reader has to work them out from the points: the lower of
    // -3.25 and 2.5.
    EXPECT_FLOAT_EQ(r.Data.Sequences[0].MinY, -3.25f);  // bounds computed
    EXPECT_EQ(r.Data.Sequences[1].P(1).LimitCode, 4);
    EXPECT_FLOAT_EQ(r.Data.BlockWidth, 100.5f);
    EXPECT_EQ(r.Data.EntryType, 1);
    EXPECT_EQ(r.Data.ExitType, 0);

    // First occurrence wins, for keys and for sections.
    const ProjectReadResult twice = ParseProjectFile(
        "[ParametresSequences]\nNombreSequences=1\n[Sequence1]\nNombrePoints=1\n1=1:2:0\n1=9:9:0\n"
        "[Sequence1]\nNombrePoints=5\n[Decoupe]\nTypeEntree=2\nTypeSortie=2\n");
    // If the second [Sequence1] won, its NombrePoints=5 would call for points that do not exist
    // and the file would be refused. The missing [Bloc] section, on the other hand, is accepted.
    ASSERT_TRUE(twice.Ok) << twice.Detail;
    EXPECT_FLOAT_EQ(twice.Data.Sequences[0].P(1).X, 1.0f);
    EXPECT_EQ(twice.Data.Sequences[0].PointCount(), 1);

    const ProjectReadResult none = ParseProjectFile("[Decoupe]\nTypeEntree=0\nTypeSortie=2\n");
    ASSERT_TRUE(none.Ok);  // no NombreSequences: an empty project
    EXPECT_TRUE(none.Data.Sequences.empty());
}

// The head announces one profile of two points and the tail is a valid [Decoupe] section, so a
// case built from both has only the fault it is meant to show.
TEST(ProjectFileFormat, BrokenFilesAreRefusedWithMessage10) {
    const std::string head = "[ParametresSequences]\nNombreSequences=1\n[Sequence1]\nNombrePoints=2\n";
    const std::string tail = "[Decoupe]\nTypeEntree=0\nTypeSortie=2\n";
    // Counts come from the file and cannot be relied on. Reserving room for 2000000000 entries
    // before checking that they exist could exhaust memory, so those cases must end in an ordinary
    // refusal. A profile with no points is refused too, although a project with no profiles is
    // fine.
    const std::string cases[] = {
        head + "1=1:2:0\n2=3:4\n" + tail,                                   // a point with two fields
        head + "1=1:2:0\n" + tail,                                          // a point missing
        head + "1=1:2:0\n2=3:4:0\n[Decoupe]\nTypeSortie=2\n",              // no TypeEntree
        head + "1=1:2:0\n2=3:4:0\n[Decoupe]\nTypeEntree=0\n",              // no TypeSortie
        head + "1=1:2:0\n2=3:4:0\n[Decoupe]\nTypeEntree=7\nTypeSortie=2\n",  // no such option
        head + "1=1:2:99999\n2=3:4:0\n" + tail,                             // limit code out of range
        "[ParametresSequences]\nNombreSequences=2000000000\n" + tail,      // a count the file cannot hold
        "[ParametresSequences]\nNombreSequences=1\n[Sequence1]\nNombrePoints=2000000000\n1=1:2:0\n" + tail,
        "[ParametresSequences]\nNombreSequences=1\n[Sequence1]\nNombrePoints=0\n" + tail,
        "[ParametresSequences]\nNombreSequences=1\n" + tail,               // the profile's section missing
    };
    for (const std::string& text : cases) {
        const ProjectReadResult r = ParseProjectFile(text);
        EXPECT_FALSE(r.Ok) << text;
        EXPECT_EQ(r.Message, Msg::ReadFailed) << text;
        EXPECT_TRUE(r.Data.Sequences.empty() || !r.Ok);
    }
    // A file that cannot be opened gives the same message as one with broken contents, so callers
    // have a single failure to handle.
    EXPECT_EQ(ReadProjectFile("/nonexistent/folder/x.plz").Message, Msg::ReadFailed);
}

class ProjectCommands : public EditorTest {
protected:
    ProjectCommands() : settings(folder.Settings()) {}
    // Must stay declared before settings: members are built in declaration order, and the settings
    // path comes from this folder. They are destroyed in reverse, so the folder also outlives the
    // settings.
    ProgramFolder folder;
    SettingsFile settings;
};

// Saves with one editor and opens with a second one that shares no state with it, so whatever
// matches must have passed through the file.
TEST_F(ProjectCommands, SaveQuitRestartOpenGivesTheSameProject) {
    Sequence s = Profile({{10.125f, 20.5f}, {-5, 0.5f}, {33.3f, 44.4f}});
    s.Points[1].LimitCode = 2;
    SetProject({s, Square(100, 100, 12.75f)});
    project().EntryType = 1;
    project().ExitType = 0;
    const std::string path = folder.File("work.plz");
    const FileCommandResult saved = editor.SaveProjectAs(path, SaveAsType::Project, &settings);
    ASSERT_TRUE(saved.Done);
    EXPECT_EQ(editor.Caption(), "Plenzor Software - work.plz");
    EXPECT_TRUE(editor.SaveEnabled());
    // Saving also records the path and its folder, the latter with a closing slash.
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierProjet", ""), path);
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierRepertoire", ""), folder.Path() + "/");
    const std::string bytes = ReadBytes(path);

    // A new program: its own state, its own editor.
    AppState other;
    // Set to a width other than the saved 240, so that the check below proves the block was read
    // from the file and not left as it was.
    other.CurrentProject.BlockWidth = 100;
    RecordingCanvas otherView;
    Editor second(other);
    second.AttachView(&otherView);
    second.Start();
    const FileCommandResult opened = second.OpenProject(path, &settings);
    ASSERT_TRUE(opened.Done);
    const Project& p = other.CurrentProject;
    ASSERT_EQ(p.ProjectCount(), 2);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(p.ProjectSequences[i].PointCount(), list()[i].PointCount());
        for (int32_t k = 1; k <= p.ProjectSequences[i].PointCount(); ++k) {
            // The text keeps six decimals, so a coordinate may come back changed by a tiny
            // rounding, well within 1e-5.
            EXPECT_NEAR(p.ProjectSequences[i].P(k).X, list()[i].P(k).X, 1e-5);
            EXPECT_NEAR(p.ProjectSequences[i].P(k).Y, list()[i].P(k).Y, 1e-5);
            EXPECT_EQ(p.ProjectSequences[i].P(k).LimitCode, list()[i].P(k).LimitCode);
        }
    }
    EXPECT_EQ(p.EntryType, 1);
    EXPECT_EQ(p.ExitType, 0);
    EXPECT_FLOAT_EQ(p.BlockWidth, 240.0f);
    EXPECT_EQ(second.Caption(), "Plenzor Software - work.plz");
    EXPECT_EQ(second.BlockBoxTexts().Text[1], "240");
    // Saving what was opened writes the same bytes again.
    ASSERT_TRUE(second.SaveProject(&settings).Done);
    // Opening and saving must not make values drift. Floats near 33.3 lie about 0.000004 apart,
    // wider than the 0.000001 step of the text, so reading gives back the same float and writing
    // it gives the same digits.
    EXPECT_EQ(ReadBytes(path), bytes);
}

// The file asks for 500 x 300.5 and gets 302 x 264. An oversized block is reduced instead of the
// file being refused, and a count of 0 profiles is valid.
TEST_F(ProjectCommands, OpeningClampsTheBlockToTheMachine) {
    const std::string path = folder.File("big.plz");
    WriteBytes(path, "[ParametresSequences]\r\nNombreSequences=0\r\n[Bloc]\r\nBlocX=500\r\nBlocY=300,5\r\n"
                     "[Decoupe]\r\nTypeEntree=2\r\nTypeSortie=1\r\n");
    ASSERT_TRUE(editor.OpenProject(path, &settings).Done);
    EXPECT_FLOAT_EQ(project().BlockWidth, 302.0f);
    EXPECT_FLOAT_EQ(project().BlockHeight, 264.0f);
    EXPECT_EQ(project().EntryType, 2);
    EXPECT_EQ(project().ProjectCount(), 0);
}

TEST_F(ProjectCommands, BrokenFileLeavesTheProjectAsItWas) {
    SetProject({Square(10, 10, 10)});
    const std::string path = folder.File("broken.plz");
    // The semicolon is not a field separator, so the point does not have its three fields.
    WriteBytes(path, "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=1\r\n1=1;2\r\n");
    const int entries = editor.GetHistory().Index();
    const FileCommandResult r = editor.OpenProject(path, &settings);
    EXPECT_EQ(r.Message, Msg::ReadFailed);
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(project().ProjectCount(), 1);
    // A refused file leaves no trace: no history entry and, below, no remembered path, so the
    // lookup returns its fallback "none".
    EXPECT_EQ(editor.GetHistory().Index(), entries);
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierProjet", "none"), "none");
}

// The first save is small and succeeds. The project then grows to far more than 512 bytes, so the
// second save is certain to hit the limit partway through writing.
TEST_F(ProjectCommands, FailedSaveLeavesThePreviousFileWhole) {
    SetProject({Square(10, 10, 10)});
    const std::string path = folder.File("keep.plz");
    ASSERT_TRUE(editor.SaveProjectAs(path, SaveAsType::Project, &settings).Done);
    const std::string before = ReadBytes(path);

    Sequence big;
    for (int k = 0; k < 5000; ++k) big.Points.push_back(SequencePoint{static_cast<float>(k), 1.0f});
    RecomputeBounds(big);
    list().push_back(big);

    // A full disk: no file may grow past a few hundred bytes while saving.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead, and the editor gets to handle it.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    const FileCommandResult r = editor.SaveProject(&settings);
    // The limit applies to the whole process, so it is restored before any check runs. An early
    // exit from the test or a long test log would otherwise meet the 512-byte limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(r.Message, Msg::OperationImpossible);
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(ReadBytes(path), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);  // the project and the settings file: no temporary left behind
    // The same save works once there is room, so the failure has not left the editor in a state
    // that blocks later saves.
    EXPECT_TRUE(editor.SaveProject(&settings).Done);
    EXPECT_NE(ReadBytes(path), before);
}

// The name ends in .dxf but the chosen type is Project, and the content must follow the type.
// Searching with rfind from position 0 tests whether the text starts with the section header.
TEST_F(ProjectCommands, TheChosenTypeDecidesWhatIsWritten) {
    SetProject({Square(10, 10, 10)});
    const std::string path = folder.File("named.dxf");
    ASSERT_TRUE(editor.SaveProjectAs(path, SaveAsType::Project, &settings).Done);
    EXPECT_EQ(ReadBytes(path).rfind("[ParametresSequences]\r\n", 0), 0u);

    // Save keeps writing the last project file, whatever the preview shows.
    LoadPreview({Profile({{0, 0}, {1, 1}})});
    // A second profile makes the new save recognisable: [Sequence2] can only appear if the project
    // itself, not the preview, was written to the same path.
    list().push_back(Square(50, 50, 5));
    ASSERT_TRUE(editor.SaveProject(&settings).Done);
    EXPECT_NE(ReadBytes(path).find("[Sequence2]"), std::string::npos);
}

// Zoom and source scale are first moved off their defaults, so the checks show that New resets
// them. The block keeps its 240 width because it is not part of what New empties.
TEST_F(ProjectCommands, NewProjectEmptiesButKeepsTheBlock) {
    SetProject({Square(10, 10, 10, 1)});
    editor.SaveProjectAs(folder.File("a.plz"), SaveAsType::Project, &settings);
    editor.SetZoomBloc(true);
    app.SourceScale = 3.0f;
    // Still true straight after a save: with a profile in the project the question is due, and it
    // no longer is once New has emptied the project.
    EXPECT_TRUE(editor.NeedsSaveQuestion());
    const int entries = editor.GetHistory().Index();
    editor.NewProject();
    EXPECT_EQ(project().ProjectCount(), 0);
    EXPECT_EQ(project().SelectedCount, 0);
    EXPECT_FLOAT_EQ(app.SourceScale, 1.0f);
    EXPECT_FALSE(editor.SaveEnabled());
    EXPECT_FALSE(editor.View().ZoomBloc);
    EXPECT_EQ(editor.Caption(), "Plenzor Software");
    EXPECT_FLOAT_EQ(project().BlockWidth, 240.0f);
    EXPECT_DOUBLE_EQ(editor.View().Window.Left, -134.0);
    // Emptying the project is one history entry, which is why a single Undo brings the square
    // back.
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    EXPECT_FALSE(editor.NeedsSaveQuestion());
    editor.Undo();
    EXPECT_EQ(project().ProjectCount(), 1);
}

TEST_F(ProjectCommands, DxfExportHoldsThePointsInProjectOrder) {
    const std::string path = folder.File("export.dxf");
    // With no profiles there is nothing to export, and the refusal must come before the file is
    // created.
    EXPECT_EQ(editor.SaveProjectAs(path, SaveAsType::Dxf, &settings).Message, Msg::NothingInBlock);
    EXPECT_FALSE(std::filesystem::exists(path));

    SetProject({Profile({{10, 20}, {30, 25.5f}}), Profile({{40, 5}, {50, 6}, {60, 7}})});
    // Gives the project a file of its own first, so the checks can tell whether the export wrongly
    // replaces the caption or the remembered path.
    editor.SaveProjectAs(folder.File("p.plz"), SaveAsType::Project, &settings);
    const FileCommandResult r = editor.SaveProjectAs(path, SaveAsType::Dxf, &settings);
    ASSERT_TRUE(r.Done);
    EXPECT_EQ(editor.Caption(), "Plenzor Software - p.plz");  // an export is not the project's file
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierProjet", ""), folder.File("p.plz"));

    // A failing writer gives message 54.
    const DxfWriterFunction failing = [](const std::vector<ExchangePoint>&, const std::string&, const std::string&) {
        return 0;
    };
    // Uses the path of the export that succeeded above. The script below reads that same file, so
    // the failed attempt must leave it in place.
    EXPECT_EQ(editor.SaveProjectAs(path, SaveAsType::Dxf, &settings, failing).Message, Msg::OperationImpossible);

    // Debian's python3-ezdxf lives beside Debian's own interpreter.
    std::string python;
    // The first interpreter able to import the module is used: the fixed path, then whichever
    // python3 is on the PATH. The shell's exit status of 0 means the import worked.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(candidate) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            python = candidate;
            break;
        }
    }
    // Skips only the reading back: the checks above have already run, and a failure among them
    // still counts.
    if (python.empty()) GTEST_SKIP() << "python3-ezdxf missing";
    const std::string script = folder.File("read.py");
    // Accepts both polyline kinds, so the check does not depend on which one the writer uses.
    // Entities of other kinds print nothing.
    WriteBytes(script,
               "import sys, ezdxf\n"
               "doc = ezdxf.readfile(sys.argv[1])\n"
               "for e in doc.modelspace():\n"
               "    pts = e.points() if e.dxftype() == 'POLYLINE' else (e.get_points('xy') if e.dxftype() == 'LWPOLYLINE' else [])\n"
               "    for p in pts:\n"
               "        print('%.3f %.3f' % (p[0], p[1]))\n");
    const std::string command = python + " '" + script + "' '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // A script that stops on an error, for example on a DXF it cannot parse, exits with a status
    // other than 0, so this separates an unreadable file from wrong points.
    EXPECT_EQ(pclose(pipe), 0);
    // Both profiles appear in project order, each with its points in their own order, so the
    // export neither sorts, joins nor reverses them.
    EXPECT_EQ(out, "10.000 20.000\n30.000 25.500\n40.000 5.000\n50.000 6.000\n60.000 7.000\n");
}

} // namespace
} // namespace plz::test

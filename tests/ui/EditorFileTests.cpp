// The tool bar's project commands with scripted dialogs and message boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLineEdit>

#include "EditorTestsSupport.h"
#include "core/Messages.h"
#include "machine/interpolator/InterpolatorLink.h"

namespace plz {
namespace {

using test::EditorGui;
using test::Profile;

QString Caption(const char* file, bool changed = false) {
    QString caption = "Plenzor Software";
    if (file) caption += QString(" - ") + file;
    if (changed) caption += " *";
    return caption + QString::fromUtf8(SimulationCaptionSuffix);
}

TEST(EditorFile, SaveAsWritesThePointsAndNamesTheWindow) {
    EditorGui gui;
    gui.Place({Profile({{10, 20}, {-5, 0.5f}})});
    const std::string path = gui.gui.folder.File("two points.plz");
    // Dialog answers are queued before the click that opens the dialog. The number beside the path
    // is the chosen filter: 0 saves a project, 1 exports a drawing.
    gui.Answers.push_back({QString::fromStdString(path), 0});
    gui.click("cmdSauver_0");

    ASSERT_EQ(gui.Requests.size(), 1u);
    EXPECT_TRUE(gui.Requests[0].Save);
    EXPECT_EQ(gui.Requests[0].Title, "Enregistrer/Exporter");
    EXPECT_EQ(gui.Requests[0].Filters.size(), 2);
    EXPECT_EQ(gui.Requests[0].SelectedFilter, 0);
    const std::string bytes = test::ReadBytes(path);
    // Matching both points in one string, line ends included, pins the CR LF endings, the
    // numbering from 1, the six decimals and that the two lines follow each other.
    EXPECT_NE(bytes.find("\r\n1=10.000000:20.000000:0\r\n2=-5.000000:0.500000:0\r\n"), std::string::npos);
    EXPECT_EQ(gui.window().windowTitle(), Caption("two points.plz"));
    EXPECT_TRUE(gui.find<QAbstractButton>("cmdSauver_1")->isEnabled());
    EXPECT_EQ(gui.window().Settings().ReadSetting("Fichiers", "DernierProjet", ""), path);

    // Save writes the same file again; Ctrl+S does the same.
    gui.project().ProjectSequences[0].Points[0].X = 11.0f;
    // The point is changed straight in the project, with no redraw or sync, so Save has to write
    // the values as they stand at the click. No dialog answer is queued either: the path comes
    // from the Save As above.
    gui.click("cmdSauver_1");
    EXPECT_NE(test::ReadBytes(path).find("1=11.000000:20.000000:0"), std::string::npos);
    gui.project().ProjectSequences[0].Points[0].X = 12.0f;
    gui.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(test::ReadBytes(path).find("1=12.000000:20.000000:0"), std::string::npos);
    EXPECT_TRUE(gui.gui.person.Shown.empty());
}

TEST(EditorFile, SavedProjectOpensPointForPointAfterARestart) {
    std::vector<Sequence> saved;
    std::string path;
    {
        EditorGui first;
        // The second profile has a single point and the first is added twice, so the reopened file
        // must keep the order, the repeat and the differing point counts.
        first.ShowInPreview({Profile({{0, 0}, {13.37f, 2.5f}, {21.1f, 17.3f}, {0, 0}}), Profile({{3, 4}})});
        first.AddFromPreview(1);
        first.AddFromPreview(2);
        first.AddFromPreview(1);
        path = first.gui.folder.File("kept.plz");
        first.Answers.push_back({QString::fromStdString(path), 0});
        first.click("cmdSauver_0");
        // A copy by value, because the project it comes from is destroyed with the first editor at
        // the end of this block.
        saved = first.project().ProjectSequences;
        // Quitting: the window goes, the file stays (copied out of the first folder).
        const std::string copy = std::filesystem::temp_directory_path() / "plenzor_editor_restart.plz";
        // A copy left in the temporary folder by an interrupted run would make copy_file throw,
        // hence overwrite_existing.
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        path = copy;
    }
    EditorGui second;
    second.Answers.push_back({QString::fromStdString(path), 0});
    second.click("cmdOuvrirFichierSequ");
    // Removed as soon as it has been read and ahead of the first ASSERT, since a failing ASSERT
    // leaves the test at once and would leave the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(second.Requests.size(), 1u);
    EXPECT_EQ(second.Requests[0].SelectedFilter, 8);
    ASSERT_EQ(second.Requests[0].Filters.size(), 10);
    EXPECT_TRUE(second.Requests[0].Filters[8].contains("*.eps"));  // an EPS drawing is a known file
    EXPECT_TRUE(second.Requests[0].Filters[8].contains("*.svg"));
    const auto& opened = second.project().ProjectSequences;
    // The sizes are asserted, not just expected: the loops index the opened project with the saved
    // one's bounds and would run past its end if it were shorter.
    ASSERT_EQ(opened.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        ASSERT_EQ(opened[i].PointCount(), saved[i].PointCount()) << i;
        for (size_t k = 0; k < saved[i].Points.size(); ++k) {
            // Six decimals in the file: the same float, or its neighbour below 10 mm.
            EXPECT_NEAR(opened[i].Points[k].X, saved[i].Points[k].X, 1e-6) << i << " " << k;
            EXPECT_NEAR(opened[i].Points[k].Y, saved[i].Points[k].Y, 1e-6) << i << " " << k;
        }
    }
    EXPECT_EQ(second.window().windowTitle(), Caption("plenzor_editor_restart.plz"));
    EXPECT_TRUE(second.gui.person.Shown.empty());
}

TEST(EditorFile, CommaDecimalsOpenAndTheBlockIsClampedToTheMachine) {
    EditorGui gui;
    const std::string path = gui.gui.folder.File("comma.plz");
    // The colon separates the values of a point and the comma is its decimal mark: "12,5:3,25:0"
    // must read as X 12.5 and Y 3.25. The block size carries one value too large and one with a
    // comma.
    test::WriteBytes(path,
                     "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=2\r\n"
                     "1=12,5:3,25:0\r\n2=40:7,5:0\r\n[Bloc]\r\nBlocX=500\r\nBlocY=120,0\r\n"
                     "[Decoupe]\r\nTypeEntree=1\r\nTypeSortie=0\r\n");
    gui.part->OpenChosenFile(QString::fromStdString(path));
    ASSERT_EQ(gui.project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].X, 12.5f);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].Y, 3.25f);
    // BlocX=500 is cut down to 302, in the project and in its text box alike. The box indexes run
    // the other way round from X and Y: txtBloc_1 shows BlocX and txtBloc_0 shows BlocY.
    EXPECT_FLOAT_EQ(gui.project().BlockWidth, 302.0f);
    EXPECT_EQ(gui.find<QLineEdit>("txtBloc_1")->text(), "302");
    EXPECT_EQ(gui.find<QLineEdit>("txtBloc_0")->text(), "120");
    EXPECT_TRUE(gui.find<QAbstractButton>("optEntrerBloc_1")->isChecked());
    EXPECT_TRUE(gui.find<QAbstractButton>("optSortirBloc_0")->isChecked());
    EXPECT_TRUE(gui.find<QAbstractButton>("cmdSauver_1")->isEnabled());

    // A broken file: message 10 and the project stays as it was.
    const std::string broken = gui.gui.folder.File("broken.plz");
    test::WriteBytes(broken, "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=1\r\n1=3:4\r\n");
    gui.part->OpenChosenFile(QString::fromStdString(broken));
    // The list has not been cleared since the start, so it also shows that the first open, onto an
    // empty project, asked nothing. The second one asks about the project in place before the read
    // failure is reported.
    EXPECT_EQ(gui.gui.person.Numbers(), (std::vector<int>{Msg::SaveBeforeReplacing, Msg::ReadFailed}));
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].X, 12.5f);
    EXPECT_EQ(gui.window().windowTitle(), Caption("comma.plz"));
}

TEST(EditorFile, NewProjectAsksFirstAndNeverDropsAProjectTheUserWantedSaved) {
    EditorGui gui;
    gui.Place({Profile({{10, 20}, {30, 40}})});
    auto& person = gui.gui.person;
    const struct {
        MessageAnswer answer;
        bool dialogAnswered;
        bool emptied;
    } cases[] = {
        {MessageAnswer::Cancel, false, false},
        {MessageAnswer::Yes, false, false},  // Save as cancelled: nothing is dropped
        {MessageAnswer::No, false, true},
    };
    for (const auto& c : cases) {
        // A case that emptied the project would leave the next one with nothing to ask about, so
        // it is filled again. After Cancel and Yes it is still there and serves the next case.
        if (gui.project().ProjectCount() == 0) gui.Place({Profile({{10, 20}, {30, 40}})});
        person.Shown.clear();
        person.Answers = {c.answer};
        // No dialog answer is queued, so in the Yes case the Save As dialog that follows comes
        // back cancelled.
        gui.click("cmdNouveauProjet");
        EXPECT_EQ(person.Numbers(), std::vector<int>{Msg::SaveBeforeReplacing});
        EXPECT_EQ(person.Shown[0].Buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(gui.project().ProjectCount() == 0, c.emptied);
    }
    // This relies on the No case running last, which leaves the project empty, without a file and
    // with no change to mark.
    EXPECT_EQ(gui.window().windowTitle(), Caption(nullptr));
    EXPECT_FALSE(gui.find<QAbstractButton>("cmdSauver_1")->isEnabled());

    // Yes with a file saves it and goes on.
    gui.Place({Profile({{10, 20}, {30, 40}})});
    const std::string path = gui.gui.folder.File("p.plz");
    gui.Answers.push_back({QString::fromStdString(path), 0});
    gui.click("cmdSauver_0");
    gui.project().ProjectSequences[0].Points[0].X = 15.0f;
    person.Answers = {MessageAnswer::Yes};
    // The project has a file by now, so Yes writes to it without a dialog. The 15.0 set above
    // reaching the disk shows that the save comes before the emptying.
    gui.Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(gui.project().ProjectCount(), 0);
    EXPECT_NE(test::ReadBytes(path).find("1=15.000000:20.000000:0"), std::string::npos);
    // The new project can be undone.
    gui.click("cmdUndo_0");
    EXPECT_EQ(gui.project().ProjectCount(), 1);
}

TEST(EditorFile, ExportWritesADrawingAndLeavesTheProjectFileAlone) {
    EditorGui gui;
    const std::string drawing = gui.gui.folder.File("out.dxf");
    gui.Answers.push_back({QString::fromStdString(drawing), 1});
    gui.click("cmdSauver_0");
    // With nothing placed the export stops at a message and must not leave an empty drawing
    // behind.
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::NothingInBlock});
    EXPECT_FALSE(std::filesystem::exists(drawing));

    gui.Place({Profile({{10, 20}, {30, 25.5f}}), Profile({{40, 5}, {50, 6}})});
    int rebuilt = 0;
    // Connected after the refused export, so the count covers the successful one alone: one signal
    // for the file, although two profiles are in it.
    QObject::connect(&gui.window(), &ui::MainWindow::LibraryFilesChanged, [&rebuilt] { ++rebuilt; });
    gui.Answers.push_back({QString::fromStdString(drawing), 1});
    gui.click("cmdSauver_0");
    const std::string bytes = test::ReadBytes(drawing);
    EXPECT_NE(bytes.find("POLYLINE"), std::string::npos);
    EXPECT_EQ(rebuilt, 1);
    // A drawing exported is not the project saved: the changes stay marked.
    EXPECT_EQ(gui.window().windowTitle(), Caption(nullptr, true));
    EXPECT_FALSE(gui.find<QAbstractButton>("cmdSauver_1")->isEnabled());

    // A project type with a drawing's name writes a project under that name.
    const std::string named = gui.gui.folder.File("named.dxf");
    // The filter decides the format, not the extension: with filter 0 a .dxf name still receives
    // project text, and it becomes the project's file.
    gui.Answers.push_back({QString::fromStdString(named), 0});
    gui.click("cmdSauver_0");
    // rfind from position 0 can match only at the very start, so this tests that the file begins
    // with the section header.
    EXPECT_EQ(test::ReadBytes(named).rfind("[ParametresSequences]", 0), 0u);
    EXPECT_EQ(gui.window().windowTitle(), Caption("named.dxf"));

    // A save into a folder that is gone fails with message 54, and says nothing else changed.
    gui.gui.person.Shown.clear();
    // The folder "gone" is never created, so the write itself fails after the dialog has been
    // answered.
    gui.Answers.push_back({QString::fromStdString(gui.gui.folder.File("gone/p.plz")), 0});
    gui.click("cmdSauver_0");
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::OperationImpossible});
    EXPECT_EQ(gui.window().windowTitle(), Caption("named.dxf"));
}

TEST(EditorFile, OpeningADrawingFillsThePreviewAndSaveStillWritesTheProject) {
    EditorGui gui;
    gui.Place({Profile({{10, 20}, {30, 40}})});
    const std::string project = gui.gui.folder.File("p.plz");
    gui.Answers.push_back({QString::fromStdString(project), 0});
    gui.click("cmdSauver_0");

    // A drawing goes to the preview and does not replace the project, so p.plz stays the file that
    // Save writes to further down.
    gui.part->OpenChosenFile(QString::fromStdString(test::DataFile("cutting/e387.dat")));
    EXPECT_GT(gui.window().App().PreviewCount(), 0);
    // The canvas is flushed before its picture is read. The count below then shows only that
    // something was drawn, not that the shape is right.
    gui.part->Preview().Canvas().Flush();
    const QImage& picture = gui.preview()->PersistentLayer();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    EXPECT_EQ(gui.window().Settings().ReadSetting("Fichiers", "DernierRepertoire", ""),
              test::DataFile("cutting/"));

    gui.project().ProjectSequences[0].Points[0].X = 17.0f;
    gui.click("cmdSauver_1");
    // The drawing opened last must not have become the save target: the changed point has to land
    // in p.plz.
    EXPECT_NE(test::ReadBytes(project).find("1=17.000000:20.000000:0"), std::string::npos);

    gui.part->OpenChosenFile(QString::fromStdString(gui.gui.folder.File("notes.xyz")));
    // The extension is refused before the absence of the file matters, as notes.xyz was never
    // written. The list was not cleared, so opening the drawing raised no message.
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{Msg::BadExtension});
}


// The title marks changes not saved; closing asks only then, Save of a project
// without a file goes through Save As, and a save not done keeps the window.
TEST(EditorFile, CloseAsksToSaveOnlyChangesAndASaveNotDoneKeepsTheWindow) {
    enum class Then { Save, SaveFails, SaveAsCancelled, Discard, Cancel };
    const struct {
        const char* name;
        Then then;
        bool closes;
    } cases[] = {
        {"save as, then close", Then::Save, true},
        {"save as fails: stays", Then::SaveFails, false},
        {"save as cancelled: stays", Then::SaveAsCancelled, false},
        {"discard", Then::Discard, true},
        {"cancel", Then::Cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so that requests, messages and title start afresh.
        EditorGui gui;
        EXPECT_EQ(gui.window().windowTitle(), Caption(nullptr));
        gui.Place({Profile({{10, 20}, {30, 25.5f}})});
        EXPECT_EQ(gui.window().windowTitle(), Caption(nullptr, true));
        const std::string path = gui.gui.folder.File(c.then == Then::SaveFails ? "no folder/kept.plz" : "kept.plz");
        // SaveAsCancelled queues nothing, which makes the dialog return cancelled. SaveFails gets
        // a path in a folder that does not exist, so the dialog succeeds and the write does not.
        if (c.then == Then::Save || c.then == Then::SaveFails) gui.Answers.push_back({QString::fromStdString(path), 0});
        const MessageAnswer answer = c.then == Then::Discard  ? MessageAnswer::No
                                     : c.then == Then::Cancel ? MessageAnswer::Cancel
                                                              : MessageAnswer::Yes;
        gui.gui.person.Answers = {answer};
        EXPECT_EQ(gui.window().RunCloseSequence(), c.closes);
        const std::vector<int> shown = gui.gui.person.Numbers();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], Msg::SaveChangesBeforeClosing);
        const bool saveAsked = c.then == Then::Save || c.then == Then::SaveFails || c.then == Then::SaveAsCancelled;
        // The project has no file yet, so every Yes goes through the Save As dialog once, while No
        // and Cancel must not open it.
        EXPECT_EQ(gui.Requests.size(), saveAsked ? 1u : 0u);
        if (saveAsked) {
            EXPECT_TRUE(gui.Requests[0].Save);
        }
        EXPECT_EQ(std::filesystem::exists(path), c.then == Then::Save);
        if (c.then == Then::SaveFails) {
            EXPECT_EQ(shown.back(), Msg::OperationImpossible);
        }
        if (c.then == Then::Save) {
            EXPECT_EQ(gui.window().windowTitle(), Caption("kept.plz"));
        }
    }
}

// Changes are counted against the project as saved: an undo back to it has
// none, and what only selects or redraws is no change.
TEST(EditorFile, AnUndoBackToTheSavedProjectLeavesNothingToSave) {
    EditorGui gui;
    gui.Place({Profile({{10, 20}, {30, 25.5f}})});
    const std::string path = gui.gui.folder.File("saved.plz");
    gui.Answers.push_back({QString::fromStdString(path), 0});
    gui.click("cmdSauver_0");
    EXPECT_FALSE(gui.model().HasUnsavedChanges());
    gui.model().RedrawViewOnly();
    gui.model().TraceTransf(0);
    EXPECT_FALSE(gui.model().HasUnsavedChanges());
    gui.project().ProjectSequences[0].Points[0].X += 5.0f;
    // The same call as above, this time after a point has moved: what counts is the project's
    // content, not that a redraw was asked for.
    gui.model().TraceTransf(0);
    gui.part->Sync(true);
    EXPECT_TRUE(gui.model().HasUnsavedChanges());
    EXPECT_EQ(gui.window().windowTitle(), Caption("saved.plz", true));
    gui.click("cmdUndo_0");
    EXPECT_FALSE(gui.model().HasUnsavedChanges());
    EXPECT_EQ(gui.window().windowTitle(), Caption("saved.plz"));
    gui.gui.person.Shown.clear();
    // With the list just cleared, an empty one afterwards proves that closing went through without
    // the question.
    EXPECT_TRUE(gui.window().RunCloseSequence());
    EXPECT_EQ(gui.gui.person.Numbers(), std::vector<int>{});
}


// A project cut short names the file, what is wrong and the line where
// reading stopped, and the project shown stays as it was.
TEST(EditorFile, ATruncatedProjectSaysWhichFileWhatAndWhere) {
    EditorGui gui;
    const std::string path = gui.gui.folder.File("cut short.plz");
    test::WriteBytes(path, "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=3\r\n"
                           "1=0.000000:0.000000:0\r\n2=10.000000:0.000000:0\r\n");
    gui.part->OpenChosenFile(QString::fromStdString(path));
    ASSERT_FALSE(gui.gui.person.Shown.empty());
    const MessageRequest& box = gui.gui.person.Shown.back();
    EXPECT_EQ(box.Number, Msg::ReadFailed);
    EXPECT_NE(box.Suffix.find("cut short.plz"), std::string::npos) << box.Suffix;
    EXPECT_NE(box.Suffix.find("coupé"), std::string::npos) << box.Suffix;
    EXPECT_NE(box.Suffix.find("ligne 6."), std::string::npos) << box.Suffix;
    EXPECT_NE(box.Suffix.find("Sequence1"), std::string::npos) << box.Suffix;
    EXPECT_EQ(gui.project().ProjectCount(), 0);
}

// A project that is not there (a path given on the command line, a recent
// file since moved) is said to be one that cannot be opened, not one whose
// content is at fault.
TEST(EditorFile, AMissingProjectIsSaidNotToOpen) {
    EditorGui gui;
    const std::string path = gui.gui.folder.File("gone.plz");
    gui.part->OpenChosenFile(QString::fromStdString(path));
    ASSERT_FALSE(gui.gui.person.Shown.empty());
    const MessageRequest& box = gui.gui.person.Shown.back();
    // The number is the same as for a file with bad content, so only the text added to the message
    // tells the two apart. The checks look that text up by name and do not depend on its wording.
    EXPECT_EQ(box.Number, Msg::ReadFailed);
    EXPECT_NE(box.Suffix.find("gone.plz"), std::string::npos) << box.Suffix;
    EXPECT_NE(box.Suffix.find(NamedText(gui.window().Texts(), "readCannotOpen.text")), std::string::npos) << box.Suffix;
    EXPECT_EQ(box.Suffix.find(NamedText(gui.window().Texts(), "readBadFormat.text")), std::string::npos) << box.Suffix;
    // A failed open must not create the file it was looking for.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace plz

// GUI tests of the library tree: what it shows, a click that loads a file into
// the preview, the import with its dialogs, the move to the desktop's trash
// and the refresh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "ui/LibraryPart.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The optional old value tells a variable that was unset from one that was set to an empty
    // text, so the destructor can bring back either state.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        qputenv(name, QByteArray::fromStdString(value));
    }
    // A variable that had no value before is removed again instead of being left empty, since
    // programs may treat the two differently.
    ~ScopedEnv() {
        if (old_) qputenv(name_, *old_);
        else qunsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the string literals passed in
    // this file do.
    const char* name_;
    std::optional<QByteArray> old_;
};

// Opens the main window on a temporary library and stands in for the person: it answers the import
// dialogs from queues, records what they asked and counts preview changes. The callbacks capture
// this, so build the object in place and do not copy or move it.
struct LibraryGui {
    // fill puts files into the library folder before the window starts.
    explicit LibraryGui(const std::function<void(const std::string& root)>& fill = {}) {
        // The root and its folders are made before gui.Open(), so that the tree finds them when
        // the window starts. "Mes Decoupes" is there in every test, whatever fill adds.
        root = gui.folder.Path() + "/Bibliotheque";
        fs::create_directories(root + "/Mes Decoupes");
        // The default argument is an empty std::function, which tests false and would throw if
        // called.
        if (fill) fill(root);
        gui.Open();
        // The tree needs a shown window with its layout done, or the row rectangles used for
        // pointer clicks would mean nothing. The result of the wait is dropped, so a window that
        // is not exposed in time does not fail the test here.
        window().show();
        (void)QTest::qWaitForWindowExposed(&window());
        QApplication::processEvents();
        part = window().findChild<ui::LibraryPart*>();
        tree = gui.Find<QTreeWidget>("Tree");
        // Replaces the file dialog. The request is recorded before the queue is looked at, so a
        // test can count the dialogs even when they are cancelled; with no answer queued, the
        // empty list counts as a cancel.
        part->AskImportFiles = [this](QWidget*, const ui::ImportFilesRequest& request) {
            FileRequests.push_back(request);
            if (FileAnswers.empty()) return QStringList();
            const QStringList answer = FileAnswers.front();
            FileAnswers.pop_front();
            return answer;
        };
        // Works as the file dialog above, with a null QString as the cancel.
        part->AskFolder = [this](QWidget*, const QString& title, const QString& start) {
            FolderRequests.push_back({title, start});
            if (FolderAnswers.empty()) return QString();
            const QString answer = FolderAnswers.front();
            FolderAnswers.pop_front();
            return answer;
        };
        // Connected once the window is open, so the count starts at zero and holds just the
        // changes a test causes.
        QObject::connect(&window(), &ui::MainWindow::PreviewChanged, [this] { ++previewChanges; });
        // Messages from the start of the window are dropped, so that a test can expect an empty
        // list or an exact count.
        gui.person.Shown.clear();
    }

    ui::MainWindow& window() { return *gui.window; }
    AppState& app() { return window().App(); }
    void click(const char* button) { gui.Find<QAbstractButton>(button)->click(); }

    // Gives nullptr for a path the tree does not show. Ask again after a refresh, an import or a
    // deletion instead of keeping the pointer, because the items may have been replaced.
    QTreeWidgetItem* item(const std::string& path) { return part->ItemOf(path); }
    // A real pointer click on a node, its folders opened first so that it is visible.
    void clickNode(const std::string& path) {
        // A failed ASSERT leaves this helper and not the test that called it, so the test runs on
        // with the failure recorded.
        QTreeWidgetItem* node = item(path);
        ASSERT_NE(node, nullptr) << path;
        // A row inside a closed folder has no rectangle to click. The folders stay open
        // afterwards, which matters to a test that checks whether they are expanded.
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
        // Scrolling comes before the rectangle is read, because visualItemRect counts from the
        // visible part of the tree and changes with the scroll position.
        tree->scrollToItem(node);
        QApplication::processEvents();
        const QRect rect = tree->visualItemRect(node);
        ASSERT_TRUE(rect.isValid()) << path;
        // The click goes to the viewport, since the rectangle is in its coordinates and an item
        // view receives its mouse events there.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // The name of a node's picture is kept as text under the role after Qt::UserRole, so tests
    // compare names and not pixels.
    static std::string image(QTreeWidgetItem* node) {
        return node->data(0, Qt::UserRole + 1).toString().toStdString();
    }
    // The texts of a node's children, in order.
    static std::vector<std::string> children(QTreeWidgetItem* node) {
        // Goes one level down: the contents of a child folder are not listed, only its own text.
        std::vector<std::string> out;
        for (int k = 0; k < node->childCount(); ++k) out.push_back(node->child(k)->text(0).toStdString());
        return out;
    }
    // Call it only when a message has been shown, as back() on an empty list is undefined. The
    // reference is no longer good once Shown is cleared or grows.
    const MessageRequest& lastBox() { return gui.person.Shown.back(); }

    // Declared first and so destroyed last, after the queues and records below.
    test::GuiFixture gui;
    std::string root;
    // Belongs to the window as its child and is not deleted here.
    ui::LibraryPart* part = nullptr;
    QTreeWidget* tree = nullptr;
    int previewChanges = 0;
    // Answers are used from the front, one for each dialog, so queue them before the click that
    // opens it.
    std::deque<QStringList> FileAnswers;
    std::deque<QString> FolderAnswers;
    std::vector<ui::ImportFilesRequest> FileRequests;
    std::vector<std::pair<QString, QString>> FolderRequests;
};

// Read from the sample data, so the tests use a real profile; it comes into the preview 100 wide.
std::string Airfoil() { return test::ReadBytes(test::DataFile("library/samples/dat/e387.dat")); }

// Two blocks of point lines: two profiles side by side.
const char* const TwoSquares = "0:0\n10:0\n10:10\n0:10\n0:0\nnext\n0:0\n5:0\n5:5\n0:5\n0:0\n";

// A name too long for the tree is cut at its end; pointing at it names the whole file.
TEST(LibraryTree, ALongNameCutInTheTreeHasTheWholePathAsTooltip) {
    // The name must be wider than its row in the tree. The width check below proves that it is, so
    // a wider tree would fail there and not pass without testing anything.
    const std::string name = "Eppler 387 profil pour planeur de vol de pente, corde 250 mm, version finale revue.dat";
    LibraryGui lib([&](const std::string& root) { test::WriteBytes(root + "/Mes Decoupes/" + name, Airfoil()); });
    const std::string path = lib.root + "/Mes Decoupes/" + name;
    QTreeWidgetItem* node = lib.item(path);
    ASSERT_NE(node, nullptr);
    // The row has to be visible: a hidden one gives an empty rectangle, whose width of 0 would
    // pass the check for a cut name for the wrong reason.
    node->parent()->setExpanded(true);
    lib.tree->scrollToItem(node);
    QApplication::processEvents();
    const QRect shown = lib.tree->visualItemRect(node);
    ASSERT_LT(shown.width(), lib.tree->fontMetrics().horizontalAdvance(node->text(0))) << "the name is cut";
    EXPECT_EQ(node->text(0).toStdString(), name);
    // The tooltip is the path on disk with the separators of the platform, while the node's text
    // is the file name alone.
    EXPECT_EQ(node->toolTip(0), QDir::toNativeSeparators(QString::fromStdString(path)));
    // The two folders above the file are "Mes Decoupes" and the library root.
    for (QTreeWidgetItem* folder : {node->parent(), node->parent()->parent()})
        EXPECT_FALSE(folder->toolTip(0).isEmpty()) << folder->text(0).toStdString();
}

TEST(LibraryTree, ShowsFoldersFirstThenProfileFilesOnly) {
    LibraryGui lib([](const std::string& root) {
        // Each entry tries one rule: an empty folder, a known extension, an unknown one, one in
        // mixed case and one all in capitals, which is accepted.
        fs::create_directories(root + "/Ailes/Vides");
        test::WriteBytes(root + "/Ailes/e387.dat", Airfoil());
        test::WriteBytes(root + "/Ailes/notes.doc", "text");
        test::WriteBytes(root + "/Ailes/mixed.Dxf", "0\nEOF\n");
        test::WriteBytes(root + "/Ailes/UPPER.TXT", TwoSquares);
        test::WriteBytes(root + "/carre.txt", TwoSquares);
    });
    QTreeWidget* tree = lib.tree;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    // The program's folders show in the person's language; theirs as they are.
    EXPECT_EQ(top->text(0), QString::fromUtf8("Bibliothèque"));
    // The picture's name is an identifier without the accent, unlike the translated text of the
    // node.
    EXPECT_EQ(LibraryGui::image(top), "Bibliotheque");
    EXPECT_TRUE(top->isExpanded());
    // The folder is "Mes Decoupes" on disk and shows as "Mes découpes". Lookups with item() go by
    // the path on disk, not by this text.
    EXPECT_EQ(LibraryGui::children(top), (std::vector<std::string>{"Ailes", "Mes découpes", "carre.txt"}));

    QTreeWidgetItem* wings = lib.item(lib.root + "/Ailes");
    ASSERT_NE(wings, nullptr);
    EXPECT_FALSE(wings->isExpanded());
    EXPECT_EQ(LibraryGui::image(wings), "DossierFerme");
    // The word-processor document and the mixed-case extension are not shown; empty folders are.
    EXPECT_EQ(LibraryGui::children(wings), (std::vector<std::string>{"Vides", "UPPER.TXT", "e387.dat"}));
    EXPECT_EQ(LibraryGui::image(lib.item(lib.root + "/Ailes/e387.dat")), "Decoupe");
    EXPECT_EQ(lib.item(lib.root + "/Ailes/mixed.Dxf"), nullptr);

    // Opening and closing a folder changes its picture; the root keeps its own.
    wings->setExpanded(true);
    EXPECT_EQ(LibraryGui::image(wings), "Dossier");
    wings->setExpanded(false);
    EXPECT_EQ(LibraryGui::image(wings), "DossierFerme");
    // The root starts open, so it is closed first to make the second call a real change of state.
    top->setExpanded(false);
    top->setExpanded(true);
    EXPECT_EQ(LibraryGui::image(top), "Bibliotheque");
    EXPECT_TRUE(lib.gui.person.Shown.empty());
}

TEST(LibraryTree, ClickOnAFileLoadsItIntoThePreview) {
    LibraryGui lib([](const std::string& root) {
        test::WriteBytes(root + "/e387.dat", Airfoil());
        test::WriteBytes(root + "/carres.txt", TwoSquares);
    });
    lib.clickNode(lib.root + "/e387.dat");
    EXPECT_EQ(lib.app().PreviewFilePath, lib.root + "/e387.dat");
    ASSERT_EQ(lib.app().PreviewCount(), 1);
    // The width is compared with a small tolerance, since the points pass through float
    // arithmetic.
    EXPECT_NEAR(lib.app().PreviewSequences[0].Width, 100.0f, 0.01f);
    EXPECT_EQ(lib.previewChanges, 1);
    // The preview was fitted and drawn from the loaded profile.
    ASSERT_EQ(lib.app().PreviewScreenSequences.size(), 1u);
    // The profile is 100 wide in its own units; a larger width on screen shows that it was scaled
    // up to fit the view.
    EXPECT_GT(lib.app().PreviewScreenSequences[0].Width, 100.0f);

    lib.clickNode(lib.root + "/carres.txt");
    ASSERT_EQ(lib.app().PreviewCount(), 2);
    // Both squares start at y 0 in the file, so their lower edges must still agree. Centring each
    // one by itself would put the edges of the 10 and the 5 high squares 2.5 apart.
    EXPECT_FLOAT_EQ(lib.app().PreviewSequences[1].MinY, lib.app().PreviewSequences[0].MinY);
    EXPECT_EQ(lib.previewChanges, 2);
    EXPECT_TRUE(lib.gui.person.Shown.empty());
}

// An SVG sign whose lettering is still text: its outline comes in, and the
// person is told the text was left out rather than finding it missing.
TEST(LibraryTree, ClickOnAnSvgWithTextLoadsItsOutlinesAndSaysSo) {
    LibraryGui lib([](const std::string& root) {
        // 100 mm over a view box of 100 units makes one unit 1 mm, so the 100 wide rectangle must
        // come in 100 wide.
        const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>";
        test::WriteBytes(root + "/panneau.svg", head + "<rect width='100' height='50' rx='5'/><text>OPEN</text></svg>");
        test::WriteBytes(root + "/cadre.svg", head + "<rect width='100' height='50'/></svg>");
    });
    // The same rectangle without lettering comes first, to show that the message comes from the
    // text and not from SVG files as such.
    lib.clickNode(lib.root + "/cadre.svg");
    ASSERT_EQ(lib.app().PreviewCount(), 1);
    EXPECT_TRUE(lib.gui.person.Shown.empty());

    lib.clickNode(lib.root + "/panneau.svg");
    // Still one profile: the text adds none, and the outline of the earlier file is replaced, not
    // added to.
    ASSERT_EQ(lib.app().PreviewCount(), 1);
    EXPECT_NEAR(lib.app().PreviewSequences[0].Width, 100.0f, 0.01f);
    EXPECT_EQ(lib.previewChanges, 2);
    ASSERT_EQ(lib.gui.person.Shown.size(), 1u);
    EXPECT_EQ(lib.lastBox().Number, Msg::ElementsLeftOut);
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Information);
}

TEST(LibraryTree, ClickOnAFolderOrABrokenFileKeepsThePreview) {
    LibraryGui lib([](const std::string& root) {
        test::WriteBytes(root + "/carres.txt", TwoSquares);
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end. It adds up to 3 control bytes, 7 letters, 1 last byte and the literal's
        // closing zero, 12 in all.
        test::WriteBytes(root + "/broken.dxf", std::string("\x00\x01\x02garbage\xff", 12));
        test::WriteBytes(root + "/nocolon.txt", "1 2\n3 4\n");
    });
    lib.clickNode(lib.root + "/carres.txt");
    // A copy and not a reference, so that it still holds the two squares if a later click changes
    // the preview.
    const std::vector<Sequence> shown = lib.app().PreviewSequences;
    ASSERT_EQ(shown.size(), 2u);

    // A folder: recorded as the item to delete; the profiles stay and are drawn again.
    lib.clickNode(lib.root + "/Mes Decoupes");
    EXPECT_EQ(lib.app().PreviewFilePath, lib.root + "/Mes Decoupes");
    EXPECT_EQ(lib.app().PreviewCount(), 2);
    EXPECT_TRUE(lib.gui.person.Shown.empty());

    // A file that cannot be read: the message names it and why (with the line
    // where reading stopped), and the tree goes back to what the preview shows.
    const struct {
        const char* name;
        const char* reason;
    } broken[] = {{"/broken.dxf", "Le contenu ne correspond pas au format que son extension annonce.\r\n"
                                  "La lecture s'est arrêtée à la ligne 1."},
                  {"/nocolon.txt", "Le contenu ne correspond pas au format que son extension annonce.\r\n"
                                   "La lecture s'est arrêtée à la ligne 1."}};
    for (const auto& [name, reason] : broken) {
        // Cleared on each pass, so that exactly one message must come from the file under test.
        lib.gui.person.Shown.clear();
        const int changes = lib.previewChanges;
        lib.clickNode(lib.root + name);
        ASSERT_EQ(lib.gui.person.Numbers(), std::vector<int>{Msg::ReadFailed}) << name;
        EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Error);
        EXPECT_EQ(lib.lastBox().Suffix, lib.root + name + "\r\n" + reason);
        // The path goes back to the folder and not to carres.txt: the folder was the last click
        // that succeeded, although the profiles shown come from the file.
        EXPECT_EQ(lib.app().PreviewFilePath, lib.root + "/Mes Decoupes");
        // The click on the broken file made it the current item, so the tree has to move the
        // selection back itself.
        EXPECT_EQ(lib.tree->currentItem(), lib.item(lib.root + "/Mes Decoupes"));
        ASSERT_EQ(lib.app().PreviewCount(), 2) << name;
        EXPECT_EQ(lib.app().PreviewSequences[0].Points.size(), shown[0].Points.size());
        // A failed read must not announce a change, as the profiles are the same as before.
        EXPECT_EQ(lib.previewChanges, changes) << name;
    }
}

TEST(LibraryTree, RefreshAndSavedFilesRebuildTheTree) {
    LibraryGui lib;
    test::WriteBytes(lib.root + "/Mes Decoupes/nouveau.plz", "[ParametresSequences]\r\nNombreSequences=0\r\n");
    // A file written from outside is not expected to appear until the tree is told to refresh.
    EXPECT_EQ(lib.item(lib.root + "/Mes Decoupes/nouveau.plz"), nullptr);
    lib.click("cmdRafraichir");
    QTreeWidgetItem* added = lib.item(lib.root + "/Mes Decoupes/nouveau.plz");
    ASSERT_NE(added, nullptr);
    // A new file does not open its folder on a refresh; ShowNode does that further down.
    EXPECT_FALSE(added->parent()->isExpanded());

    test::WriteBytes(lib.root + "/export.dxf", "0\nEOF\n");
    // The signal is sent by hand in place of a real save elsewhere in the program, and must
    // refresh the tree as the button does.
    emit lib.window().LibraryFilesChanged();
    ASSERT_NE(lib.item(lib.root + "/export.dxf"), nullptr);

    // After the vectorisation saves a file its node is shown and selected.
    EXPECT_TRUE(lib.part->ShowNode(lib.root + "/Mes Decoupes/nouveau.plz"));
    EXPECT_TRUE(lib.item(lib.root + "/Mes Decoupes")->isExpanded());
    EXPECT_EQ(lib.tree->currentItem(), lib.item(lib.root + "/Mes Decoupes/nouveau.plz"));
    // A path with no node gives false, so the caller can tell that nothing was selected.
    EXPECT_FALSE(lib.part->ShowNode(lib.root + "/missing.dxf"));
}

TEST(LibraryImport, AsksForFilesThenTheFolder) {
    LibraryGui lib;
    test::TempFolder outside;
    test::WriteBytes(outside.File("e387.dat"), Airfoil());
    // One answer is a list of files, here a list of one.
    lib.FileAnswers.push_back({QString::fromStdString(outside.File("e387.dat"))});
    lib.FolderAnswers.push_back(QString::fromStdString(lib.root + "/Mes Decoupes"));
    // The replaced dialogs answer at once, so the whole import is over when click() returns and
    // the results can be checked without waiting.
    lib.click("cmdImporterProfil");

    ASSERT_EQ(lib.FileRequests.size(), 1u);
    const ui::ImportFilesRequest& files = lib.FileRequests[0];
    EXPECT_EQ(files.Title, QString::fromUtf8("Choisissez les fichiers à copier dans la bibliothèque et cliquez sur Ouvrir"));
    // The index counts from 0, so 8 is the ninth of the 11 filters, the one that takes in the
    // known extensions and is checked next.
    EXPECT_EQ(files.SelectedFilter, 8);
    ASSERT_EQ(files.Filters.size(), 11);
    EXPECT_TRUE(files.Filters[8].startsWith("Tous les fichiers connus"));
    for (const char* pattern : {"*.plz", "*.dxf", "*.txt", "*.dat", "*.plt", "*.eps", "*.svg", "*.cpx", "*.fc"})
        EXPECT_TRUE(files.Filters[8].contains(pattern)) << pattern;
    ASSERT_EQ(lib.FolderRequests.size(), 1u);
    EXPECT_EQ(lib.FolderRequests[0].first, QString::fromUtf8("Sélectionnez le dossier de destination"));
    // The folder dialog opens at the library root, so the person starts among the possible
    // destinations.
    EXPECT_EQ(lib.FolderRequests[0].second, QString::fromStdString(lib.root));

    EXPECT_EQ(test::ReadBytes(lib.root + "/Mes Decoupes/e387.dat"), Airfoil());
    EXPECT_NE(lib.item(lib.root + "/Mes Decoupes/e387.dat"), nullptr);
    ASSERT_EQ(lib.gui.person.Numbers(), std::vector<int>{Msg::Copied});
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Information);
}

TEST(LibraryImport, OutcomesOfTheDialogsAndTheCopies) {
    // One row for each way the import can end. An empty messages list means that nothing may be
    // shown, and icon and prefix are then not compared.
    struct Case {
        const char* name;
        std::vector<const char*> files;  // under the outside folder; "missing.dxf" does not exist
        // False answers the folder dialog with a null QString, which is a cancel.
        bool chooseFolder;
        std::vector<int> messages;
        MessageIcon icon;
        std::vector<const char*> copied;
        // What the message puts before its text: the name of the file that could not be copied, or
        // nothing.
        std::string prefix;
    };
    // In the last row a.txt is copied although missing.dxf fails, so one bad file does not undo
    // the others, and a single error message stands for the whole import.
    const Case cases[] = {
        {"files cancelled", {}, false, {}, MessageIcon::None, {}, ""},
        {"folder cancelled", {"a.txt"}, false, {50}, MessageIcon::Information, {}, ""},
        {"two files, one replacing", {"a.txt", "b.plt"}, true, {51}, MessageIcon::Information, {"a.txt", "b.plt"}, ""},
        {"one file missing", {"a.txt", "missing.dxf"}, true, {54}, MessageIcon::Error, {"a.txt"}, "missing.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and library for each row, so that copies, requests and messages do not
        // carry over to the next one.
        LibraryGui lib;
        const std::string target = lib.root + "/Mes Decoupes";
        // The target already holds an a.txt with other contents, which lets the rows tell a
        // replaced file from one left alone.
        test::WriteBytes(target + "/a.txt", "old");
        test::TempFolder outside;
        test::WriteBytes(outside.File("a.txt"), TwoSquares);
        test::WriteBytes(outside.File("b.plt"), "IN;PU0,0;PD400,0;");
        QStringList chosen;
        // The path of missing.dxf is built like the others, but no such file was written, so its
        // copy has to fail.
        for (const char* f : c.files) chosen << QString::fromStdString(outside.File(f));
        lib.FileAnswers.push_back(chosen);
        lib.FolderAnswers.push_back(c.chooseFolder ? QString::fromStdString(target) : QString());
        lib.click("cmdImporterProfil");

        // Cancelling the first dialog must end the import before a folder is asked for; the folder
        // answer queued above then stays unused.
        EXPECT_EQ(lib.FolderRequests.size(), c.files.empty() ? 0u : 1u);
        EXPECT_EQ(lib.gui.person.Numbers(), c.messages);
        // lastBox() needs at least one message, and the first row expects none.
        if (!c.messages.empty()) {
            EXPECT_EQ(lib.lastBox().Icon, c.icon);
            EXPECT_EQ(lib.lastBox().Prefix, c.prefix);
        }
        for (const char* f : c.copied) {
            EXPECT_EQ(test::ReadBytes(target + "/" + f), test::ReadBytes(outside.File(f))) << f;
            EXPECT_NE(lib.item(target + "/" + f), nullptr) << f;
        }
        // After a cancel the library must be as it was: the old a.txt keeps its contents and b.plt
        // has no node.
        if (c.copied.empty()) {
            EXPECT_EQ(test::ReadBytes(target + "/a.txt"), "old");
            EXPECT_EQ(lib.item(target + "/b.plt"), nullptr);
        }
    }
}

// The desktop's trash of a home inside the test's folder, so nothing reaches the real one.
struct TrashHome {
    // Setting HOME alone would not do, because XDG_DATA_HOME takes precedence when the session
    // defines it. Make the object before the press that deletes. The tests build it after
    // LibraryGui, so the variables are restored before the temporary folder goes.
    explicit TrashHome(const std::string& folder)
        : home(folder + "/home"),
          homeEnv("HOME", home),
          dataEnv("XDG_DATA_HOME", home + "/.local/share") {
        fs::create_directories(home + "/.local/share");
    }
    // Names of the items in the trash.
    std::vector<std::string> Trashed() const {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error_code overload a missing trash folder gives an empty list and not an
        // exception, which is the state before anything has been deleted.
        for (const auto& entry : fs::directory_iterator(home + "/.local/share/Trash/files", ec))
            out.push_back(entry.path().filename().string());
        // Directory entries come in no fixed order, so they are sorted to compare with a written
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Must stay declared before the two variables, as members are built in order of declaration
    // and both take their value from it.
    std::string home;
    ScopedEnv homeEnv, dataEnv;
};

// A DXF cut short inside its entities shows what was read, and says so.
TEST(LibraryTree, AnIncompleteDxfIsShownWithAWarning) {
    // The first LINE is complete, from 0,0 to 10,0. The second stops after its first x, on the
    // 18th line, which is the line the message has to name, and no end of section or file follows.
    const std::string whole = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nLINE\n10\n10\n";
    LibraryGui lib([&](const std::string& root) { test::WriteBytes(root + "/cut.dxf", whole); });
    lib.clickNode(lib.root + "/cut.dxf");
    EXPECT_EQ(lib.app().PreviewCount(), 1);
    // Unlike a file that cannot be read, a partly read one stays selected, since the preview shows
    // it.
    EXPECT_EQ(lib.tree->currentItem(), lib.item(lib.root + "/cut.dxf"));
    ASSERT_EQ(lib.gui.person.Shown.size(), 1u);
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Warning);
    EXPECT_EQ(lib.lastBox().Title, "Fichier incomplet");
    EXPECT_EQ(lib.lastBox().Text, lib.root + "/cut.dxf\r\n\r\nCe fichier s'arrête avant sa fin, à la ligne 18. "
                                                "Seul ce qui a été lu avant la coupure est affiché.");
}

TEST(LibraryTrash, NothingClickedAsksForAClick) {
    LibraryGui lib;
    lib.click("cmdEffacerFichier");
    ASSERT_EQ(lib.gui.person.Shown.size(), 1u);
    // This message carries the number 0, so the test knows it by its text and title.
    EXPECT_EQ(lib.lastBox().Number, 0);
    EXPECT_EQ(lib.lastBox().Text, "Vous devez d'abord cliquer sur le fichier à supprimer");
    EXPECT_EQ(lib.lastBox().Title, "Pas de sélection");
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Information);
}

TEST(LibraryTrash, FileGoesToTheTrashAndASecondPressFails) {
    LibraryGui lib([](const std::string& root) { test::WriteBytes(root + "/Mes Decoupes/e387.dat", Airfoil()); });
    // Without this the press below would fill the real trash of whoever runs the tests.
    TrashHome trash(lib.gui.folder.Path());
    const std::string file = lib.root + "/Mes Decoupes/e387.dat";
    lib.clickNode(file);
    lib.gui.person.Shown.clear();

    lib.click("cmdEffacerFichier");
    ASSERT_EQ(lib.gui.person.Shown.size(), 1u);
    EXPECT_EQ(lib.lastBox().Text, "Déplacement dans la corbeille effectué");
    EXPECT_EQ(lib.lastBox().Title, "Suppression");
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Information);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(trash.Trashed(), std::vector<std::string>{"e387.dat"});
    // The node goes with the file, without a press on the refresh button.
    EXPECT_EQ(lib.item(file), nullptr);
    // The preview still names the removed file; the next press cannot move it.
    EXPECT_EQ(lib.app().PreviewFilePath, file);
    // The button works from PreviewFilePath and not from the selected node, so it tries the same
    // path again and must report the failure.
    lib.click("cmdEffacerFichier");
    ASSERT_EQ(lib.gui.person.Shown.size(), 2u);
    EXPECT_EQ(lib.lastBox().Text, "Le déplacement dans la corbeille n'a pas pu être effectué");
    EXPECT_EQ(lib.lastBox().Title, "Echec de la suppression");
    EXPECT_EQ(lib.lastBox().Icon, MessageIcon::Error);
}

TEST(LibraryTrash, ClickedFolderGoesWhole) {
    LibraryGui lib([](const std::string& root) {
        fs::create_directories(root + "/Ailes/Sous");
        test::WriteBytes(root + "/Ailes/Sous/e387.dat", Airfoil());
    });
    TrashHome trash(lib.gui.folder.Path());
    lib.clickNode(lib.root + "/Ailes");
    lib.click("cmdEffacerFichier");
    EXPECT_EQ(lib.lastBox().Text, "Déplacement dans la corbeille effectué");
    EXPECT_FALSE(fs::exists(lib.root + "/Ailes"));
    EXPECT_EQ(trash.Trashed(), std::vector<std::string>{"Ailes"});
    // The folder moves as one item with its contents inside, so the nested file is found under the
    // same relative path.
    EXPECT_TRUE(fs::exists(trash.home + "/.local/share/Trash/files/Ailes/Sous/e387.dat"));
    EXPECT_EQ(lib.item(lib.root + "/Ailes"), nullptr);
}

TEST(LibraryTrash, RefusedMovesKeepTheTree) {
    LibraryGui lib([](const std::string& root) { test::WriteBytes(root + "/e387.dat", Airfoil()); });
    std::vector<QString> asked;
    // Stands in for the move itself and records what it is asked for, so nothing is deleted and no
    // TrashHome is needed.
    lib.part->MoveToTrash = [&asked](const QString& path) {
        asked.push_back(path);
        return false;  // the trash refused, or the person said no
    };
    lib.clickNode(lib.root + "/e387.dat");
    lib.click("cmdEffacerFichier");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(lib.lastBox().Title, "Echec de la suppression");
    EXPECT_TRUE(fs::exists(lib.root + "/e387.dat"));
    // The node may go only when the move succeeds; here the file is still on disk and must still
    // be shown.
    EXPECT_NE(lib.item(lib.root + "/e387.dat"), nullptr);

    // The library folder itself is never moved: the tree would have nothing left to show.
    lib.clickNode(lib.root);
    lib.click("cmdEffacerFichier");
    // The count stays at 1: the root is refused before MoveToTrash is called, although the person
    // sees the same title as for a failed move.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(lib.lastBox().Title, "Echec de la suppression");
    EXPECT_TRUE(fs::is_directory(lib.root + "/Mes Decoupes"));
}


// A double-click on a library file, or Enter on it, places its whole drawing
// in the block's free space, its profiles keeping their places among themselves.
TEST(LibraryTree, ADoubleClickOrEnterOnAFilePlacesItsWholeDrawing) {
    LibraryGui lib([](const std::string& root) {
        test::WriteBytes(root + "/e387.dat", Airfoil());
        test::WriteBytes(root + "/carres.txt", TwoSquares);
    });
    const std::string squares = lib.root + "/carres.txt";
    // The single click loads the drawing and brings the row into view, so the rectangle read next
    // can be used for the double-click.
    lib.clickNode(squares);
    QTreeWidgetItem* node = lib.item(squares);
    const QRect rect = lib.tree->visualItemRect(node);
    QTest::mouseDClick(lib.tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // A reference, like the two below, so the later checks see the project as it is after each
    // action.
    const Project& project = lib.app().CurrentProject;
    ASSERT_EQ(project.ProjectCount(), 2);
    const std::vector<Sequence>& shown = lib.app().PreviewSequences;
    const std::vector<Sequence>& placed = project.ProjectSequences;
    // Moved together: the same offset between the two squares as in the file.
    EXPECT_NEAR(placed[1].MinX - placed[0].MinX, shown[1].MinX - shown[0].MinX, 1e-3);
    EXPECT_NEAR(placed[1].MinY - placed[0].MinY, shown[1].MinY - shown[0].MinY, 1e-3);
    EXPECT_NEAR(placed[0].Width, shown[0].Width, 1e-3);
    // Taken as a value before the next file is placed. Either square may reach furthest right,
    // hence the larger of the two.
    const float right = std::max(placed[0].MaxX, placed[1].MaxX);
    EXPECT_TRUE(lib.gui.person.Shown.empty());

    // Enter on another file: loaded and placed right of what is there.
    lib.tree->setFocus();
    // Made current without a pointer click, so the path checked below must be right for someone
    // using the keyboard alone.
    lib.tree->setCurrentItem(lib.item(lib.root + "/e387.dat"));
    QTest::keyClick(lib.tree, Qt::Key_Return);
    EXPECT_EQ(lib.app().PreviewFilePath, lib.root + "/e387.dat");
    ASSERT_EQ(project.ProjectCount(), 3);
    // The new profile comes last in the list, at index 2, and must start beyond the right edge
    // measured before.
    EXPECT_GT(project.ProjectSequences[2].MinX, right);

    // A folder places nothing.
    lib.tree->setCurrentItem(lib.item(lib.root + "/Mes Decoupes"));
    QTest::keyClick(lib.tree, Qt::Key_Return);
    // Still the two squares and the one profile, 3 in all.
    EXPECT_EQ(project.ProjectCount(), 3);
}

} // namespace
} // namespace plz

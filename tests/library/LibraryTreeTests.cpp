/*
 * Checks how a library folder on disk becomes a tree for display and how profile files are copied
 * into it. BuildLibraryTree scans real temporary folders into one flat list of nodes, where node 0
 * is the root and children are indices into the same list. IsLibraryFile tests the name filter by
 * itself. The import tests look at both the copied bytes and the message that ImportFiles returns.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/Messages.h"
#include "library/LibraryTree.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

TEST(LibraryTree, FoldersFirstThenProfileFilesOnlyWithExactCaseExtensions) {
    test::TempFolder root;
    fs::create_directories(root.File("Profils/Ailes"));
    fs::create_directory(root.File("Mes Decoupes"));
    test::WriteBytes(root.File("Profils/e387.dat"), "x");
    test::WriteBytes(root.File("Profils/notes.doc"), "x");
    test::WriteBytes(root.File("Profils/Ailes/a.DXF"), "x");
    test::WriteBytes(root.File("Profils/Ailes/b.Dxf"), "x");  // mixed case: not shown
    test::WriteBytes(root.File("z.plz"), "x");
    test::WriteBytes(root.File("a.fc"), "x");

    const LibraryTree tree = BuildLibraryTree(root.Path());
    const LibraryNode& top = tree.Nodes[0];
    EXPECT_EQ(top.Text, "Bibliotheque");
    EXPECT_EQ(top.Image, "Bibliotheque");
    EXPECT_TRUE(top.Expanded);
    std::vector<std::string> texts;
    // Children holds positions in Nodes, not nodes, so each one has to be looked up in the same
    // tree.
    for (int child : top.Children) texts.push_back(tree.Nodes[static_cast<size_t>(child)].Text);
    // Folders come before files and each group is sorted by name, so "Profils" precedes "a.fc".
    EXPECT_EQ(texts, (std::vector<std::string>{"Mes Decoupes", "Profils", "a.fc", "z.plz"}));

    const int profils = tree.Find(root.File("Profils"));
    ASSERT_GE(profils, 0);
    const LibraryNode& folder = tree.Nodes[static_cast<size_t>(profils)];
    // A collapsed folder shows the closed image.
    EXPECT_EQ(folder.Image, "DossierFerme");
    EXPECT_FALSE(folder.Expanded);
    ASSERT_EQ(folder.Children.size(), 2u);  // the subfolder, then the profile; not the document
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(folder.Children[0])].Text, "Ailes");
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(folder.Children[1])].Text, "e387.dat");
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(folder.Children[1])].Image, "Decoupe");
    const int ailes = tree.Find(root.File("Profils/Ailes"));
    ASSERT_EQ(tree.Nodes[static_cast<size_t>(ailes)].Children.size(), 1u);
    // Find returns -1 for a path without a node, which is how a filtered file appears.
    EXPECT_EQ(tree.Find(root.File("Profils/Ailes/b.Dxf")), -1);

    // A copy is changed so that the scanned tree stays as it was. SetExpanded switches a folder's
    // image along with its state, while the root keeps its own image even when collapsed.
    LibraryTree expanding = tree;
    expanding.SetExpanded(profils, true);
    EXPECT_EQ(expanding.Nodes[static_cast<size_t>(profils)].Image, "Dossier");
    expanding.SetExpanded(0, false);
    EXPECT_EQ(expanding.Nodes[0].Image, "Bibliotheque");
}

TEST(LibraryTree, LinkLoopsAndMissingRootsEndCleanly) {
    test::TempFolder root;
    fs::create_directory(root.File("a"));
    // The link points back to the root, so a scan that followed it would descend without end.
    fs::create_directory_symlink(root.Path(), root.File("a/loop"));
    const LibraryTree tree = BuildLibraryTree(root.Path());
    EXPECT_EQ(tree.Nodes.size(), 3u);  // root, a, and the link shown but not followed
    // A missing folder still yields its root node, so callers can use node 0 without checking.
    const LibraryTree missing = BuildLibraryTree(root.File("nowhere"));
    EXPECT_EQ(missing.Nodes.size(), 1u);
}

TEST(LibraryTree, FileNameFilter) {
    // An extension counts when it is entirely lower case or entirely upper case.
    for (const char* shown : {"a.dat", "a.DAT", "b.dxf", "c.PLT", "d.eps", "e.plz", "f.CPX", "g.fc", "h.TXT", "i.svg", "j.SVG"})
        EXPECT_TRUE(IsLibraryFile(shown)) << shown;
    // Mixed case is refused, and only the last extension matters: "c.plt.bak" is a bak file.
    for (const char* hidden : {"a.Dat", "b.doc", "noext", "c.plt.bak", "d.Fc", "e.Svg"}) EXPECT_FALSE(IsLibraryFile(hidden)) << hidden;
}

TEST(Import, CopiesEveryFileAndReportsThoseThatFailed) {
    test::TempFolder source, library;
    test::WriteBytes(source.File("a.dat"), "new");
    test::WriteBytes(source.File("b.dxf"), "b");
    // An older file of the same name lies in the target, so the first import also shows that
    // copying replaces it.
    test::WriteBytes(library.File("a.dat"), "old");

    ImportResult ok = ImportFiles({source.File("a.dat"), source.File("b.dxf")}, library.Path());
    EXPECT_EQ(ok.Message, Msg::Copied);
    EXPECT_EQ(test::ReadBytes(library.File("a.dat")), "new");  // replaced
    EXPECT_EQ(test::ReadBytes(library.File("b.dxf")), "b");

    ImportResult partly = ImportFiles({source.File("missing.dat"), source.File("b.dxf")}, library.Path());
    EXPECT_EQ(partly.Message, Msg::OperationImpossible);
    // Only the source that failed is listed, by its full path, although the message covers the
    // whole batch.
    ASSERT_EQ(partly.FailedFiles.size(), 1u);
    EXPECT_EQ(partly.FailedFiles[0], source.File("missing.dat"));

    // The target folder is not created when it is missing.
    ImportResult intoMissing = ImportFiles({source.File("b.dxf")}, library.File("no/such/folder"));
    EXPECT_EQ(intoMissing.Message, Msg::OperationImpossible);

    // An empty target stands for a folder choice that was cancelled and has its own message.
    EXPECT_EQ(ImportFiles({source.File("b.dxf")}, "").Message, Msg::CopyCancelled);
    // A file already in the chosen folder counts as copied.
    EXPECT_EQ(ImportFiles({library.File("b.dxf")}, library.Path()).Message, Msg::Copied);
}

TEST(Import, StartFolder) {
    // One trailing separator is dropped, whether slash or backslash, but a bare root keeps it:
    // "C:" without the backslash would no longer name the root of the drive. An empty path falls
    // back to "/".
    EXPECT_EQ(ImportStartFolder("/opt/plenzor/Bibliotheque/"), "/opt/plenzor/Bibliotheque");
    EXPECT_EQ(ImportStartFolder("C:\\"), "C:\\");
    EXPECT_EQ(ImportStartFolder("D:\\Plenzor\\Bibliotheque\\"), "D:\\Plenzor\\Bibliotheque");
    EXPECT_EQ(ImportStartFolder(""), "/");
    EXPECT_EQ(ImportStartFolder("/"), "/");
}

} // namespace
} // namespace plz

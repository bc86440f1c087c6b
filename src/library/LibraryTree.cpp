/*
 * Turns a folder on disk into a flat vector of nodes linked by index, and copies chosen files into
 * a folder. BuildLibraryTree adds the root, then Scan walks the disk depth first and AddNode
 * appends each entry, so a parent stands before its children in Nodes. Indices stay valid while
 * the vector grows, which pointers to nodes would not. ImportFiles works on the disk alone: a tree
 * built earlier does not show the copies until it is built again.
 */
#include "library/LibraryTree.h"

#include <algorithm>
#include <filesystem>

#include "core/Messages.h"
#include "core/Paths.h"
#include "library/DrawingFormats.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

// The root is scanned at depth 0, so a folder at depth 64 is still listed, while one at depth 65
// gets its node but no children.
constexpr int MaxDepth = 64;

int AddNode(LibraryTree& tree, int parent, LibraryNode::Kind kind, std::string key, std::string text,
            std::string image) {
    LibraryNode node;
    node.NodeKind = kind;
    node.Key = std::move(key);
    node.Text = std::move(text);
    node.Image = std::move(image);
    node.Parent = parent;
    tree.Nodes.push_back(std::move(node));
    const int index = static_cast<int>(tree.Nodes.size()) - 1;
    // The parent is looked up by index after push_back, because growing the vector may move the
    // nodes and leave an earlier reference dangling.
    if (parent >= 0) tree.Nodes[static_cast<size_t>(parent)].Children.push_back(index);
    return index;
}

void Scan(LibraryTree& tree, int node, const std::string& folder, int depth) {
    if (depth > MaxDepth) return;
    std::vector<std::string> folders, files;
    // With an error code instead of exceptions, an unreadable folder simply yields no names, and
    // an error midway keeps those already gathered.
    std::error_code ec;
    fs::directory_iterator it(NativePath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e2;
        if (it->is_directory(e2)) folders.push_back(name);
        else if (IsLibraryFile(name)) files.push_back(name);
    }
    // The file system's own order differs from one system to the next; name order is stable.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const std::string& name : folders) {
        const std::string path = JoinPath(folder, name);
        const int child = AddNode(tree, node, LibraryNode::Folder, path, name, "DossierFerme");
        std::error_code e3;
        // The link already has its node; not descending keeps a link to one of its own ancestors
        // from repeating the tree.
        if (!fs::is_symlink(NativePath(path), e3)) Scan(tree, child, path, depth + 1);
    }
    for (const std::string& name : files)
        AddNode(tree, node, LibraryNode::File, JoinPath(folder, name), name, "Decoupe");
}

} // namespace

int LibraryTree::Find(std::string_view key) const {
    for (size_t k = 0; k < Nodes.size(); ++k)
        if (Nodes[k].Key == key) return static_cast<int>(k);
    return -1;
}

void LibraryTree::SetExpanded(int node, bool expanded) {
    if (node < 0 || static_cast<size_t>(node) >= Nodes.size()) return;
    LibraryNode& n = Nodes[static_cast<size_t>(node)];
    n.Expanded = expanded;
    if (n.NodeKind == LibraryNode::Folder) n.Image = expanded ? "Dossier" : "DossierFerme";
}

bool IsLibraryFile(std::string_view name) { return ProfileFileTypeOf(JoinPath("/", name)) != nullptr; }

LibraryTree BuildLibraryTree(const std::string& root) {
    LibraryTree tree;
    const int top = AddNode(tree, -1, LibraryNode::Root, root, "Bibliotheque", "Bibliotheque");
    tree.Nodes[static_cast<size_t>(top)].Expanded = true;
    Scan(tree, top, root, 0);
    return tree;
}

std::string ImportStartFolder(std::string_view libraryRoot) {
    if (libraryRoot.empty()) return "/";
    // "C:\" must keep its separator, since "C:" alone means the current folder of that drive on
    // Windows.
    const bool driveRoot = libraryRoot.size() == 3 && libraryRoot[1] == ':' &&
                           (libraryRoot[2] == '\\' || libraryRoot[2] == '/');
    if (driveRoot) return std::string(libraryRoot);
    std::string path(libraryRoot);
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

ImportResult ImportFiles(const std::vector<std::string>& files, const std::string& folder) {
    ImportResult result;
    if (folder.empty()) {
        result.Message = Msg::CopyCancelled;
        return result;
    }
    for (const std::string& file : files) {
        const fs::path source(NativePath(file));
        const fs::path target = fs::path(NativePath(folder)) / source.filename();
        std::error_code ec;
        // copy_file reports an error when source and target are the same file, so a file already
        // in place is passed over and counts as no failure.
        if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) continue;  // already there
        ec.clear();
        if (!fs::is_regular_file(source, ec) ||
            !fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec) {
            // A failure does not stop the loop; the remaining files are still tried, and Detail
            // keeps the reason of the first one that failed.
            result.FailedFiles.push_back(file);
            if (result.Detail.empty()) result.Detail = ec ? ec.message() : "not a file";
        }
    }
    result.Message = result.FailedFiles.empty() ? Msg::Copied : Msg::OperationImpossible;
    return result;
}

} // namespace plz

#pragma once
// The library folder as a tree of folders and profile files, and the import
// of files into it. The tree widget shows the nodes; this builds them.
#include <string>
#include <string_view>
#include <vector>

#include "core/Messages.h"

namespace plz {

struct LibraryNode {
    enum Kind { Root, Folder, File };
    Kind NodeKind = File;
    std::string Key;    // the full path; unique within the tree
    std::string Text;   // "Bibliotheque" for the root, else the folder's or file's own name
    std::string Image;  // "Bibliotheque", "DossierFerme" (collapsed folder), "Dossier" (expanded), "Decoupe"
    int Parent = -1;    // index of the containing folder's node; -1 for the root
    std::vector<int> Children;
    bool Expanded = false;
};

struct LibraryTree {
    std::vector<LibraryNode> Nodes;  // Nodes[0] is the root
    // Index of the node with this key, or -1.
    int Find(std::string_view key) const;
    // Expanding or collapsing a folder changes its image; the root's never changes.
    void SetExpanded(int node, bool expanded);
};

// True for the profile files the tree shows: extensions dat, dxf, plt, eps,
// svg, plz, cpx, fc and txt, all lower case or all upper case.
bool IsLibraryFile(std::string_view name);

// The tree of root: under every folder its subfolders first (each with its
// whole subtree, in name order), then its profile files (in name order).
// The root is expanded, every other folder collapsed. Folders that cannot be
// read show empty; symbolic links to folders are shown but not followed.
LibraryTree BuildLibraryTree(const std::string& root);

// The folder the destination dialog of the import opens on: a drive root
// keeps its final separator, any other path loses it; "/" when empty.
std::string ImportStartFolder(std::string_view libraryRoot);

struct ImportResult {
    int Message = 0;                       // Msg::CopyCancelled, Msg::Copied or Msg::OperationImpossible
    std::vector<std::string> FailedFiles;  // the files that could not be copied
    std::string Detail;
};

// Copies each file into the folder under its own name, replacing a file of
// that name. An empty folder cancels the import (Msg::CopyCancelled). Msg::Copied
// only when every file was copied; otherwise Msg::OperationImpossible with the files that
// were not.
ImportResult ImportFiles(const std::vector<std::string>& files, const std::string& folder);

} // namespace plz

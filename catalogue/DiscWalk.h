#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CategoryTree.h"
#include "catalogue/TextFile.h"

namespace disc {
class DiscRoot;
}

namespace catalogue {

// The whole catalogue read at once, as the shell would read it piece by piece:
// every category list that a node of the built-in tree reaches, each program's
// installer and screenshots, and the old-software folders. Every file is read
// once; the lookups run over the lines in memory. All text is Windows-1251
// bytes but the errors, which carry the message the shell would show (UTF-8,
// as every message is).

// A node of the built-in tree: the indices from the top of CategoryTree()
// down to it ({0} is the first root, {0, 2} its third child).
using TreePath = std::vector<std::size_t>;

struct WalkProgram {
    std::string name;
    std::size_t line = 0;  // of the name in its list, from 0

    // Other categories: the installer found (nullopt when none exists), or the
    // error installing it would raise instead.
    std::string target;  // the target line, empty when there is none
    std::optional<std::string> installer;
    std::string installError;
    // Every existing screenshot, in index order; the last one stays shown.
    Lines screenshots;

    // "Old Soft": the folders under \Coll\Old\ that the index gives for the
    // name (each is opened, and its screenshot loaded, in turn).
    Lines oldFolders;
};

struct WalkList {
    int32_t platform = 0;
    std::string path;             // as the shell builds it
    std::string nodeText;         // of the first node that reaches it
    TreePath node;                // that node
    std::vector<TreePath> nodes;  // every node that reaches it, under this platform
    // True when a node under the platform's own root reaches it; otherwise
    // only choosing another root's node after this root does.
    bool underOwnRoot = false;
    bool oldSoft = false;
    std::string error;  // "Cannot open file ..." when it exists but cannot be read
    Lines lines;
    std::vector<WalkProgram> programs;
};

struct DiscWalk {
    // Only lists that exist on the disc; a missing list shows no programs.
    std::vector<WalkList> lists;

    // The screenshot index, read at start-up; indexError when that fails.
    Lines screenshotIndex;
    std::string indexError;
    // For each pair the screenshot lookup consults: whether its image exists.
    std::vector<bool> indexImageExists;

    // The old-software index, read only when an "Old Soft" list has programs.
    bool oldIndexRead = false;
    Lines oldIndex;
    std::string oldIndexError;
};

// Walks the disc. Never throws for what is on the disc; every problem is
// kept in the result.
DiscWalk WalkDisc(const disc::DiscRoot& disc);

// The node a tree path names; nullptr when there is none.
const CategoryNode* TreeNodeAt(const TreePath& path);

}  // namespace catalogue

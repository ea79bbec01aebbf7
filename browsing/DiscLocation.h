#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace browsing {

// Where the shell looks for its disc when no root is given.
struct DiscSearch {
    std::filesystem::path currentDir;
    std::filesystem::path programDir;               // the folder of the running executable
    std::vector<std::filesystem::path> mediaRoots;  // folders whose subfolders are mounted media
};

// The folders removable media are mounted under, for `user`, most specific first.
std::vector<std::filesystem::path> MediaRoots(const std::string& user);

// A folder holds a disc when it has a Coll folder, whatever its letter case.
bool HoldsDisc(const std::filesystem::path& folder);

// The discs found, in the order they are tried: the current folder if it
// holds a disc; else the nearest of the program's folder and the folders
// above it that holds one (the shell carried on the disc); else every disc
// among the mounted media, each once. Empty when there is none.
std::vector<std::filesystem::path> FindDiscs(const DiscSearch& search);

}  // namespace browsing

#pragma once

#include <filesystem>
#include <string>

// Maps the paths the shell builds onto the host's file system.
//
// A rooted path ("\coll\data.txt") resolves against the catalogue root, a
// relative one against the current directory. Both '\' and '/' separate
// components. Each component is taken exactly if such an entry exists, else
// an entry whose name matches without regard to letter case (Latin and
// Cyrillic); a component that matches nothing is kept as written. Names are
// Windows-1251 bytes and are converted to the host's (UTF-8) file names.
// ".." never climbs above the root it resolves against.
class DiscRoot {
public:
    DiscRoot(std::filesystem::path root, std::filesystem::path currentDir);

    const std::filesystem::path& Root() const { return root_; }
    const std::filesystem::path& CurrentDir() const { return currentDir_; }

    // The host path for a disc path; never fails, the result may not exist.
    std::filesystem::path HostPath(const std::string& discPath) const;

    // True when the path names an existing entry that is not a directory.
    bool FileExists(const std::string& discPath) const;

    // True when the path names an entry that is not a directory, whether or
    // not it can be opened: a link to nothing counts. What is read from such
    // an entry reports that it cannot be opened, not that it is missing.
    bool EntryExists(const std::string& discPath) const;

private:
    std::filesystem::path root_;
    std::filesystem::path currentDir_;
};
